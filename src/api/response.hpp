// Reading an API answer: the body under the command's byte limit, the answer
// envelope and the texts the user sees when something is wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "api/http.hpp"
#include "core/result.hpp"

namespace kestrane::api {

using nlohmann::json;

inline constexpr std::size_t kDefaultBodyLimit = 1'048'576;
inline constexpr std::size_t kServerMessageCap = 240;

struct ApiEnvelope {
  std::optional<json> data;  // a missing key and null are both absent
  std::int64_t error = 0;
  std::optional<std::string> message;
};

// The 2xx answer of the requests that hand out an access token.
struct LoginResponse {
  std::optional<std::string> access_token;
  std::optional<std::uint64_t> expires_in;
  std::optional<json> user;
  std::int64_t error = 0;
  std::optional<std::string> message;
};

// Decoders: nothing when the text is not exactly one such record (a repeated
// field, a missing or non-integer `error`, trailing text, ...).
std::optional<ApiEnvelope> decode_api_envelope(std::string_view body);
std::optional<LoginResponse> decode_login_response(std::string_view body);
// A JSON object (or, for the envelope, array) whose named fields may not
// repeat at its top level; other repeats keep their last value.
std::optional<json> decode_json_record(std::string_view body, std::initializer_list<std::string_view> fields);
// One JSON value of any kind, nested at most 127 levels; a repeated key keeps
// its last value.
std::optional<json> decode_json_value(std::string_view body);

std::string read_failure_text(std::string_view label);
std::string too_long_text(std::string_view label);
std::string unrecognised_text(std::string_view label);
std::string unavailable_text(std::string_view label, int status);

// The rules of the readers below applied to a body that arrived whole.
Result<ApiEnvelope> read_api_envelope(int status, std::string_view body, std::string_view label);
Result<LoginResponse> read_login_record(int status, std::string_view body, std::string_view label);

// A whole JSON value of any kind (a bare array, say) where a command's answer
// is not in an envelope; a failed status reads as the envelope rule says.
Result<json> read_json_value(int status, std::string_view body, std::string_view label);

// The server's message when it is usable (not blank, at most 240
// characters), else `code`: what a failed answer tells the user.
std::string server_message_or(const std::optional<std::string>& message, std::string_view code);

// The envelope rule: the data, the server's message (when it is not blank and
// has at most 240 characters) or one of the command's codes.
Result<json> unwrap_api_envelope(ApiEnvelope envelope, std::string_view failure_code,
                                 std::string_view invalid_response_code);

// The rule for whole JSON values read with read_json_value.
Result<json> unwrap_json_value(json value, std::string_view failure_code);

}  // namespace kestrane::api
