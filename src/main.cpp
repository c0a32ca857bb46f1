// Kestrane: opens the window on the packaged front end and runs until it is
// closed.
#include <cstring>
#include <iostream>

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

  static kestrane::ProcessState state;
  auto framework = kestrane::platform::gtk::make_gtk_framework(options);
  return kestrane::run_desktop_app(*framework, state, kestrane::assets::packaged_asset_table(),
                                   [](const std::string& text) { std::cerr << text << '\n'; });
}
