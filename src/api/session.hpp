// The signed-in session: kept as one secret in the credential store and
// cached in AuthState after the first read. A 401 clears it only while the
// session that was refused is still the current one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/auth_state.hpp"
#include "core/result.hpp"

namespace kestrane::platform {
class SecretStore;
}

namespace kestrane::api {

inline constexpr std::string_view kAuthRequired = "AUTH_REQUIRED";
inline constexpr std::string_view kAuthExpired = "AUTH_EXPIRED";
inline constexpr std::string_view kAuthSessionChanged = "AUTH_SESSION_CHANGED";
inline constexpr std::uint64_t kDefaultSessionLifetime = 1'209'600;  // 14 days
inline constexpr std::uint64_t kMinSessionLifetime = 60;
inline constexpr std::uint64_t kMaxSessionLifetime = 7'776'000;  // 90 days
// The credential layer's limit: 2,560 bytes of UTF-16.
inline constexpr std::size_t kMaxSecretUtf16Units = 1'280;

// What one request reads: a copy of the token and the generation it belongs to.
struct SessionSnapshot {
  std::string token;
  std::optional<std::uint64_t> expires_at_unix_seconds;
  std::uint8_t version = 1;
  std::uint64_t generation = 0;
};

// Whole seconds since 1970 from the system clock; nothing before 1970.
using UnixClock = std::optional<std::uint64_t> (*)();
std::optional<std::uint64_t> unix_now();

bool is_valid_session_token(std::string_view token);

// The written form: {"expiresAtUnixSeconds":N,"token":"...","version":1}.
std::string encode_stored_session(const StoredSession& session);
// The credential's text as a session (JSON record or bare token), or nothing
// when it is unreadable or does not pass the token rule.
std::optional<StoredSession> parse_stored_session(std::string_view text);

Result<SessionSnapshot> read_session_token(AuthState& state, platform::SecretStore* store);

// Writes the credential; the caller holds store_lock and updates the cache
// and the generation afterwards.
Result<StoredSession> save_session(platform::SecretStore* store, std::string_view token,
                                   std::optional<std::uint64_t> expires_in, UnixClock clock = unix_now);

// Removes the credential (none counts as success); the caller holds store_lock.
Result<Unit> delete_stored_session(platform::SecretStore* store);

// True: the session was cleared; false: it had changed since `generation`.
Result<bool> expire_session_on_unauthorized(AuthState& state, platform::SecretStore* store,
                                            std::uint64_t generation);

// What an authenticated command answers after a 401: "AUTH_EXPIRED",
// "AUTH_SESSION_CHANGED", or the failure text of expiring.
std::string unauthorized_answer(AuthState& state, platform::SecretStore* store, std::uint64_t generation);

// The body of has_saved_session: an expired session is cleared and counts as none.
Result<bool> has_saved_session(AuthState& state, platform::SecretStore* store, UnixClock clock = unix_now);

}  // namespace kestrane::api
