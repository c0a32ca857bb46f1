// Registers the bodies of the local-state commands with the router.
#pragma once

#include "shell/router.hpp"

namespace kestrane::local {
void register_commands(BodyRegistry& registry);
}
