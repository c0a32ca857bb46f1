// The ziwei commands of the shell: report orders, reading and listing, and
// the reading of one palace, all on the server.
#pragma once

#include "core/commands.hpp"

namespace kestrane::ziwei {

void register_commands(BodyRegistry& registry);

}  // namespace kestrane::ziwei
