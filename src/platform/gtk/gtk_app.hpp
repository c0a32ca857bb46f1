// The Linux desktop framework: a GTK window hosting a WebKitGTK web view on
// the app:// origin, the command channel as a script message handler with
// reply, and the platform services.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop.hpp"

namespace kestrane::platform::gtk {

// One certificate that the web view accepts for one host beside the system
// trust store, once `ca_file` is found to have signed it for that host.
// Development and test builds name the stand-in's here, whose CA only the
// shell's network code trusts otherwise; a release build names none.
struct HostCertificate {
  std::string host;
  std::string certificate_file;  // PEM
  std::string ca_file;           // PEM
};

// What keeps the web view from accepting `trust.certificate_file` for
// `trust.host`: a file that cannot be read, or a certificate that
// `trust.ca_file` did not sign for that host. Empty when it may.
std::string host_certificate_problem(const HostCertificate& trust);

struct Options {
  bool automation = false;  // allow WebDriver to drive the window (test builds only)
  std::optional<HostCertificate> host_certificate;
};

std::unique_ptr<DesktopFramework> make_gtk_framework(Options options);

// Runs `fn` on the GTK main thread and waits for it (runs at once when already
// on the main thread).
void run_on_main_and_wait(const std::function<void()>& fn);

}  // namespace kestrane::platform::gtk
