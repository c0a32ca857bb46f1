// The record commands of the divination tools.
#pragma once

#include "core/commands.hpp"

namespace kestrane::divination {

void register_commands(BodyRegistry& r);

}  // namespace kestrane::divination
