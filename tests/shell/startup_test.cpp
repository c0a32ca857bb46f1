#include "shell/startup.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include "../core/inline_dispatcher.hpp"
#include "../local/local_fixture.hpp"

namespace kestrane {
namespace {

class RecordingFramework : public DesktopFramework {
 public:
  void add_url_opener(bool links) override { steps.push_back(links ? "opener:links" : "opener"); }
  void set_command_handler(CommandHandler&) override { steps.push_back("handler"); }
  Result<Unit> run(platform::WindowLaunch launch) override {
    steps.push_back("run");
    window_title = launch.window.title;
    if (fail_run) return err("no display");
    return Unit{};
  }
  platform::Services* services() override { return services_ptr; }
  Dispatcher& dispatcher() override { return inline_dispatcher; }

  std::vector<std::string> steps;
  std::string window_title;
  platform::Services* services_ptr = nullptr;
  bool fail_run = false;
  InlineDispatcher inline_dispatcher;
};

TEST(Startup, StepsRunInOrderOnce) {
  RecordingFramework fw;
  ProcessState state;
  std::vector<std::string> fatal;
  const int code =
      run_desktop_app(fw, state, assets::AssetTable{}, [&](const std::string& t) { fatal.push_back(t); });
  EXPECT_EQ(code, kExitOk);
  EXPECT_TRUE(fatal.empty());
  const std::vector<std::string> expected = {"opener:links", "handler", "run"};
  EXPECT_EQ(fw.steps, expected);
  EXPECT_EQ(fw.window_title, "Kestrane \xC2\xB7 Metaphysics Workspace");
}

TEST(Startup, RunFailureIsFatal101) {
  RecordingFramework fw;
  fw.fail_run = true;
  ProcessState state;
  std::string text;
  EXPECT_EQ(run_desktop_app(fw, state, assets::AssetTable{}, [&](const std::string& t) { text = t; }),
            kExitFatal);
  EXPECT_EQ(text, "error while running Kestrane Desktop: no display");
}

// A write that was cut off leaves its temporary file beside the state file;
// the next start removes those of our own three files, and nothing else.
TEST(Startup, LeftoverTemporaryFilesOfTheStateFilesAreRemoved) {
  local::testing::TempAppDataDir folder;
  const std::string dead = "999999999";  // beyond any process id the system hands out
  const std::string living = std::to_string(::getppid());
  const std::vector<std::string> removed = {".preferences.json.tmp-" + dead + "-1",
                                            ".almanac.json.tmp-" + dead + "-12",
                                            ".daily-hexagram.json.tmp-" + dead + "-3"};
  const std::vector<std::string> kept = {"preferences.json",
                                         ".preferences.json.tmp-" + living + "-1",  // its writer still runs
                                         ".notes.json.tmp-" + dead + "-1",
                                         ".preferences.json.tmp-" + dead,
                                         ".preferences.json.tmp-x-1",
                                         ".almanac.json.tmp-" + dead + "-1-old",
                                         "almanac.json.tmp-" + dead + "-1",
                                         ".preferences.json.tmp--1"};
  for (const auto& name : removed) folder.write(name, "{");
  for (const auto& name : kept) folder.write(name, "{}");
  std::filesystem::create_directories(folder.file(".almanac.json.tmp-" + dead + "-9"));

  RecordingFramework fw;
  platform::Services services;
  services.app_data = &folder;
  fw.services_ptr = &services;
  ProcessState state;
  EXPECT_EQ(run_desktop_app(fw, state, assets::AssetTable{}, [](const std::string&) {}), kExitOk);
  for (const auto& name : removed) EXPECT_FALSE(folder.exists(name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(folder.exists(name)) << name;
  EXPECT_TRUE(folder.exists(".almanac.json.tmp-" + dead + "-9"));
}

TEST(Startup, InitialStateValues) {
  ProcessState state;
  EXPECT_EQ(state.auth.session_generation.load(), 0u);
  EXPECT_FALSE(state.auth.sign_in_busy.load());
  EXPECT_EQ(state.uploads.last_handle.load() + 1, 1u);
  auto staged = state.uploads.entries.with([](const auto& entries) { return entries.size(); });
  ASSERT_TRUE(staged.has_value());
  EXPECT_EQ(*staged, 0u);
}

TEST(Startup, ContextThreadGetsItsStack) {
  std::size_t stack = 0;
  auto r = run_on_thread_with_stack(kContextThreadStack, [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  });
  ASSERT_TRUE(r.ok());
  EXPECT_GE(stack, kContextThreadStack);
}

}  // namespace
}  // namespace kestrane
