// Pieces every sign-in and account command shares: the credential store of
// the application handle, requests to the API server with the standard
// headers, JSON bodies and the rule for showing the server's own message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "api/auth_state.hpp"
#include "api/http.hpp"
#include "api/response.hpp"
#include "shell/json_strict.hpp"
#include "shell/result.hpp"

namespace kestrane::platform {
class SecretStore;
struct Services;
}  // namespace kestrane::platform

namespace kestrane::auth {

using nlohmann::json;

inline constexpr std::string_view kClockUnavailable = "系统时间不可用";

platform::SecretStore* secret_store(platform::Services* services);

// A request to "<API origin>/v1/<path>" carrying the standard headers.
api::ApiRequest api_request(std::string method, std::string_view path, platform::Services* services);

// Compact JSON; keys of a json object come out in ascending byte order.
std::string compact_json(const json& value);

// Puts `body` as the request's JSON body (its content type last).
void set_json_body(api::ApiRequest& request, const json& body);

// Sends a request that carries the bearer token of the session read at
// `generation`: once, or with the one retry of reading requests. A 401 is
// answered by the session rule ("AUTH_EXPIRED" or "AUTH_SESSION_CHANGED").
Result<api::ApiResponse> send_signed(api::AuthState& state, platform::SecretStore* store,
                                     std::uint64_t generation, const api::ApiClient& client,
                                     const api::ApiRequest& request, std::string_view network_code,
                                     bool retry);

// The envelope's message when it is present, not blank and at most 240
// characters (as received, untrimmed); otherwise `code`.
std::string capped_server_message(const api::ApiEnvelope& envelope, std::string_view code);

// The envelope's message exactly as received when present; otherwise `code`.
std::string server_message(const std::optional<std::string>& message, std::string_view code);

// A required text field of a record argument.
Result<std::string> record_text(const json& record, const char* key);

}  // namespace kestrane::auth
