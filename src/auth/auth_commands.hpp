// The sign-in and account commands.
#pragma once

#include "core/commands.hpp"

namespace kestrane::auth {

void register_commands(BodyRegistry& registry);

}  // namespace kestrane::auth
