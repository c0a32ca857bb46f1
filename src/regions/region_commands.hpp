// The region commands: countries, the cities of one country, a city search.
#pragma once

#include "core/commands.hpp"

namespace kestrane::regions {

void register_commands(BodyRegistry& registry);

}  // namespace kestrane::regions
