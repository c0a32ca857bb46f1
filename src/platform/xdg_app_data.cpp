#include "platform/xdg_app_data.hpp"

#include <cstdlib>

#include "core/identity.hpp"

namespace kestrane::platform {

std::filesystem::path xdg_app_data_path() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (xdg && *xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share";
  }
  return base / std::string(identity::identifier);
}

// Only answers where the folder is: reading must not create it, and each
// writer creates it right before its first write.
Result<std::filesystem::path> XdgAppDataDir::path() {
  return xdg_app_data_path();
}

}  // namespace kestrane::platform
