// What the program asks of its own process.
#pragma once

#include "core/result.hpp"

namespace kestrane::platform {

// Keeps this process's memory, which holds the session token, out of reach:
// no core dump is written of it when it crashes (the core size limit is
// zero, hard and soft, and the process is not dumpable, which also keeps a
// debugger of the same user from attaching). Release builds call it before
// anything else; development builds keep their core dumps for debugging.
Result<Unit> keep_memory_private();

}  // namespace kestrane::platform
