// What every API request carries before its own headers: the standard
// identification headers in their fixed order, the installation id, the
// bearer token and the request locale.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "api/http.hpp"
#include "core/guarded.hpp"

namespace kestrane::platform {
struct Services;
}

namespace kestrane::api {

inline constexpr std::string_view kDistributionChannel = "direct-international";
inline constexpr std::string_view kInstallationIdFile = "installation-id";
inline constexpr std::string_view kDefaultLocale = "zh-Hans";

// The application version as sent in x-app-version and user-agent.
std::string app_version_text();

// Appends headers 1 to 8: channel, platform, version, architecture, device
// model, OS family, user agent and (when one is available) the installation
// id. Never fails.
ApiRequest& apply_standard_headers(ApiRequest& request, platform::Services* app);

// "authorization: Bearer <token>", flagged sensitive.
ApiRequest& add_bearer(ApiRequest& request, const std::string& token);

// "x-custom-lang: <normalised locale>".
ApiRequest& add_locale(ApiRequest& request, const std::optional<std::string>& locale);

std::string normalize_locale(const std::optional<std::string>& locale);

// One UUID in the hyphenated form, any letter case, optional white space
// around it; answers the lower-case form.
std::optional<std::string> parse_installation_id(std::string_view text);

// A fresh random version-4 UUID in its 36-character lower-case form.
std::optional<std::string> new_installation_id();

// The id kept in the app-data folder, cached once obtained. The lock is held
// through the file work so one run creates and writes one id only.
class InstallationIdCache {
 public:
  std::optional<std::string> load(platform::Services* app);
  std::optional<std::string> load_from(const std::optional<std::filesystem::path>& folder);

 private:
  Guarded<std::optional<std::string>> cache_;
};

// The process-wide cache behind apply_standard_headers.
std::optional<std::string> load_installation_id(platform::Services* app);

}  // namespace kestrane::api
