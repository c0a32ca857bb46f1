#include "auth/account_profile.hpp"

#include <chrono>
#include <cmath>
#include <limits>

#include "api/json_readers.hpp"
#include "api/request_headers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "api/session.hpp"
#include "api/validators.hpp"
#include "auth/common.hpp"
#include "core/settings.hpp"
#include "core/text.hpp"

namespace kestrane::auth {
namespace {

constexpr std::chrono::milliseconds kUpdateTimeout{40000};

bool has_control(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    auto c = next_scalar(text, pos);
    if (!c || is_control(*c)) return true;
  }
  return false;
}

}  // namespace

AccountProfileData normalize_account_profile(const ApiSettings& server, const json& v) {
  AccountProfileData p;
  p.birth_timezone = "Asia/Shanghai";
  if (auto avatar = api::json_first_string(v, {"avatar"}, 500))
    p.avatar_available = validate_avatar_url(server, *avatar).has_value();
  if (auto tz = api::json_first_string(v, {"birthTimezone", "birth_timezone"}, 100)) p.birth_timezone = *tz;
  p.birthday = api::json_first_string(v, {"birthday"}, 128);
  p.city = api::json_first_string(v, {"city"}, 100).value_or("");
  p.country = api::json_first_string(v, {"country"}, 100).value_or("");
  p.created_at = api::json_first_string(v, {"createdAt", "created_at"}, 128);

  auto bazi = api::json_first_string(v, {"defaultBazi", "default_bazi"}, 32);
  if (!bazi && v.is_object()) {
    const json* holder = nullptr;
    if (auto it = v.find("defaultBazi"); it != v.end())
      holder = &*it;
    else if (auto it2 = v.find("default_bazi"); it2 != v.end())
      holder = &*it2;
    if (holder) bazi = api::json_first_string(*holder, {"bazi"}, 32);
  }
  if (bazi && api::is_valid_four_pillars_or_empty(*bazi)) p.default_bazi = bazi;

  p.district = api::json_first_string(v, {"district"}, 100).value_or("");
  p.email = api::json_first_string(v, {"email"}, 254);
  if (auto gender = api::json_first_i64(v, {"gender"}); gender && (*gender == 0 || *gender == 1)) {
    p.gender = static_cast<std::uint8_t>(*gender);
  }
  p.is_dst = api::json_first_bool(v, {"isDST", "is_dst"});
  p.is_true_sun = api::json_first_bool(v, {"isTrueSun", "is_true_sun"});
  if (auto lat = api::json_first_f64(v, {"latitude"}); lat && std::fabs(*lat) <= 90) p.latitude = *lat;
  if (auto lon = api::json_first_f64(v, {"longitude"}); lon && std::fabs(*lon) <= 180) p.longitude = *lon;
  p.nickname = api::json_first_string(v, {"nickName", "nickname", "nick_name", "name"}, 50).value_or("");
  p.phone = api::json_first_string(v, {"phone"}, 50);
  p.province = api::json_first_string(v, {"province"}, 100).value_or("");
  if (auto status = api::json_first_i64(v, {"status"}); status && *status >= -2 && *status <= 1) {
    p.status = static_cast<std::int8_t>(*status);
  }
  p.updated_at = api::json_first_string(v, {"updatedAt", "updated_at"}, 128);
  p.will_close_at = api::json_first_string(v, {"willCloseAt", "will_close_at"}, 128);
  return p;
}

Result<std::string> validate_account_location_part(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (scalar_count(trimmed) > 100 || has_control(trimmed)) return err("INVALID_ACCOUNT_LOCATION");
  return std::string(trimmed);
}

