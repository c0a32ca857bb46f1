// The signed-in user's own record on the API server: reading it, turning the
// server's loosely typed answer into the fixed 20-key record the page gets,
// and checking and sending the user's edits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/auth_state.hpp"
#include "api/images.hpp"
#include "core/async.hpp"
#include "core/command_records.hpp"
#include "core/result.hpp"

namespace kestrane::platform {
struct Services;
}

namespace kestrane::auth {

using nlohmann::json;

using kestrane::AccountProfileData;

using kestrane::AccountProfileUpdateInput;

AccountProfileData normalize_account_profile(const ApiSettings& server, const json& value);

Result<std::string> validate_account_location_part(std::string_view text);
Result<AccountProfileUpdateInput> validate_account_profile_update(AccountProfileUpdateInput input);
json build_account_profile_update_body(const AccountProfileUpdateInput& input);

// An acceptable avatar address: https, no user or password, port 443, on one
// of the avatar hosts (the image hosts, the object-storage domain's
// subdomains, the documentation site). A dev build's API origin may name its
// own port.
std::optional<api::ParsedUrl> validate_avatar_url(const ApiSettings& server, std::string_view text);

struct FetchedProfile {
  json data;
  std::string token;
};

// The server's profile `data` and the token of the session that read it.
Async<Result<FetchedProfile>> fetch_account_profile(api::AuthState& state, platform::Services* services,
                                                    const std::string& locale);

// fetch, normalise and write: what every account command answers.
Async<Result<AccountProfileData>> load_profile_answer(api::AuthState& state, platform::Services* services,
                                                      const std::string& locale);

Async<Result<AccountProfileData>> get_account_profile(api::AuthState& state, platform::Services* services,
                                                      const std::optional<std::string>& locale);
Async<Result<AccountProfileData>> update_account_profile(api::AuthState& state, platform::Services* services,
                                                         AccountProfileUpdateInput input,
                                                         const std::optional<std::string>& locale);

}  // namespace kestrane::auth
