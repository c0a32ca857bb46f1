#include "core/settings.hpp"

#include <utility>

#include "build_config.hpp"

namespace kestrane {

ApiSettings ApiSettings::of(std::string origin, std::string extra_ca_file) {
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  if (build::release) extra_ca_file.clear();
  return ApiSettings{std::move(origin), std::move(extra_ca_file)};
}

ApiSettings ApiSettings::from_build() {
  return of(std::string(build::api_base_url), std::string(build::extra_ca_file));
}

std::string ApiSettings::url(std::string_view path) const {
  return origin + "/v1/" + std::string(path);
}

std::string ApiSettings::root_url() const {
  return origin + "/";
}

}  // namespace kestrane
