#include "auth/account_binding.hpp"

#include "api/http.hpp"
#include "api/request_headers.hpp"
#include "api/response.hpp"
#include "api/text.hpp"
#include "auth/account_profile.hpp"
#include "auth/code_login.hpp"
#include "auth/common.hpp"

namespace kestrane::auth {
namespace {

std::optional<api::BindingMethod> binding_method(std::string_view text) {
  if (text == "email") return api::BindingMethod::email;
  if (text == "phone") return api::BindingMethod::phone;
  return std::nullopt;
}

}  // namespace

std::vector<std::string> account_binding_fields() {
  return {"code", "destination", "method"};
}

Result<AccountBindingInput> read_account_binding_input(const json& record) {
  if (!record.is_object()) return err(invalid_type_text(record, "struct AccountBindingInput"));
  AccountBindingInput in;
  auto code = record_text(record, "code");
  if (!code) return err(code.error());
  auto destination = record_text(record, "destination");
  if (!destination) return err(destination.error());
  auto method = record_text(record, "method");
  if (!method) return err(method.error());
  in.code = std::move(*code);
  in.destination = std::move(*destination);
  in.method = std::move(*method);
  return in;
}

bool is_binding_code_current(const std::optional<api::PendingAccountBinding>& pending,
                             const BindingCheck& request) {
  if (!pending) return false;
  if (pending->destination != request.destination) return false;
  if (pending->method != request.method) return false;
  if (pending->generation != request.generation) return false;
  const std::uint64_t elapsed = request.now > pending->sent_at ? request.now - pending->sent_at : 0;
  return elapsed <= kBindingCodeWindowSeconds;
}

CommandAnswer send_account_binding_code(api::AuthState& state, platform::Services* services,
                                       const std::string& destination,
                                       const std::optional<std::string>& locale, const std::string& method,
                                       api::UnixClock clock) {
  api::BusyFlag busy(state.code_dispatch_busy);
  if (!busy.taken()) return err("CODE_DISPATCH_IN_PROGRESS");
  auto session = api::read_session_token(state, secret_store(services));
  if (!session) return err(session.error());
  const auto kind = binding_method(method);
  if (!kind) return err("INVALID_ACCOUNT_BIND_METHOD");
  const bool phone = *kind == api::BindingMethod::phone;
  auto target = validate_login_destination(destination, phone);
  if (!target) return err(target.error());

  json body = json::object();
  body[phone ? "phoneNumber" : "email"] = *target;
  body["type"] = "bind";
  auto client = api::build_api_client(api::kDefaultTotalTimeout);
  if (!client) return err(client.error());
  auto request = api_request("POST", phone ? "sms/send" : "email/send", services);
  api::add_locale(request, locale);
  set_json_body(request, body);
  auto response = api::send_once(*client, request, "ACCOUNT_BIND_CODE_NETWORK_ERROR");
  if (!response) return err(response.error());
  auto envelope = api::read_api_response(*response, "账号验证码发送", api::kDefaultBodyLimit);
  if (!envelope) return err(envelope.error());
  if (envelope->error != 0) return err(capped_server_message(*envelope, "ACCOUNT_BIND_CODE_FAILED"));
  const auto now = clock();
  if (!now) return err(std::string(kClockUnavailable));
  if (!state.pending_binding.with([&](std::optional<api::PendingAccountBinding>& slot) {
        slot = api::PendingAccountBinding{*target, session->generation, *now, *kind};
      })) {
    return err(api::kBindingStateUnavailable);
  }
  return code_dispatch_data();
}

CommandAnswer update_account_binding(api::AuthState& state, platform::Services* services,
                                    AccountBindingInput input, const std::optional<std::string>& locale,
                                    api::UnixClock clock) {
  const auto kind = binding_method(api::trim_white_space(input.method));
  if (!kind) return err("INVALID_ACCOUNT_BIND_METHOD");
  const bool phone = *kind == api::BindingMethod::phone;
  auto target = validate_login_destination(input.destination, phone);
  if (!target) return err(target.error());
  auto code = validate_verification_code(input.code);
  if (!code) return err(code.error());
  platform::SecretStore* store = secret_store(services);
  auto session = api::read_session_token(state, store);
  if (!session) return err(session.error());
  const auto now = clock();
  if (!now) return err(std::string(kClockUnavailable));
  auto pending =
      state.pending_binding.with([](std::optional<api::PendingAccountBinding>& slot) { return slot; });
  if (!pending) return err(api::kBindingStateUnavailable);
  if (!is_binding_code_current(*pending, BindingCheck{*target, *kind, session->generation, *now})) {
    return err("ACCOUNT_BIND_CODE_REQUIRED");
  }

  json body = json::object();
  body["code"] = *code;
  body[phone ? "phoneNumber" : "email"] = *target;
  const std::string lang = api::normalize_locale(locale);
  auto client = api::build_api_client(api::kDefaultTotalTimeout);
  if (!client) return err(client.error());
  auto request = api_request("POST", phone ? "users/change_phone" : "users/change_email", services);
  api::add_bearer(request, session->token);
  api::add_locale(request, lang);
  set_json_body(request, body);
  auto response =
      send_signed(state, store, session->generation, *client, request, "ACCOUNT_BIND_NETWORK_ERROR", false);
  if (!response) return err(response.error());
  auto envelope = api::read_api_response(*response, "账号绑定更新", api::kDefaultBodyLimit);
  if (!envelope) return err(envelope.error());
  if (envelope->error != 0) return err(capped_server_message(*envelope, "ACCOUNT_BIND_FAILED"));
  if (!state.pending_binding.with([](std::optional<api::PendingAccountBinding>& slot) { slot.reset(); })) {
    return err(api::kBindingStateUnavailable);
  }
  return load_profile_answer(state, services, lang);
}

}  // namespace kestrane::auth
