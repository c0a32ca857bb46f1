// Routes each command message from the page to its body: exact-name lookup,
// arguments taken by key and checked against their kinds, local bodies run at
// once, task bodies on the pool. Every message is answered exactly once.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shell/commands.hpp"

namespace kestrane {

struct Payload {
  bool bytes = false;  // the page sent raw bytes instead of a JSON value
  json value;          // the argument record (an object, normally)
  // The record as JSON text, not yet read: a task command's is read on the
  // pool so a large payload does not hold the main thread. When set, it
  // replaces `value`.
  std::optional<std::string> text = std::nullopt;
};

// Reads `payload.text` into `payload.value` (strictly); the refusal names the
// command.
Result<Unit> read_payload_text(std::string_view command, Payload& payload);

using Reply = std::function<void(const CommandAnswer&)>;

struct CommandMessage {
  std::string name;
  Payload payload;
  Reply reply;
  platform::WebWindow* window = nullptr;
};

// Where task bodies run and how their answers get back to the thread that
// owns the web view. Tests use an inline implementation.
class Dispatcher {
 public:
  virtual ~Dispatcher() = default;
  virtual void spawn(std::function<void()> task) = 0;
  virtual void post_main(std::function<void()> fn) = 0;
  // Waits until every task spawned so far, and every task those spawn, has
  // run; a pool takes no more work after it. A dispatcher that runs each task
  // at once has nothing to wait for.
  virtual void join() {}
};

// The bodies that are built, by command name. A command of the table whose
// body is not registered is answered like an unknown name.
class BodyRegistry {
 public:
  void add(std::string_view name, SyncBody body);
  void add_async(std::string_view name, AsyncBody body);
  void add(std::string_view name, CommandBody body);
  const CommandBody* find(std::string_view name) const;
  std::size_t size() const { return bodies_.size(); }

 private:
  std::unordered_map<std::string, CommandBody> bodies_;
};

// Registers every body the program has (one call per subsystem).
void register_all_bodies(BodyRegistry& registry);

struct AppStates {
  api::AuthState& auth;
  local::DesktopLocalState& local;
  feedback::FeedbackUploadState& uploads;
};

// What an error text repeats of a text the page sent (a command name, say):
// at most kErrorExcerptCodePoints code points, then "…" when there was more,
// so that a huge name is not sent back whole. A NUL would end the C string the
// error travels as and hide the rest of the message, so it shows as U+FFFD.
// The cut never splits a UTF-8 sequence; bytes that are not UTF-8 count one
// each.
inline constexpr std::size_t kErrorExcerptCodePoints = 64;
std::string error_excerpt(std::string_view text, std::size_t max_code_points = kErrorExcerptCodePoints);

// "Command {name} not found", the name cut by error_excerpt.
std::string not_found_text(std::string_view name);

// Extracts one argument; answers the value (nothing for an absent optional)
// or the complete rejection text.
Result<std::optional<json>> extract_argument(std::string_view command, const ArgSpec& arg,
                                             const Payload& payload);

// Extracts every argument of `entry` in order, stopping at the first refusal.
Result<CommandArgs> extract_arguments(const CommandSpec& entry, const Payload& payload);

class CommandRouter {
 public:
  CommandRouter(const BodyRegistry& bodies, AppStates states, platform::Services* services,
                Dispatcher& dispatcher)
      : bodies_(bodies), states_(states), services_(services), dispatcher_(dispatcher) {}

  // True when the name is routed (the message is then answered by the router);
  // false when it is unknown, in which case the caller answers not_found_text.
  // A name matches only whole: one with a NUL in it matches nothing, even when
  // what precedes the NUL is a command's name.
  bool invoke_handler(CommandMessage message);

  // Routes and, for unknown names, answers the not-found text itself.
  void dispatch(CommandMessage message);

  // Ends every server request in flight and stops the network thread (the
  // window is closing). Their commands answer errors nobody reads.
  void shutdown();

  // The window is gone and everything the router was given is about to go:
  // from now on no answer reaches its reply (each reply is dropped unread),
  // the requests in flight are ended, and this returns once the dispatcher's
  // pool has run every task to its end and been joined. After it no task
  // touches the states, the services, the window or the router. Called once,
  // on the main thread, after the main loop.
  void stop();

 private:
  // Shared with the answers and resumers of tasks, which may outlive a call
  // into the router.
  struct Closing {
    std::atomic<bool> answers{false};  // answers are dropped, not delivered
    std::atomic<bool> pool{false};     // the pool is joined: steps are dropped
  };

  CommandAnswer run_body(const CommandSpec& entry, const SyncBody& body, const Payload& payload,
                         platform::WebWindow* window);
  void run_task(const CommandSpec& entry, const CommandBody& body, std::shared_ptr<CommandMessage> message);

  const BodyRegistry& bodies_;
  AppStates states_;
  platform::Services* services_;
  Dispatcher& dispatcher_;
  std::shared_ptr<Closing> closing_ = std::make_shared<Closing>();
};

}  // namespace kestrane
