#include "platform/process.hpp"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kestrane::platform {

Result<Unit> keep_memory_private() {
  // Both: a core handler behind a pipe (systemd-coredump, apport) may still
  // take a non-dumpable process's core when the system allows it for setuid
  // programs, and reads the limit to decide.
  const rlimit none{0, 0};
  if (::setrlimit(RLIMIT_CORE, &none) != 0)
    return err(std::string("cannot turn core dumps off: ") + std::strerror(errno));
  if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
    return err(std::string("cannot make the process undumpable: ") + std::strerror(errno));
  return Unit{};
}

}  // namespace kestrane::platform
