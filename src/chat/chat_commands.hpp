// The bodies of the report chat commands.
#pragma once

#include "core/commands.hpp"

namespace kestrane::chat {

void register_commands(BodyRegistry& r);

}  // namespace kestrane::chat
