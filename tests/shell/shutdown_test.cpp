// Closing the window while a server command waits on the network: the
// shutdown sequence runs every task to its end before the objects they use
// are destroyed, and no answer reaches the page after it. Run under the
// address sanitizer, a task that outlived its objects shows as a
// use-after-free.
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../api/standin_fixture.hpp"
#include "api/auth_state.hpp"
#include "api/network.hpp"
#include "api/road.hpp"
#include "feedback/upload_state.hpp"
#include "local/local_state.hpp"
#include "platform/services.hpp"
#include "shell/router.hpp"

namespace kestrane {
namespace {

using kestrane::testing::StandinProcess;

// Tasks on a pool of the program's smallest size; answers wait in a queue
// for the test to run them, as the main loop would.
class PoolDispatcher final : public Dispatcher {
 public:
  void spawn(std::function<void()> task) override { asio::post(pool_, std::move(task)); }
  void post_main(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    main_.push_back(std::move(fn));
    changed_.notify_all();
  }
  void join() override { pool_.join(); }

  void wait_for_main(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return main_.size() >= count; });
  }
  // Runs what was posted to the main thread so far.
  void run_main() {
    std::deque<std::function<void()>> ready;
    {
      std::lock_guard lock(mutex_);
      ready.swap(main_);
    }
    for (auto& fn : ready) fn();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> main_;
  asio::thread_pool pool_{4};
};

// The process-wide states; the program keeps them until it exits.
struct States {
  api::AuthState auth;
  local::DesktopLocalState local;
  feedback::FeedbackUploadState uploads;
};

constexpr const char* kStalledPath = "/v1/auth/capabilities";

std::atomic<int> g_ended{0};

// A server command as a sign-in is one: it waits for its request, then goes
// on to the services and the states.
Async<CommandAnswer> stalled_body(CommandContext ctx, CommandArgs) {
  api::ServerCommand command;
  command.method = "GET";
  command.path = "auth/capabilities";
  command.label = "登录能力检查";
  command.network_code = "NETWORK";
  auto envelope = co_await api::call_envelope(ctx.auth, ctx.services, std::move(command));
  const bool has_store = ctx.services->secrets != nullptr;
  (void)ctx.auth.session_generation.load();
  g_ended.fetch_add(1);
  if (!envelope) co_return err(envelope.error());
  co_return AnswerJson{{"store", has_store}};
}

CommandAnswer quick_body(CommandContext&, const CommandArgs&) {
  return AnswerJson("quick");
}

struct Replies {
  std::atomic<int> stalled{0};
  std::atomic<int> quick{0};
};

CommandMessage message(const std::string& name, std::atomic<int>& counter) {
  return CommandMessage{name, Payload{false, json::object(), std::nullopt},
                        [&counter](const CommandAnswer&) { counter.fetch_add(1); }, nullptr};
}

TEST(Shutdown, StalledServerCommandEndsBeforeItsObjectsGoAndItsAnswerIsDropped) {
  StandinProcess server;
  // Far longer than the test may run: a stop that waited for the server
  // cannot pass.
  server.fault({{"path", kStalledPath}, {"delayMs", 600'000}, {"times", 0}});
  g_ended = 0;

  BodyRegistry bodies;
  bodies.add_async("desktop_auth_capabilities", &stalled_body);
  bodies.add("sign_in_with_apple", SyncBody(&quick_body));

  // Built in the program's order, and destroyed below in its order: the
  // states outlive everything, the framework (pool, services) outlives the
  // router.
  auto states = std::make_unique<States>();
  states->auth.server = server.settings();
  auto dispatcher = std::make_unique<PoolDispatcher>();
  auto secrets_stand_in = std::make_unique<int>(0);
  auto services = std::make_unique<platform::Services>();
  services->secrets = reinterpret_cast<platform::SecretStore*>(secrets_stand_in.get());
  auto router = std::make_unique<CommandRouter>(
      bodies, AppStates{states->auth, states->local, states->uploads}, services.get(), *dispatcher);
  Replies replies;

  router->dispatch(message("desktop_auth_capabilities", replies.stalled));
  server.await_requests(kStalledPath);

  // Answers reach the page while the window is open...
  router->dispatch(message("sign_in_with_apple", replies.quick));
  dispatcher->wait_for_main(1);
  dispatcher->run_main();
  ASSERT_EQ(replies.quick.load(), 1);
  // ...and one that is on its way to the main thread when the window closes
  // is dropped.
  router->dispatch(message("sign_in_with_apple", replies.quick));
  dispatcher->wait_for_main(1);

  router->stop();
  // The stalled command ran to its end inside stop(), not later on the pool.
  EXPECT_EQ(g_ended.load(), 1);
  EXPECT_EQ(api::Network::shared().pending(), 0u);
  dispatcher->run_main();
  EXPECT_EQ(replies.stalled.load(), 0);
  EXPECT_EQ(replies.quick.load(), 1);

  router.reset();
  services.reset();
  secrets_stand_in.reset();
  dispatcher.reset();
  states.reset();
  server.kill_now();
}

}  // namespace
}  // namespace kestrane
