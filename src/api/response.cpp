#include "api/response.hpp"

#include <set>
#include <utility>

#include "api/json_readers.hpp"
#include "core/json_strict.hpp"
#include "core/text.hpp"

namespace kestrane::api {
namespace {

constexpr std::size_t kMaxNesting = 127;

// Finds a repeated member among the root object's named fields. Repeats
// deeper down (inside `data`) keep their last value like any JSON object.
class RootKeyScanner : public nlohmann::json_sax<json> {
 public:
  explicit RootKeyScanner(std::set<std::string_view> fields) : fields_(std::move(fields)) {}
  bool repeated = false;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    ++depth_;
    return true;
  }
  bool key(string_t& k) override {
    if (depth_ == 1 && fields_.count(k) && !seen_.insert(k).second) {
      repeated = true;
      return false;
    }
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  std::set<std::string_view> fields_;
  std::set<std::string> seen_;
  int depth_ = 0;
};

bool has_bom(std::string_view body) {
  return body.starts_with("\xEF\xBB\xBF");
}

}  // namespace

std::optional<json> decode_json_record(std::string_view body,
                                       std::initializer_list<std::string_view> fields) {
  auto value = decode_json_value(body);
  if (!value || !value->is_object()) return value;
  RootKeyScanner scanner{std::set<std::string_view>(fields)};
  try {
    json::sax_parse(body.begin(), body.end(), &scanner, nlohmann::json::input_format_t::json, true, false);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (scanner.repeated) return std::nullopt;
  return value;
}

namespace {

// A required signed 64-bit integer: not a fraction, not above the range.
std::optional<std::int64_t> strict_i64(const json& v) {
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
  }
  return std::nullopt;
}

// An optional text: a missing key or null is absent; any other kind fails.
bool optional_text(const json* v, std::optional<std::string>& out) {
  if (!v || v->is_null()) return true;
  if (!v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}

const json* member(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool is_blank(const std::string& text) {
  return trim_white_space(text).empty();
}

bool is_success(int status) {
  return status >= 200 && status <= 299;
}

// A failed status: the envelope's message when it has one that is not blank,
// at any length; otherwise the unavailable text.
Error failed_status(std::string_view body, std::string_view label, int status) {
  if (auto envelope = decode_api_envelope(body);
      envelope && envelope->message && !is_blank(*envelope->message)) {
    return err(*envelope->message);
  }
  return err(unavailable_text(label, status));
}

}  // namespace

std::optional<json> decode_json_value(std::string_view body) {
  if (has_bom(body)) return std::nullopt;
  StrictOptions options;
  options.max_depth = kMaxNesting;
  options.allow_duplicate_keys = true;
  auto parsed = parse_strict(body, options);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

std::optional<ApiEnvelope> decode_api_envelope(std::string_view body) {
  auto value = decode_json_record(body, {"data", "error", "message"});
  if (!value) return std::nullopt;
  const json *data = nullptr, *error = nullptr, *message = nullptr;
  if (value->is_object()) {
    data = member(*value, "data");
    error = member(*value, "error");
    message = member(*value, "message");
  } else if (value->is_array() && value->size() == 3) {
    data = &(*value)[0];
    error = &(*value)[1];
    message = &(*value)[2];
  } else {
    return std::nullopt;
  }
  if (!error) return std::nullopt;
  ApiEnvelope envelope;
  auto code = strict_i64(*error);
  if (!code) return std::nullopt;
  envelope.error = *code;
  if (!optional_text(message, envelope.message)) return std::nullopt;
  if (data && !data->is_null()) envelope.data = *data;
  return envelope;
}

std::optional<LoginResponse> decode_login_response(std::string_view body) {
  auto value = decode_json_record(body, {"accessToken", "expiresIn", "user", "error", "message"});
  if (!value || !value->is_object()) return std::nullopt;
  LoginResponse login;
  const json* error = member(*value, "error");
  if (!error) return std::nullopt;
  auto code = strict_i64(*error);
  if (!code) return std::nullopt;
  login.error = *code;
  if (!optional_text(member(*value, "accessToken"), login.access_token)) return std::nullopt;
  if (!optional_text(member(*value, "message"), login.message)) return std::nullopt;
  if (const json* expires = member(*value, "expiresIn"); expires && !expires->is_null()) {
    if (!expires->is_number_unsigned()) {
      // A non-negative integer arrives as unsigned; negative or fractional
      // values make the answer undecodable.
      return std::nullopt;
    }
    login.expires_in = expires->get<std::uint64_t>();
  }
  if (const json* user = member(*value, "user"); user && !user->is_null()) login.user = *user;
  return login;
}

std::string read_failure_text(std::string_view label) {
  return "无法读取" + std::string(label) + "结果";
}
std::string too_long_text(std::string_view label) {
  return std::string(label) + "返回内容异常";
}
std::string unrecognised_text(std::string_view label) {
  return std::string(label) + "返回了无法识别的结果";
}
std::string unavailable_text(std::string_view label, int status) {
  return std::string(label) + "暂不可用（" + std::to_string(status) + "）";
}

Result<ApiEnvelope> read_api_envelope(int status, std::string_view body, std::string_view label) {
  if (!is_success(status)) return failed_status(body, label, status);
  auto envelope = decode_api_envelope(body);
  if (!envelope) return err(unrecognised_text(label));
  return std::move(*envelope);
}

Result<LoginResponse> read_login_record(int status, std::string_view body, std::string_view label) {
  if (!is_success(status)) return failed_status(body, label, status);
  auto login = decode_login_response(body);
  if (!login) return err(unrecognised_text(label));
  return std::move(*login);
}

Result<json> read_json_value(int status, std::string_view body, std::string_view label) {
  if (!is_success(status)) return failed_status(body, label, status);
  auto value = decode_json_value(body);
  if (!value) return err(unrecognised_text(label));
  return std::move(*value);
}

std::string server_message_or(const std::optional<std::string>& message, std::string_view code) {
  if (message && !is_blank(*message) && scalar_count(*message) <= kServerMessageCap) return *message;
  return std::string(code);
}

Result<json> unwrap_api_envelope(ApiEnvelope envelope, std::string_view failure_code,
                                 std::string_view invalid_response_code) {
  if (envelope.error != 0) return err(server_message_or(envelope.message, failure_code));
  if (!envelope.data) return err(std::string(invalid_response_code));
  return std::move(*envelope.data);
}

Result<json> unwrap_json_value(json value, std::string_view failure_code) {
  if (auto error = json_first_i64(value, {"error"}); error && *error != 0) {
    if (auto message = json_first_string(value, {"message"}, kServerMessageCap))
      return err(std::move(*message));
    return err(std::string(failure_code));
  }
  if (value.is_object()) {
    if (auto it = value.find("data"); it != value.end()) return std::move(*it);
  }
  return value;
}

}  // namespace kestrane::api
