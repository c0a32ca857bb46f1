#include "platform/xdg_app_data.hpp"

#include <cstdlib>
#include <system_error>

#include "shell/config.hpp"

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

Result<std::filesystem::path> XdgAppDataDir::path() {
  auto dir = xdg_app_data_path();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return err("APP_DATA_DIR_UNAVAILABLE");
  return dir;
}

}  // namespace kestrane::platform
