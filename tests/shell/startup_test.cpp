#include "shell/startup.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

namespace kestrane {
namespace {

class InlineDispatcher : public Dispatcher {
 public:
  void spawn(std::function<void()> task) override { task(); }
  void post_main(std::function<void()> fn) override { fn(); }
};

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
  platform::Services* services() override { return nullptr; }
  Dispatcher& dispatcher() override { return inline_dispatcher; }

  std::vector<std::string> steps;
  std::string window_title;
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

TEST(Startup, InitialStateValues) {
  ProcessState state;
  EXPECT_EQ(state.auth.session_generation.load(), 0u);
  EXPECT_FALSE(state.auth.sign_in_busy.load());
  auto handle = state.uploads.table.with([](feedback::UploadTable& t) { return t.last_handle + 1; });
  ASSERT_TRUE(handle.has_value());
  EXPECT_EQ(*handle, 1u);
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
