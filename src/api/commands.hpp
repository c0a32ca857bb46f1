// The server-access commands: runtime_info, check_api_health and
// has_saved_session.
#pragma once

#include "core/commands.hpp"

namespace kestrane::platform {
class SecretStore;
}

namespace kestrane::api {

void register_commands(BodyRegistry& registry);

// The credential store of the application handle, or nullptr without one.
platform::SecretStore* secret_store_of(const CommandContext& ctx);

}  // namespace kestrane::api
