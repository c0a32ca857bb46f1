#include "auth/session_refresh.hpp"

#include "api/http.hpp"
#include "api/request_headers.hpp"
#include "api/response.hpp"
#include "auth/common.hpp"
#include "auth/session_changes.hpp"

namespace kestrane::auth {
namespace {

SessionRefreshData signed_out() {
  return {};
}
SessionRefreshData kept(std::optional<std::uint64_t> expiry) {
  return {expiry, false, false, true};
}
SessionRefreshData deferred(std::optional<std::uint64_t> expiry) {
  return {expiry, true, false, true};
}

Result<SessionRefreshData> re_read(api::AuthState& state, platform::SecretStore* store) {
  auto snapshot = api::read_session_token(state, store);
  if (!snapshot) {
    if (snapshot.error() == api::kAuthRequired) return signed_out();
    return err(snapshot.error());
  }
  return kept(snapshot->expires_at_unix_seconds);
}

Result<SessionRefreshData> refresh(api::AuthState& state, platform::Services* services,
                                   const std::optional<std::string>& locale, api::UnixClock clock) {
  platform::SecretStore* store = secret_store(services);
  auto snapshot = api::read_session_token(state, store);
  if (!snapshot) {
    if (snapshot.error() == api::kAuthRequired) return signed_out();
    return err(snapshot.error());
  }
  const auto now = clock();
  if (!now) return err(std::string(kClockUnavailable));
  const auto expiry = snapshot->expires_at_unix_seconds;
  if (expiry && *expiry <= *now) {
    auto expired = api::expire_session_on_unauthorized(state, store, snapshot->generation);
    if (!expired) return err(expired.error());
    if (*expired) return signed_out();
    return re_read(state, store);
  }
  if (expiry && *expiry - *now > kRefreshWindowSeconds) return kept(expiry);

  api::BusyFlag busy(state.refresh_busy);
  if (!busy.taken()) return kept(expiry);

  auto client = api::build_api_client(api::kDefaultTotalTimeout);
  if (!client) return err(client.error());
  auto request = api_request("POST", "auth/refresh_token", services);
  api::add_bearer(request, snapshot->token);
  api::add_locale(request, locale);
  auto response = api::send_attempt(*client, request);
  if (!response) return deferred(expiry);
  if (state.session_generation.load() != snapshot->generation) return re_read(state, store);
  if (response->status() == 401) {
    auto expired = api::expire_session_on_unauthorized(state, store, snapshot->generation);
    if (!expired) return err(expired.error());
    if (*expired) return signed_out();
    return re_read(state, store);
  }
  auto login = api::read_api_response_login(*response, "会话续期");
  if (!login || login->error != 0 || !login->access_token) return deferred(expiry);
  auto replaced = replace_session_if_current(state, store, snapshot->generation, *login->access_token,
                                             login->expires_in, clock);
  if (!replaced) return err(replaced.error());
  if (!*replaced) return re_read(state, store);
  auto fresh = api::read_session_token(state, store);
  if (!fresh) return err(fresh.error());
  return SessionRefreshData{fresh->expires_at_unix_seconds, false, true, true};
}

}  // namespace

AnswerJson to_json(const SessionRefreshData& data) {
  return AnswerJson{{"expiresAtUnixSeconds",
               data.expires_at_unix_seconds ? AnswerJson(*data.expires_at_unix_seconds) : AnswerJson(nullptr)},
              {"refreshDeferred", data.refresh_deferred},
              {"refreshed", data.refreshed},
              {"signedIn", data.signed_in}};
}

CommandAnswer ensure_session(api::AuthState& state, platform::Services* services,
                            const std::optional<std::string>& locale, api::UnixClock clock) {
  auto outcome = refresh(state, services, locale, clock);
  if (!outcome) return err(outcome.error());
  return to_json(*outcome);
}

CommandAnswer desktop_auth_capabilities(platform::Services* services) {
  auto client = api::build_api_client(api::kDefaultTotalTimeout);
  if (!client) return err(client.error());
  auto response = api::send_with_retry(*client, api_request("GET", "auth/capabilities", services),
                                       "无法连接登录服务，请检查网络后重试");
  if (!response) return err(response.error());
  auto envelope = api::read_api_response(*response, "登录能力检查", api::kDefaultBodyLimit);
  if (!envelope) return err(envelope.error());
  bool qr = false;
  if (envelope->data) {
    // The record's one key is optional; anything else in its place is not
    // an answer of this request.
    if (!envelope->data->is_object()) return err(api::unrecognised_text("登录能力检查"));
    if (auto it = envelope->data->find("desktopQrLogin"); it != envelope->data->end()) {
      if (!it->is_boolean()) return err(api::unrecognised_text("登录能力检查"));
      qr = it->get<bool>();
    }
  }
  if (envelope->error != 0) return err(server_message(envelope->message, "登录能力检查失败"));
  return AnswerJson{{"desktopQrLogin", qr}};
}

CommandAnswer sign_in_with_apple(api::AuthState& state) {
  api::BusyFlag busy(state.sign_in_busy);
  if (!busy.taken()) return err("登录正在进行，请完成当前 Apple 登录窗口");
  return err("Apple 登录计划作为次入口，当前构建尚未启用");
}

}  // namespace kestrane::auth
