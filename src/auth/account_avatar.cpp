#include "auth/account_avatar.hpp"

#include <chrono>
#include <fstream>
#include <system_error>
#include <variant>

#include "api/json_readers.hpp"
#include "api/request_headers.hpp"
#include "api/response.hpp"
#include "api/session.hpp"
#include "auth/account_profile.hpp"
#include "auth/common.hpp"
#include "platform/services.hpp"

namespace kestrane::auth {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kDownloadTimeout{30000};
constexpr std::chrono::milliseconds kUploadTimeout{60000};
constexpr const char* kFilterName = "JPG, PNG, or WebP image";

AnswerJson avatar_answer(std::optional<std::string> data_url) {
  return AnswerJson{{"dataUrl", data_url ? AnswerJson(std::move(*data_url)) : AnswerJson(nullptr)}};
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

bool looks_like_url(std::string_view text) {
  const auto colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = text[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

api::ApiRequest avatar_download_request(const api::ParsedUrl& url, const std::string& token) {
  api::ApiRequest request;
  request.method = "GET";
  request.url = url.href();
  if (is_api_origin(url)) api::add_bearer(request, token);
  return request;
}

Result<fs::path> avatar_choice_path(const fs::path& choice) {
  const std::string text = choice.string();
  if (!looks_like_url(text)) return choice;
  constexpr std::string_view file_scheme = "file://";
  std::string lowered_scheme = text.substr(0, file_scheme.size());
  for (char& c : lowered_scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lowered_scheme != file_scheme) return err("ACCOUNT_AVATAR_INVALID_PATH");
  const std::string rest = text.substr(file_scheme.size());
  const auto slash = rest.find('/');
  if (slash == std::string::npos) return err("ACCOUNT_AVATAR_INVALID_PATH");
  const std::string host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return err("ACCOUNT_AVATAR_INVALID_PATH");
  auto path = percent_decode(rest.substr(slash));
  if (!path || path->find('\0') != std::string::npos) return err("ACCOUNT_AVATAR_INVALID_PATH");
  return fs::path(*path);
}

Result<std::string> read_avatar_file(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (ec) return err("ACCOUNT_AVATAR_READ_FAILED");
  if (!fs::is_regular_file(status)) return err("ACCOUNT_AVATAR_INVALID_SIZE");
  const auto size = fs::file_size(path, ec);
  if (ec) return err("ACCOUNT_AVATAR_READ_FAILED");
  if (size < kMinAvatarBytes || size > kMaxAvatarBytes) return err("ACCOUNT_AVATAR_INVALID_SIZE");

  std::ifstream in(path, std::ios::binary);
  if (!in) return err("ACCOUNT_AVATAR_READ_FAILED");
  // One byte more than allowed is enough to see that the file grew.
  std::string bytes(kMaxAvatarBytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return err("ACCOUNT_AVATAR_READ_FAILED");
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() < kMinAvatarBytes || bytes.size() > kMaxAvatarBytes)
    return err("ACCOUNT_AVATAR_INVALID_SIZE");
  auto type = api::sniff_image_type(std::string_view(bytes));
  if (!type) return err("ACCOUNT_AVATAR_INVALID_TYPE");
  return api::make_data_url(type->mime, bytes);
}

CommandAnswer load_account_avatar(api::AuthState& state, platform::Services* services,
                                 const std::optional<std::string>& locale) {
  auto fetched = fetch_account_profile(state, services, api::normalize_locale(locale));
  if (!fetched) return err(fetched.error());
  auto address = api::json_first_string(fetched->data, {"avatar"}, 500);
  if (!address) return avatar_answer(std::nullopt);
  auto url = validate_avatar_url(*address);
  if (!url) return err("ACCOUNT_AVATAR_URL_REJECTED");

  auto client = api::build_api_client(kDownloadTimeout);
  if (!client) return err(client.error());
  auto response =
      api::send_once(*client, avatar_download_request(*url, fetched->token), "ACCOUNT_AVATAR_NETWORK_ERROR");
  if (!response) return err(response.error());
  const int status = response->status();
  if (status == 403 || status == 404 || status == 410) return avatar_answer(std::nullopt);
  if (status < 200 || status > 299) return err("ACCOUNT_AVATAR_LOAD_FAILED");
  if (auto declared = response->content_length(); declared && *declared > kMaxAvatarBytes) {
    return err("ACCOUNT_AVATAR_LOAD_FAILED");
  }
  auto body = response->read_body(kMaxAvatarBytes);
  if (auto* failure = std::get_if<api::ApiResponse::BodyError>(&body)) {
    return err(*failure == api::ApiResponse::BodyError::too_long ? "ACCOUNT_AVATAR_INVALID_SIZE"
                                                                 : "ACCOUNT_AVATAR_LOAD_FAILED");
  }
  const std::string& bytes = std::get<std::string>(body);
  if (bytes.size() < kMinAvatarBytes || bytes.size() > kMaxAvatarBytes)
    return err("ACCOUNT_AVATAR_INVALID_SIZE");
  auto type = api::sniff_image_type(std::string_view(bytes));
  if (!type) return err("ACCOUNT_AVATAR_INVALID_TYPE");
  return avatar_answer(api::make_data_url(type->mime, bytes));
}

CommandAnswer update_account_avatar(api::AuthState& state, platform::Services* services,
                                   const std::optional<std::string>& locale) {
  platform::SecretStore* store = secret_store(services);
  auto session = api::read_session_token(state, store);
  if (!session) return err(session.error());
  if (!services || !services->dialogs) return err("ACCOUNT_AVATAR_READ_FAILED");
  auto choice = services->dialogs->open_file(
      "", {platform::FileFilter{kFilterName, {"*.jpg", "*.jpeg", "*.png", "*.webp"}}});
  if (!choice) return AnswerJson{{"cancelled", true}, {"dataUrl", nullptr}};
  auto path = avatar_choice_path(*choice);
  if (!path) return err(path.error());
  auto data_url = read_avatar_file(*path);
  if (!data_url) return err(data_url.error());

  auto client = api::build_api_client(kUploadTimeout);
  if (!client) return err(client.error());
  auto request = api_request("POST", "users/update_user", services);
  api::add_bearer(request, session->token);
  api::add_locale(request, locale);
  set_json_body(request, json{{"avatar", *data_url}});
  auto response = send_signed(state, store, session->generation, *client, request,
                              "ACCOUNT_AVATAR_UPDATE_NETWORK_ERROR", false);
  if (!response) return err(response.error());
  auto envelope = api::read_api_response(*response, "头像更新", api::kDefaultBodyLimit);
  if (!envelope) return err(envelope.error());
  if (envelope->error != 0) return err(capped_server_message(*envelope, "ACCOUNT_AVATAR_UPDATE_FAILED"));
  return AnswerJson{{"cancelled", false}, {"dataUrl", std::move(*data_url)}};
}

}  // namespace kestrane::auth
