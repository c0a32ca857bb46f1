// The calendar notes' commands: list, save and delete on the server.
#pragma once

#include "core/commands.hpp"

namespace kestrane::calendar {

void register_commands(BodyRegistry& registry);

}  // namespace kestrane::calendar
