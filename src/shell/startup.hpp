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

// What start-up needs of the desktop framework. The GTK back end implements
// it; tests record the calls.
class DesktopFramework {
 public:
  virtual ~DesktopFramework() = default;
  virtual void register_uri_scheme(std::string_view scheme) = 0;
  virtual void manage_state(std::string_view type_name) = 0;
  virtual void add_dialogs() = 0;
  virtual void add_url_opener(bool link_click_handling) = 0;
  virtual void set_command_handler(CommandRouter& router) = 0;
  // Builds the window from the context and runs the event loop. Answers an
  // error text when building or running fails.
  virtual Result<Unit> run(AppContext context) = 0;
  virtual platform::Services* services() = 0;
  virtual Dispatcher& dispatcher() = 0;
};

// Runs `fn` on a new thread with the given stack size and waits for it.
// Answers the operating system's error when the thread cannot be created.
Result<Unit> run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& fn);

// Performs start-up and answers the process exit status; fatal texts go to
// `fatal_out` (standard error in the program).
int run_desktop_app(DesktopFramework& framework, ProcessState& state, const assets::AssetTable& table,
                    const std::function<void(const std::string&)>& fatal_out);

}  // namespace kestrane
