// Start-up: assembles the application in a fixed order and runs the window's
// event loop until the window is closed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "api/auth_state.hpp"
#include "feedback/upload_state.hpp"
#include "local/local_state.hpp"
#include "platform/desktop.hpp"
#include "shell/config.hpp"
#include "shell/router.hpp"

namespace kestrane {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFatal = 101;
inline constexpr std::size_t kContextThreadStack = 8u * 1024u * 1024u;

// The three process-wide state objects, alive for the whole process.
struct ProcessState {
  api::AuthState auth;
  local::DesktopLocalState local;
  feedback::FeedbackUploadState uploads;
};

using platform::DesktopFramework;

// Runs `fn` on a new thread with the given stack size and waits for it.
// Answers the operating system's error when the thread cannot be created.
Result<Unit> run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& fn);

// Performs start-up and answers the process exit status; fatal texts go to
// `fatal_out` (standard error in the program).
int run_desktop_app(DesktopFramework& framework, ProcessState& state, const assets::AssetTable& table,
                    const std::function<void(const std::string&)>& fatal_out);

}  // namespace kestrane
