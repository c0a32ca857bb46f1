// The account's picture: downloaded from an allowed host and handed to the
// page as a data: URL, and replaced by a local picture the user picks.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "api/auth_state.hpp"
#include "api/http.hpp"
#include "api/images.hpp"
#include "api/road.hpp"
#include "core/async.hpp"
#include "core/command_records.hpp"
#include "core/result.hpp"

namespace kestrane::platform {
struct Services;
}

namespace kestrane::auth {

using nlohmann::json;

inline constexpr std::size_t kMinAvatarBytes = 64;
inline constexpr std::size_t kMaxAvatarBytes = 5'242'880;

// The picture chosen in the dialog (a path, or a file:// address of this
// machine), read under the size bounds and typed by its first bytes, as its
// data: URL.
Result<std::string> read_avatar_choice(const std::filesystem::path& choice);

Async<Result<AccountAvatarData>> load_account_avatar(api::AuthState& state, platform::Services* services,
                                                     const std::optional<std::string>& locale);
Async<Result<AccountAvatarUpdateData>> update_account_avatar(api::AuthState& state,
                                                             platform::Services* services,
                                                             const std::optional<std::string>& locale);

}  // namespace kestrane::auth
