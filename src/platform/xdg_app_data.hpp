// The per-user application-data folder: $XDG_DATA_HOME (default
// ~/.local/share) joined with the application identifier. Not created here.
#pragma once

#include "platform/services.hpp"

namespace kestrane::platform {

std::filesystem::path xdg_app_data_path();

class XdgAppDataDir final : public AppDataDir {
 public:
  Result<std::filesystem::path> path() override;
};

}  // namespace kestrane::platform
