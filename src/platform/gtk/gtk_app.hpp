// The Linux desktop framework: a GTK window hosting a WebKitGTK web view on
// the app:// origin, the command channel as a script message handler with
// reply, and the platform services.
#pragma once

#include <memory>

#include <functional>

#include "platform/desktop.hpp"

namespace kestrane::platform::gtk {

struct Options {
  bool automation = false;  // allow WebDriver to drive the window (test builds only)
};

std::unique_ptr<DesktopFramework> make_gtk_framework(Options options);

// Runs `fn` on the GTK main thread and waits for it (runs at once when already
// on the main thread).
void run_on_main_and_wait(const std::function<void()>& fn);

}  // namespace kestrane::platform::gtk
