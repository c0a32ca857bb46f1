// The only ways sign-in and sign-out change the session: each change writes
// the credential store, the cached copy and one step of the generation
// while store_lock is held, so a reader sees the old session or the new one
// together with its generation, and a late 401 of an older session can never
// remove a newer one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "api/auth_state.hpp"
#include "api/session.hpp"
#include "core/result.hpp"

namespace kestrane::platform {
class SecretStore;
}

namespace kestrane::auth {

// Makes `token` the current session.
Result<Unit> store_login_session(api::AuthState& state, platform::SecretStore* store, std::string_view token,
                                 std::optional<std::uint64_t> expires_in,
                                 api::UnixClock clock = api::unix_now);

// Installs `token` only while the session is still the one of `generation`:
// true when replaced, false when someone changed the session meanwhile.
Result<bool> replace_session_if_current(api::AuthState& state, platform::SecretStore* store,
                                        std::uint64_t generation, std::string_view token,
                                        std::optional<std::uint64_t> expires_in,
                                        api::UnixClock clock = api::unix_now);

// Removes the session and any pending account binding; succeeds without one.
Result<Unit> sign_out(api::AuthState& state, platform::SecretStore* store);

}  // namespace kestrane::auth
