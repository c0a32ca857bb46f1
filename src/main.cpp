// Kestrane: opens the window on the packaged front end and runs until it is
// closed.
#include <cstring>
#include <iostream>

#include "api/images.hpp"
#include "build_config.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/process.hpp"
#include "shell/startup.hpp"

int main(int argc, char** argv) {
  // Before the session token can reach memory: a crash of a release build
  // leaves no core dump behind, and nothing of the same user attaches to it.
  if constexpr (kestrane::build::release) {
    if (auto kept = kestrane::platform::keep_memory_private(); !kept) std::cerr << kept.error() << '\n';
  }

  // The only switch, in test builds only: WebDriver starts the program with
  // --automation so the end-to-end tests can drive the real window. Anything
  // else is ignored.
  kestrane::platform::gtk::Options options;
#if KESTRANE_TEST_HOOKS
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
#else
  (void)argc;
  (void)argv;
#endif

  // A development or test build's web view accepts the stand-in's certificate
  // for the content host, so pictures load from the stand-in as they will from
  // the real host; a release build carries no such certificate.
  if (!kestrane::build::release && *kestrane::build::webview_host_certificate_file != '\0') {
    if (auto origin = kestrane::api::parse_url(kestrane::build::docs_origin))
      options.host_certificate = kestrane::platform::gtk::HostCertificate{
          origin->host, kestrane::build::webview_host_certificate_file, kestrane::build::extra_ca_file};
  }

  static kestrane::ProcessState state;
  auto framework = kestrane::platform::gtk::make_gtk_framework(options);
  return kestrane::run_desktop_app(*framework, state, kestrane::assets::packaged_asset_table(),
                                   [](const std::string& text) { std::cerr << text << '\n'; });
}
