// The signed-in user's own record on the API server: reading it, turning the
// server's loosely typed answer into the fixed 20-key record the page gets,
// and checking and sending the user's edits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/auth_state.hpp"
#include "api/images.hpp"
#include "core/answer.hpp"
#include "core/async.hpp"
#include "core/result.hpp"

namespace kestrane::platform {
struct Services;
}

namespace kestrane::auth {

using nlohmann::json;

struct AccountProfileData {
  bool avatar_available = false;
  std::string birth_timezone = "Asia/Shanghai";
  std::optional<std::string> birthday;
  std::string city;
  std::string country;
  std::optional<std::string> created_at;
  std::optional<std::string> default_bazi;
  std::string district;
  std::optional<std::string> email;
  std::uint8_t gender = 0;
  bool is_dst = false;
  bool is_true_sun = false;
  double latitude = 0;
  double longitude = 0;
  std::string nickname;
  std::optional<std::string> phone;
  std::string province;
  std::int8_t status = 0;
  std::optional<std::string> updated_at;
  std::optional<std::string> will_close_at;
};

struct AccountProfileUpdateInput {
  std::string birth_timezone;
  std::optional<std::string> birthday;
  std::string city;
  std::string country;
  std::string district;
  std::uint8_t gender = 0;
  bool is_dst = false;
  bool is_true_sun = false;
  double latitude = 0;
  double longitude = 0;
  std::string nickname;
  std::string province;
};

// The record's field names in declaration order, for the command router.
std::vector<std::string> account_profile_update_fields();

// The `input` argument as a record; errors name the offending field.
Result<AccountProfileUpdateInput> read_account_profile_update_input(const json& record);

AccountProfileData normalize_account_profile(const ApiSettings& server, const json& value);
AnswerJson serialize_account_profile(const AccountProfileData& profile);

Result<std::string> validate_account_location_part(std::string_view text);
Result<AccountProfileUpdateInput> validate_account_profile_update(AccountProfileUpdateInput input);
json build_account_profile_update_body(const AccountProfileUpdateInput& input);

// An acceptable avatar address: https, no user or password, port 443, on one
// of the image hosts or the documentation site. A dev build's API origin may
// name its own port.
std::optional<api::ParsedUrl> validate_avatar_url(const ApiSettings& server, std::string_view text);

// True when `url` is on the API server's origin, the only place the bearer
// token may go.
bool is_api_origin(const ApiSettings& server, const api::ParsedUrl& url);

struct FetchedProfile {
  json data;
  std::string token;
};

// The server's profile `data` and the token of the session that read it.
Async<Result<FetchedProfile>> fetch_account_profile(api::AuthState& state, platform::Services* services,
                                                    const std::string& locale);

// fetch, normalise and write: what every account command answers.
Async<CommandAnswer> load_profile_answer(api::AuthState& state, platform::Services* services,
                                         const std::string& locale);

Async<CommandAnswer> get_account_profile(api::AuthState& state, platform::Services* services,
                                         const std::optional<std::string>& locale);
Async<CommandAnswer> update_account_profile(api::AuthState& state, platform::Services* services,
                                            AccountProfileUpdateInput input,
                                            const std::optional<std::string>& locale);

}  // namespace kestrane::auth
