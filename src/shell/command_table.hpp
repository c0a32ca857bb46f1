// The one command table, generated at build time from
// tools/commands/commands.mjs, and the look-up by name over it.
#pragma once

#include <string_view>
#include <vector>

#include "core/commands.hpp"

namespace kestrane {

// The full table, in the order the front end's table lists it.
const std::vector<CommandSpec>& command_table();
const CommandSpec* find_command(std::string_view name);

}  // namespace kestrane
