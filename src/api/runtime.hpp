// What the page learns about the running shell and whether the API answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/async.hpp"
#include "core/settings.hpp"

namespace kestrane::platform {
struct Services;
}

namespace kestrane::api {

struct AuthState;

struct RuntimeInfo {
  std::string api_origin;
  std::string distribution_channel;
  std::string name;
  std::string platform;
  std::string version;
};

struct ApiHealth {
  std::uint64_t latency_ms = 0;
  bool reachable = false;
  std::optional<std::uint16_t> status_code;
};

RuntimeInfo runtime_info(const ApiSettings& server);
Async<ApiHealth> check_api_health(ApiSettings server, platform::Services* app);

nlohmann::ordered_json to_json(const RuntimeInfo& info);
nlohmann::ordered_json to_json(const ApiHealth& health);

}  // namespace kestrane::api
