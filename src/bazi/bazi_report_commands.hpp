// The bodies of the bazi report and prediction note commands.
#pragma once

#include "core/commands.hpp"

namespace kestrane::bazi {

void register_report_commands(BodyRegistry& r);

}  // namespace kestrane::bazi
