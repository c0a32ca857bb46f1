// A command body that waits for the server without holding a thread: a
// coroutine that suspends while its request is on the network thread and is
// resumed on the task pool once the answer is in.
//
// Async<T> starts suspended. Inside another Async it is awaited with
// co_await; at the top (the router) it is started with start(), whose
// callback receives the value, or nothing when an exception escaped.
#pragma once

#include <atomic>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestrane {

// Where a suspended body continues once its request is answered. The router
// sets it on the thread that runs a body (the task pool); without one, the
// body continues on the thread that delivers the answer.
using Resumer = std::function<void(std::function<void()>)>;

std::shared_ptr<const Resumer> current_resumer();

// Installs `resumer` for the running thread while in scope.
class ResumerScope {
 public:
  explicit ResumerScope(std::shared_ptr<const Resumer> resumer);
  ~ResumerScope();
  ResumerScope(const ResumerScope&) = delete;
  ResumerScope& operator=(const ResumerScope&) = delete;

 private:
  std::shared_ptr<const Resumer> previous_;
};

// Continues `handle` through `resumer` (when there is one), keeping the
// resumer installed for the rest of the body.
void resume_through(std::shared_ptr<const Resumer> resumer, std::coroutine_handle<> handle);

template <class T>
class [[nodiscard]] Async {
 public:
  struct promise_type {
    std::optional<T> value;
    std::exception_ptr exception;
    std::coroutine_handle<> continuation;
    std::function<void(std::optional<T>)> on_done;

    Async get_return_object() { return Async(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct Final {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        promise_type& p = h.promise();
        if (p.continuation) return p.continuation;
        // A started (top-level) body: hand over the outcome and free the frame.
        auto done = std::move(p.on_done);
        std::optional<T> outcome = p.exception ? std::nullopt : std::move(p.value);
        h.destroy();
        if (done) done(std::move(outcome));
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    template <class V>
    void return_value(V&& v) {
      value.emplace(std::forward<V>(v));
    }
    void unhandled_exception() { exception = std::current_exception(); }
  };

  using handle_type = std::coroutine_handle<promise_type>;

  Async(Async&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Async& operator=(Async&& other) noexcept {
    if (this != &other) {
      if (h_) h_.destroy();
      h_ = std::exchange(other.h_, {});
    }
    return *this;
  }
  Async(const Async&) = delete;
  Async& operator=(const Async&) = delete;
  ~Async() {
    if (h_) h_.destroy();
  }

  // Awaited by another body.
  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
    h_.promise().continuation = caller;
    return h_;
  }
  T await_resume() {
    if (h_.promise().exception) std::rethrow_exception(h_.promise().exception);
    return std::move(*h_.promise().value);
  }

  // Runs the body on this thread until its first suspension; `done` is
  // called exactly once, with the value or with nothing when an exception
  // escaped the body.
  void start(std::function<void(std::optional<T>)> done) && {
    handle_type h = std::exchange(h_, {});
    h.promise().on_done = std::move(done);
    h.resume();
  }

 private:
  explicit Async(handle_type h) : h_(h) {}
  handle_type h_;
};

// What the bodies run side by side by first_failure_of() came to: the first
// outcome that was a failure (holding nothing when an exception escaped its
// body), or, when none failed, every value in the order given.
template <class T>
struct SideBySide {
  std::optional<std::optional<T>> failure;
  std::vector<T> values;
};

// Runs every body at once (each until its first suspension on this thread,
// then on its own) and continues exactly once: as soon as one body comes to a
// failure (`failed(value)` holds, or an exception escaped it), or else when
// the last one has finished. A failure does not wait for the others: they
// are abandoned, finish on their own and their outcomes are dropped, so a
// body run here must own what it uses or use only what outlives every task
// (the process-wide states, which the program keeps until its tasks have
// ended). A failure while the bodies are being started leaves the rest
// unstarted.
template <class T, class Failed>
class FirstFailureOf {
 public:
  FirstFailureOf(std::vector<Async<T>> bodies, Failed failed)
      : bodies_(std::move(bodies)), failed_(std::move(failed)) {}

  bool await_ready() const noexcept { return bodies_.empty(); }

  bool await_suspend(std::coroutine_handle<> caller) {
    auto state = std::make_shared<State>();
    state->values.resize(bodies_.size());
    state->remaining.store(bodies_.size());
    state->caller = caller;
    state->resumer = current_resumer();
    state_ = state;
    for (std::size_t i = 0; i < bodies_.size() && !state->settled.load(); ++i) {
      std::move(bodies_[i]).start([state, i, failed = failed_](std::optional<T> value) {
        if (!value || failed(*value)) {
          // Only the first failure settles; a later one is dropped.
          if (state->settled.exchange(true)) return;
          state->failure.emplace(std::move(value));
          state->pass_gate();
          return;
        }
        if (state->settled.load()) return;  // abandoned: dropped
        state->values[i] = std::move(value);
        if (state->remaining.fetch_sub(1, std::memory_order_acq_rel) == 1 && !state->settled.exchange(true))
          state->pass_gate();
      });
    }
    bodies_.clear();
    // Nothing of this awaiter may be touched once the gate is passed: the
    // caller may already be running on another thread.
    return !state->arrive();
  }

  SideBySide<T> await_resume() {
    SideBySide<T> out;
    if (!state_) return out;
    if (state_->failure) {
      out.failure = std::move(state_->failure);
      return out;
    }
    for (auto& value : state_->values) out.values.push_back(std::move(*value));
    return out;
  }

 private:
  struct State {
    std::vector<std::optional<T>> values;
    std::optional<std::optional<T>> failure;
    std::atomic<std::size_t> remaining{0};
    std::atomic<bool> settled{false};
    // Two arrivals continue the caller: the starting of the bodies and the
    // settling outcome. Whichever comes second continues it, so an outcome
    // that settles while the bodies are still being started cannot resume
    // the caller under the feet of await_suspend.
    std::atomic<int> gate{2};
    std::coroutine_handle<> caller;
    std::shared_ptr<const Resumer> resumer;

    bool arrive() { return gate.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    void pass_gate() {
      if (arrive()) resume_through(resumer, caller);
    }
  };
  std::vector<Async<T>> bodies_;
  Failed failed_;
  std::shared_ptr<State> state_;
};

template <class T, class Failed>
FirstFailureOf<T, Failed> first_failure_of(std::vector<Async<T>> bodies, Failed failed) {
  return FirstFailureOf<T, Failed>(std::move(bodies), std::move(failed));
}

// An Async that has its value already (a refusal before any request).
template <class T>
Async<T> ready(T value) {
  co_return value;
}

}  // namespace kestrane
