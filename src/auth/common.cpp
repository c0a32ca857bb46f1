#include "auth/common.hpp"

#include "api/request_headers.hpp"
#include "api/session.hpp"
#include "core/settings.hpp"
#include "core/text.hpp"
#include "platform/services.hpp"

namespace kestrane::auth {

platform::SecretStore* secret_store(platform::Services* services) {
  return services ? services->secrets : nullptr;
}

std::string compact_json(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string capped_server_message(const api::ApiEnvelope& envelope, std::string_view code) {
  return api::server_message_or(envelope.message, code);
}

std::string server_message(const std::optional<std::string>& message, std::string_view code) {
  return message ? *message : std::string(code);
}

Result<std::string> record_text(const json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) return err(std::string("missing field `") + key + "`");
  if (!it->is_string()) return err(invalid_type_text(*it, "a string"));
  return it->get<std::string>();
}

}  // namespace kestrane::auth
