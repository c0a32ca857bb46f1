// The bazi record commands: list, save and delete on the server.
#pragma once

#include "core/commands.hpp"

namespace kestrane::bazi {

void register_record_commands(BodyRegistry& registry);

}  // namespace kestrane::bazi