Result<AccountProfileUpdateInput> validate_account_profile_update(AccountProfileUpdateInput in) {
  in.nickname = std::string(trim_white_space(in.nickname));
  in.birth_timezone = std::string(trim_white_space(in.birth_timezone));
  for (std::string* part : {&in.city, &in.country, &in.district, &in.province}) {
    auto clean = validate_account_location_part(*part);
    if (!clean) return err(clean.error());
    *part = std::move(*clean);
  }
  if (in.birthday) {
    in.birthday = std::string(trim_white_space(*in.birthday));
    if (in.birthday->empty()) in.birthday.reset();
  }
  if (in.nickname.empty() || scalar_count(in.nickname) > 50 || has_control(in.nickname)) {
    return err("INVALID_ACCOUNT_NICKNAME");
  }
  if (in.gender > 1) return err("INVALID_ACCOUNT_GENDER");
  if (in.birthday && !api::is_iso_utc_timestamp(*in.birthday)) return err("INVALID_ACCOUNT_BIRTHDAY");
  if (in.birth_timezone.empty() || in.birth_timezone.size() > 100 ||
      api::has_non_timezone_byte(in.birth_timezone)) {
    return err("INVALID_ACCOUNT_TIMEZONE");
  }
  if (!std::isfinite(in.latitude) || !std::isfinite(in.longitude) || std::fabs(in.latitude) > 90 ||
      std::fabs(in.longitude) > 180) {
    return err("INVALID_ACCOUNT_COORDINATES");
  }
  if (in.is_true_sun) {
    if (std::fabs(in.longitude) < std::numeric_limits<double>::epsilon())
      return err("ACCOUNT_LONGITUDE_REQUIRED");
    in.is_dst = false;
  }
  return in;
}

json build_account_profile_update_body(const AccountProfileUpdateInput& in) {
  json body = json::object();
  body["birth_timezone"] = in.birth_timezone;
  if (in.birthday) body["birthday"] = *in.birthday;
  body["city"] = in.city;
  body["country"] = in.country;
  body["district"] = in.district;
  body["gender"] = in.gender;
  body["isDST"] = in.is_dst ? 1 : 0;
  body["is_true_sun"] = in.is_true_sun ? 1 : 0;
  body["latitude"] = in.latitude;
  body["longitude"] = in.longitude;
  body["nick_name"] = in.nickname;
  body["province"] = in.province;
  return body;
}

std::optional<api::ParsedUrl> validate_avatar_url(const ApiSettings& server, std::string_view text) {
  return api::allowed_image_url(server, text, api::avatar_host_policy(server));
}

Async<Result<FetchedProfile>> fetch_account_profile(api::AuthState& state, platform::Services* services,
                                                    const std::string& locale) {
  platform::SecretStore* store = secret_store(services);
  auto session = api::read_session_token(state, store);
  if (!session) co_return err(session.error());
  api::ServerCommand command;
  command.method = "GET";
  command.path = "users/get_user_info";
  command.signed_in = true;
  command.session = *session;
  command.retry = true;
  command.label = "账号资料";
  command.network_code = "ACCOUNT_PROFILE_NETWORK_ERROR";
  command.send_locale = true;
  command.locale = locale;
  auto envelope = co_await api::call_envelope(state, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) co_return err(capped_server_message(*envelope, "ACCOUNT_PROFILE_LOAD_FAILED"));
  if (!envelope->data) co_return err("ACCOUNT_PROFILE_INVALID_RESPONSE");
  co_return FetchedProfile{std::move(*envelope->data), std::move(session->token)};
}

Async<Result<AccountProfileData>> load_profile_answer(api::AuthState& state, platform::Services* services,
                                                      const std::string& locale) {
  auto fetched = co_await fetch_account_profile(state, services, locale);
  if (!fetched) co_return err(fetched.error());
  co_return normalize_account_profile(state.server, fetched->data);
}

Async<Result<AccountProfileData>> get_account_profile(api::AuthState& state, platform::Services* services,
                                                      const std::optional<std::string>& locale) {
  co_return co_await load_profile_answer(state, services, api::normalize_locale(locale));
}

Async<Result<AccountProfileData>> update_account_profile(api::AuthState& state, platform::Services* services,
                                                         AccountProfileUpdateInput input,
                                                         const std::optional<std::string>& locale) {
  auto clean = validate_account_profile_update(std::move(input));
  if (!clean) co_return err(clean.error());
  platform::SecretStore* store = secret_store(services);
  auto session = api::read_session_token(state, store);
  if (!session) co_return err(session.error());
  const std::string lang = api::normalize_locale(locale);
  api::ServerCommand command;
  command.method = "POST";
  command.path = "users/update_user";
  command.signed_in = true;
  command.session = *session;
  command.timeout = kUpdateTimeout;
  command.label = "账号资料更新";
  command.network_code = "ACCOUNT_PROFILE_UPDATE_NETWORK_ERROR";
  command.send_locale = true;
  command.locale = lang;
  command.json_body = build_account_profile_update_body(*clean);
  auto envelope = co_await api::call_envelope(state, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) co_return err(capped_server_message(*envelope, "ACCOUNT_PROFILE_UPDATE_FAILED"));
  co_return co_await load_profile_answer(state, services, lang);
}

}  // namespace kestrane::auth
