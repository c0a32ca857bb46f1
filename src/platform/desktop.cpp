#include "platform/desktop.hpp"

namespace kestrane::platform {

const std::string* SchemeAnswer::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (k == name) return &v;
  return nullptr;
}

}  // namespace kestrane::platform
