#include "auth/account_closing.hpp"

#include <string_view>

#include "api/http.hpp"
#include "api/request_headers.hpp"
#include "api/response.hpp"
#include "api/session.hpp"
#include "auth/account_profile.hpp"
#include "auth/common.hpp"

namespace kestrane::auth {
namespace {

struct ClosingRequest {
  std::string_view path;
  std::string_view label;
  std::string_view network_code;
  std::string_view failure_code;
};

CommandAnswer send_closing(api::AuthState& state, platform::Services* services,
                          const std::optional<std::string>& locale, const ClosingRequest& r) {
  platform::SecretStore* store = secret_store(services);
  auto session = api::read_session_token(state, store);
  if (!session) return err(session.error());
  const std::string lang = api::normalize_locale(locale);
  auto client = api::build_api_client(api::kDefaultTotalTimeout);
  if (!client) return err(client.error());
  auto request = api_request("POST", r.path, services);
  api::add_bearer(request, session->token);
  api::add_locale(request, lang);
  auto response = send_signed(state, store, session->generation, *client, request, r.network_code, false);
  if (!response) return err(response.error());
  auto envelope = api::read_api_response(*response, r.label, api::kDefaultBodyLimit);
  if (!envelope) return err(envelope.error());
  if (envelope->error != 0) return err(capped_server_message(*envelope, r.failure_code));
  return load_profile_answer(state, services, lang);
}

}  // namespace

CommandAnswer close_account(api::AuthState& state, platform::Services* services,
                           const std::string& confirmation, const std::optional<std::string>& locale) {
  if (confirmation != "CONFIRM") return err("ACCOUNT_CLOSE_CONFIRMATION_REQUIRED");
  return send_closing(
      state, services, locale,
      {"users/close_user", "账号注销", "ACCOUNT_CLOSE_NETWORK_ERROR", "ACCOUNT_CLOSE_FAILED"});
}

CommandAnswer cancel_account_closure(api::AuthState& state, platform::Services* services,
                                    const std::optional<std::string>& locale) {
  return send_closing(state, services, locale,
                      {"users/cancel_close_user", "撤销账号注销", "ACCOUNT_CLOSE_CANCEL_NETWORK_ERROR",
                       "ACCOUNT_CLOSE_CANCEL_FAILED"});
}

}  // namespace kestrane::auth
