// Registers the bodies of the local-state commands with the router.
#pragma once

#include "core/commands.hpp"

namespace kestrane::local {
void register_commands(BodyRegistry& registry);
}
