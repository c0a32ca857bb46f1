#include "api/settings.hpp"

#include <mutex>

#include "build_config.hpp"

namespace kestrane::api {
namespace {

std::string strip_trailing_slashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

ApiSettings from_build() {
  ApiSettings s;
  s.origin = strip_trailing_slashes(build::api_base_url);
  if (!build::release) s.extra_ca_file = build::extra_ca_file;
  return s;
}

std::mutex& settings_mutex() {
  static std::mutex m;
  return m;
}

ApiSettings& current() {
  static ApiSettings s = from_build();
  return s;
}

}  // namespace

ApiSettings api_settings() {
  std::lock_guard lock(settings_mutex());
  return current();
}

void override_api_settings(ApiSettings settings) {
  settings.origin = strip_trailing_slashes(std::move(settings.origin));
  if (build::release) settings.extra_ca_file.clear();
  std::lock_guard lock(settings_mutex());
  current() = std::move(settings);
}

std::string api_url(std::string_view path) {
  return api_settings().origin + "/v1/" + std::string(path);
}

std::string api_root_url() {
  return api_settings().origin + "/";
}

}  // namespace kestrane::api
