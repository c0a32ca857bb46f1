// The road's network thread: requests held by a slow route queue nothing
// else, and closing ends them without waiting for their answers.
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "api/auth_state.hpp"
#include "api/network.hpp"
#include "api/road.hpp"
#include "feedback/upload_state.hpp"
#include "local/local_state.hpp"
#include "shell/router.hpp"
#include "standin_fixture.hpp"

namespace kestrane::api {
namespace {

using kestrane::testing::StandinProcess;

// Tasks on a pool of the program's smallest size; answers are handed over on
// the pool thread that has them.
class PoolDispatcher final : public Dispatcher {
 public:
  void spawn(std::function<void()> task) override { asio::post(pool_, std::move(task)); }
  void post_main(std::function<void()> fn) override { fn(); }
  void join() { pool_.join(); }

 private:
  asio::thread_pool pool_{4};
};

// Every answer, by the label of the message it belongs to.
class Answers {
 public:
  Reply reply_for(const std::string& label) {
    return [this, label](const CommandAnswer& answer) {
      std::lock_guard lock(mutex_);
      answers_.emplace(label, answer);
      changed_.notify_all();
    };
  }
  void wait_for(const std::string& label, std::size_t count = 1) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return answers_.count(label) >= count; });
  }
  std::size_t count(const std::string& label) const {
    std::lock_guard lock(mutex_);
    return answers_.count(label);
  }
  std::vector<CommandAnswer> of(const std::string& label) const {
    std::lock_guard lock(mutex_);
    std::vector<CommandAnswer> out;
    for (auto [it, end] = answers_.equal_range(label); it != end; ++it) out.push_back(it->second);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::multimap<std::string, CommandAnswer> answers_;
};

constexpr std::size_t kStalled = 32;
constexpr const char* kStalledPath = "/v1/auth/capabilities";

TEST(NetworkThread, StalledRequestsQueueNothingAndShutdownEndsThem) {
  StandinProcess server;
  // Far longer than the test may run: an answer of these requests before
  // shutdown, or a shutdown that waited for them, cannot pass.
  server.fault({{"path", kStalledPath}, {"delayMs", 600'000}, {"times", 0}});

  AuthState auth;
  auth.server = server.settings();
  local::DesktopLocalState local;
  feedback::FeedbackUploadState uploads;
  BodyRegistry bodies;
  register_all_bodies(bodies);
  PoolDispatcher dispatcher;
  CommandRouter router(bodies, AppStates{auth, local, uploads}, nullptr, dispatcher);
  Answers answers;

  auto send = [&](const std::string& name, const std::string& label) {
    router.dispatch(CommandMessage{name, Payload{false, json::object(), std::nullopt},
                                   answers.reply_for(label), nullptr});
  };
  for (std::size_t i = 0; i < kStalled; ++i) send("desktop_auth_capabilities", "stalled");
  // All 32 are with the server, each holding a connection.
  server.await_requests(kStalledPath, kStalled);

  // A local command, a task command that needs no network and a request to
  // a route that answers: each answers while the 32 are still held.
  send("runtime_info", "local");
  send("sign_in_with_apple", "task");
  send("check_api_health", "healthy");
  // A task command's payload is read on the pool; a bad one is still refused.
  router.dispatch(CommandMessage{"desktop_auth_capabilities",
                                 Payload{false, json(), std::string("{\"a\":1,\"a\":2}")},
                                 answers.reply_for("bad payload"), nullptr});
  answers.wait_for("local");
  answers.wait_for("task");
  answers.wait_for("healthy");
  answers.wait_for("bad payload");
  EXPECT_EQ(answers.count("stalled"), 0u);

  ASSERT_TRUE(answers.of("local")[0].ok());
  EXPECT_EQ(answers.of("task")[0].error(), "Apple 登录计划作为次入口，当前构建尚未启用");
  const auto healthy = answers.of("healthy")[0];
  ASSERT_TRUE(healthy.ok()) << healthy.error();
  EXPECT_EQ((*healthy)["reachable"], true);
  EXPECT_TRUE((*healthy)["statusCode"].is_number());
  EXPECT_NE(answers.of("bad payload")[0].error().find("invalid args for command `desktop_auth_capabilities`"),
            std::string::npos);
  EXPECT_EQ(Network::shared().pending(), kStalled);

  // Closing: the held requests end now, each with one error answer nobody
  // would read, and nothing waits for the server's ten minutes.
  router.shutdown();
  answers.wait_for("stalled", kStalled);
  dispatcher.join();
  EXPECT_EQ(answers.count("stalled"), kStalled);
  for (const auto& answer : answers.of("stalled")) {
    EXPECT_EQ(answer.ok() ? std::string("an answer") : answer.error(), "无法连接登录服务，请检查网络后重试");
  }
  EXPECT_EQ(Network::shared().pending(), 0u);
  server.kill_now();
}

// The network thread starts again for requests after a shutdown.
TEST(NetworkThread, SendsAgainAfterAShutdown) {
  StandinProcess server;
  cancel_all_requests();
  AuthState auth;
  auth.server = server.settings();
  ServerCommand command;
  command.method = "GET";
  command.path = "auth/capabilities";
  command.label = "登录能力检查";
  command.network_code = "NETWORK";
  auto envelope = kestrane::testing::run_to_end(call_envelope(auth, nullptr, std::move(command)));
  ASSERT_TRUE(envelope.ok()) << envelope.error();
  EXPECT_EQ(envelope->error, 0);
}

}  // namespace
}  // namespace kestrane::api
