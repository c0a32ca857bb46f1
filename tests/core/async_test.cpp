// Bodies run side by side with first_failure_of(): the caller continues once,
// after the last of them with their values in the order given, or at the
// first failure with that failure alone, the others left to end on their own.
#include <atomic>
#include <coroutine>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/async.hpp"

namespace kestrane {
namespace {

// A suspension the test ends by hand, on the thread it chooses.
struct Gate {
  std::coroutine_handle<> waiting;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) noexcept { waiting = h; }
  void await_resume() const noexcept {}
};

std::atomic<int> g_finished{0};

// A negative value is a failure.
Async<int> after(Gate& gate, int value) {
  co_await gate;
  g_finished.fetch_add(1);
  co_return value;
}

Async<int> at_once(int value) {
  co_return value;
}

Async<int> throwing() {
  throw std::runtime_error("body failed");
  co_return 0;
}

Async<SideBySide<int>> gather(std::vector<Async<int>> bodies) {
  co_return co_await first_failure_of(std::move(bodies), [](int value) { return value < 0; });
}

using Outcome = std::optional<SideBySide<int>>;

struct Started {
  int calls = 0;
  Outcome outcome;
};

void start(std::vector<Async<int>> bodies, Started& run) {
  gather(std::move(bodies)).start([&run](Outcome o) {
    ++run.calls;
    run.outcome = std::move(o);
  });
}

TEST(FirstFailureOf, BodiesThatFinishAtOnceAndNoBodies) {
  Started run;
  std::vector<Async<int>> bodies;
  bodies.push_back(at_once(7));
  bodies.push_back(at_once(9));
  start(std::move(bodies), run);
  ASSERT_EQ(run.calls, 1);
  EXPECT_FALSE(run.outcome->failure);
  EXPECT_EQ(run.outcome->values, (std::vector<int>{7, 9}));

  Started none;
  start({}, none);
  ASSERT_EQ(none.calls, 1);
  EXPECT_FALSE(none.outcome->failure);
  EXPECT_TRUE(none.outcome->values.empty());
}

TEST(FirstFailureOf, WithoutAFailureContinuesAfterTheLastInTheGivenOrder) {
  Gate gates[3];
  Started run;
  std::vector<Async<int>> bodies;
  for (int i = 0; i < 3; ++i) bodies.push_back(after(gates[i], 10 + i));
  bodies.push_back(at_once(13));
  start(std::move(bodies), run);
  EXPECT_EQ(run.calls, 0);
  gates[2].waiting.resume();
  gates[0].waiting.resume();
  EXPECT_EQ(run.calls, 0) << "continued before the last body finished";
  gates[1].waiting.resume();
  ASSERT_EQ(run.calls, 1);
  EXPECT_FALSE(run.outcome->failure);
  EXPECT_EQ(run.outcome->values, (std::vector<int>{10, 11, 12, 13}));
}

TEST(FirstFailureOf, TheFirstFailureContinuesAtOnceAndLaterOutcomesAreDropped) {
  g_finished = 0;
  Gate gates[3];
  Started run;
  std::vector<Async<int>> bodies;
  bodies.push_back(after(gates[0], 1));
  bodies.push_back(after(gates[1], -2));
  bodies.push_back(after(gates[2], -3));
  start(std::move(bodies), run);
  gates[1].waiting.resume();
  ASSERT_EQ(run.calls, 1) << "waited for the others after a failure";
  ASSERT_TRUE(run.outcome->failure);
  EXPECT_EQ(**run.outcome->failure, -2);
  EXPECT_TRUE(run.outcome->values.empty());
  // The abandoned bodies end on their own; neither a later failure nor a
  // value reaches the caller again.
  gates[2].waiting.resume();
  gates[0].waiting.resume();
  EXPECT_EQ(run.calls, 1);
  EXPECT_EQ(g_finished.load(), 3);
}

TEST(FirstFailureOf, AnExceptionIsAFailureAndAFailureAtTheStartLeavesTheRestUnstarted) {
  Gate gate;
  Started run;
  std::vector<Async<int>> bodies;
  bodies.push_back(at_once(5));
  bodies.push_back(throwing());
  bodies.push_back(after(gate, 6));
  start(std::move(bodies), run);
  ASSERT_EQ(run.calls, 1);
  ASSERT_TRUE(run.outcome->failure);
  EXPECT_FALSE(*run.outcome->failure) << "an exception is told as nothing";
  EXPECT_FALSE(gate.waiting) << "a body after the failure was started";
}

TEST(FirstFailureOf, BodiesFinishingOnOtherThreadsAtOnce) {
  for (int round = 0; round < 50; ++round) {
    const bool with_failure = round % 2 == 1;
    Gate gates[4];
    std::atomic<int> calls{0};
    Outcome outcome;
    std::vector<Async<int>> bodies;
    for (int i = 0; i < 4; ++i) bodies.push_back(after(gates[i], with_failure && i == 2 ? -1 : i));
    gather(std::move(bodies)).start([&](Outcome o) {
      outcome = std::move(o);
      ++calls;
    });
    std::vector<std::thread> threads;
    for (auto& gate : gates) threads.emplace_back([&gate] { gate.waiting.resume(); });
    for (auto& t : threads) t.join();
    ASSERT_EQ(calls.load(), 1);
    if (with_failure) {
      ASSERT_TRUE(outcome->failure);
      EXPECT_EQ(**outcome->failure, -1);
    } else {
      EXPECT_FALSE(outcome->failure);
      EXPECT_EQ(outcome->values, (std::vector<int>{0, 1, 2, 3}));
    }
  }
}

}  // namespace
}  // namespace kestrane
