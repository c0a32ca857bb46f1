// Serialises each read-modify-write of the almanac and daily-hexagram files.
#pragma once

#include "core/guarded.hpp"

namespace kestrane::local {

struct DesktopLocalState {
  PoisonableLock almanac_lock;
  PoisonableLock daily_hexagram_lock;
};

}  // namespace kestrane::local
