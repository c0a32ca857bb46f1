#pragma once

#include "shell/router.hpp"

namespace kestrane::shell {
void register_commands(BodyRegistry& registry);
}
