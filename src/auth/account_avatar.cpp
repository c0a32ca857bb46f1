#include "auth/account_avatar.hpp"

#include <chrono>
#include <utility>

#include "api/json_readers.hpp"
#include "api/request_headers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "api/session.hpp"
#include "auth/account_profile.hpp"
#include "auth/common.hpp"
#include "platform/services.hpp"

namespace kestrane::auth {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kUploadTimeout{60000};
constexpr const char* kFilterName = "JPG, PNG, or WebP image";

constexpr api::ChosenImageRule kAvatarFile{kMinAvatarBytes,
                                           kMaxAvatarBytes,
                                           "ACCOUNT_AVATAR_INVALID_PATH",
                                           "ACCOUNT_AVATAR_READ_FAILED",
                                           "ACCOUNT_AVATAR_INVALID_SIZE",
                                           "ACCOUNT_AVATAR_INVALID_SIZE",
                                           "ACCOUNT_AVATAR_INVALID_TYPE"};
constexpr api::ImageDownloadRule kAvatarDownload{kMinAvatarBytes,
                                                 kMaxAvatarBytes,
                                                 "ACCOUNT_AVATAR_NETWORK_ERROR",
                                                 "ACCOUNT_AVATAR_LOAD_FAILED",
                                                 "ACCOUNT_AVATAR_INVALID_SIZE",
                                                 "ACCOUNT_AVATAR_INVALID_TYPE"};

}  // namespace

Result<std::string> read_avatar_choice(const fs::path& choice) {
  auto picture = api::read_chosen_image(choice, kAvatarFile);
  if (!picture) return err(picture.error());
  return api::make_data_url(picture->type.mime, picture->bytes);
}

Async<Result<AccountAvatarData>> load_account_avatar(api::AuthState& state, platform::Services* services,
                                                     const std::optional<std::string>& locale) {
  auto fetched = co_await fetch_account_profile(state, services, api::normalize_locale(locale));
  if (!fetched) co_return err(fetched.error());
  auto address = api::json_first_string(fetched->data, {"avatar"}, 500);
  if (!address) co_return AccountAvatarData{std::nullopt};
  auto url = validate_avatar_url(state.server, *address);
  if (!url) co_return err("ACCOUNT_AVATAR_URL_REJECTED");

  auto picture = co_await api::download_image(state, services, std::move(*url), std::move(fetched->token),
                                              kAvatarDownload);
  if (!picture) co_return err(picture.error());
  co_return AccountAvatarData{std::move(*picture)};
}

Async<Result<AccountAvatarUpdateData>> update_account_avatar(api::AuthState& state,
                                                             platform::Services* services,
                                                             const std::optional<std::string>& locale) {
  platform::SecretStore* store = secret_store(services);
  auto session = api::read_session_token(state, store);
  if (!session) co_return err(session.error());
  if (!services || !services->dialogs) co_return err("ACCOUNT_AVATAR_READ_FAILED");
  auto choice = services->dialogs->open_file(
      "", {platform::FileFilter{kFilterName, {"*.jpg", "*.jpeg", "*.png", "*.webp"}}});
  if (!choice) co_return AccountAvatarUpdateData{true, std::nullopt};
  auto data_url = read_avatar_choice(*choice);
  if (!data_url) co_return err(data_url.error());

  api::ServerCommand command;
  command.method = "POST";
  command.path = "users/update_user";
  command.signed_in = true;
  command.session = *session;
  command.timeout = kUploadTimeout;
  command.label = "头像更新";
  command.network_code = "ACCOUNT_AVATAR_UPDATE_NETWORK_ERROR";
  command.send_locale = true;
  command.locale = locale;
  command.json_body = json{{"avatar", *data_url}};
  auto envelope = co_await api::call_envelope(state, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) co_return err(capped_server_message(*envelope, "ACCOUNT_AVATAR_UPDATE_FAILED"));
  co_return AccountAvatarUpdateData{false, std::move(*data_url)};
}

}  // namespace kestrane::auth
