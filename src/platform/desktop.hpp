// What start-up needs of the desktop framework (the window, its event loop
// and the platform services) and what it hands the framework to open the
// window with. The GTK back end implements it; tests record the calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/commands.hpp"
#include "core/result.hpp"
#include "platform/services.hpp"

namespace kestrane::platform {

// The one window: its label, title, size limits and behaviour.
struct WindowConfig {
  std::string label = "main";
  std::string title = "Kestrane \xC2\xB7 Metaphysics Workspace";
  int width = 1440;
  int height = 900;
  int min_width = 1080;
  int min_height = 720;
  bool centered = true;
  bool resizable = true;
};

// One answer to a request of the window to its own origin.
struct SchemeAnswer {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;

  const std::string* header(std::string_view name) const;
};

// Answers a request to the app origin; `uri` is the full request address.
// Called on the main thread.
using SchemeResponder = std::function<SchemeAnswer(std::string_view uri)>;

struct WindowLaunch {
  WindowConfig window;
  std::string start_url;
  // Whether the page may come from the development server.
  bool development = false;
  // The window icon as PNG bytes; empty for none.
  std::vector<std::uint8_t> icon_png;
  SchemeResponder app_scheme;
};

class DesktopFramework {
 public:
  virtual ~DesktopFramework() = default;
  virtual void add_url_opener(bool link_click_handling) = 0;
  virtual void set_command_handler(CommandHandler& handler) = 0;
  // Builds the window and runs the event loop. Answers an error text when
  // building or running fails.
  virtual Result<Unit> run(WindowLaunch launch) = 0;
  virtual Services* services() = 0;
  virtual Dispatcher& dispatcher() = 0;
};

}  // namespace kestrane::platform
