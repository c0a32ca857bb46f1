// The release build's guard of its memory, tried in a child process (it
// cannot be undone in the test process itself).
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.hpp"

namespace kestrane::platform {
namespace {

TEST(KeepMemoryPrivate, LeavesNoCoreDumpAndNoDebuggerIn) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool kept = keep_memory_private().ok();
    rlimit core{};
    ::getrlimit(RLIMIT_CORE, &core);
    const bool none = core.rlim_cur == 0 && core.rlim_max == 0;
    ::_exit(!kept ? 1 : ::prctl(PR_GET_DUMPABLE) != 0 ? 2 : !none ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // 1: it failed; 2: still dumpable; 3: a core size limit left.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kestrane::platform
