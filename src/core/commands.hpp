// The command protocol between the front end and the shell: the table of
// every command, how its arguments are taken from the message, and the shape
// of a command body.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/answer.hpp"
#include "core/async.hpp"
#include "core/result.hpp"

namespace kestrane {
namespace api {
struct AuthState;
}
namespace local {
struct DesktopLocalState;
}
namespace feedback {
struct FeedbackUploadState;
}
namespace platform {
struct Services;
class WebWindow;
}  // namespace platform

using nlohmann::json;

enum class RunMode { local, task };

enum class ArgKind {
  string,
  opt_string,
  int64,
  opt_int64,
  uint64,
  opt_uint32,
  uint16,
  uint8,
  opt_uint8,
  opt_int8,
  boolean,
  opt_number,
  int64_list,
  orientation,
  record,
};

struct ArgSpec {
  std::string_view key;
  ArgKind kind;
  std::string_view record_type = {};  // for ArgKind::record: the record's type name
};

enum StateNeeds : unsigned { kNoState = 0, kAuthState = 1, kLocalState = 2, kUploads = 4 };

struct CommandSpec {
  std::string_view name;
  RunMode mode;
  std::vector<ArgSpec> args;
  unsigned states = kNoState;
};

// Extracted arguments: each key maps to its converted value, or to nothing for
// an absent optional. Values were checked by the router against their kinds,
// so the accessors below do not fail for keys the command declares.
class CommandArgs {
 public:
  void set(std::string_view key, std::optional<json> value) {
    values_.emplace_back(std::string(key), std::move(value));
  }

  const std::optional<json>& get(std::string_view key) const;
  bool has(std::string_view key) const { return get(key).has_value(); }

  std::string str(std::string_view key) const { return get(key)->get<std::string>(); }
  std::optional<std::string> opt_str(std::string_view key) const;
  std::int64_t i64(std::string_view key) const { return get(key)->get<std::int64_t>(); }
  std::optional<std::int64_t> opt_i64(std::string_view key) const;
  std::uint64_t u64(std::string_view key) const { return get(key)->get<std::uint64_t>(); }
  std::optional<std::uint64_t> opt_u64(std::string_view key) const;
  bool boolean(std::string_view key) const { return get(key)->get<bool>(); }
  std::optional<double> opt_number(std::string_view key) const;
  std::vector<std::int64_t> i64_list(std::string_view key) const;
  // A record argument, always as a JSON object (arrays were turned into an
  // object by field order when the record's fields are registered).
  const json& record(std::string_view key) const { return *get(key); }

 private:
  std::vector<std::pair<std::string, std::optional<json>>> values_;
};

// What a body may reach besides its arguments. The state references are the
// process-wide objects; `services` is the application handle (null for the
// few commands that do not receive it); `window` is the calling window.
struct CommandContext {
  api::AuthState& auth;
  local::DesktopLocalState& local;
  feedback::FeedbackUploadState& uploads;
  platform::Services* services = nullptr;
  platform::WebWindow* window = nullptr;
};

// A body answers at once, or (a server command) awaits the network and
// answers later: such a body takes its context and arguments by value, since
// it outlives the call that started it.
using SyncBody = std::function<CommandAnswer(CommandContext&, const CommandArgs&)>;
using AsyncBody = std::function<Async<CommandAnswer>(CommandContext, CommandArgs)>;

struct CommandBody {
  SyncBody sync;
  AsyncBody async;
};

// Reads one field of a record: a missing required field is an error naming it.
// Records arrive as JSON objects whose keys the page could not repeat.
Result<json> record_field(const json& record, std::string_view field, bool required);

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

  // Record argument kinds name their fields in declaration order, so a
  // record may arrive as an array of field values. Each subsystem registers
  // the field lists of its records beside its bodies; a record type with no
  // registered list accepts objects only.
  void add_record_fields(std::string_view record_type, std::vector<std::string> fields);
  const std::vector<std::string>* record_fields(std::string_view record_type) const;

 private:
  std::unordered_map<std::string, CommandBody> bodies_;
  std::unordered_map<std::string, std::vector<std::string>> record_fields_;
};

// What the window hands each command message to. The router is the one
// implementation; the window does not need to know more of it.
class CommandHandler {
 public:
  virtual ~CommandHandler() = default;
  // Answers the message exactly once, through its reply.
  virtual void dispatch(CommandMessage message) = 0;
};

struct AppStates {
  api::AuthState& auth;
  local::DesktopLocalState& local;
  feedback::FeedbackUploadState& uploads;
};

// "Command {name} not found", the name cut by error_excerpt.
std::string not_found_text(std::string_view name);

// Extracts one argument; answers the value (nothing for an absent optional)
// or the complete rejection text.
Result<std::optional<json>> extract_argument(std::string_view command, const ArgSpec& arg,
                                             const Payload& payload);

// Extracts every argument of `entry` in order, stopping at the first refusal.
Result<CommandArgs> extract_arguments(const CommandSpec& entry, const Payload& payload);

}  // namespace kestrane
