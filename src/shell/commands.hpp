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
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/async.hpp"
#include "shell/answer.hpp"
#include "shell/result.hpp"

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

// The full table, in the order the front end's table lists it.
const std::vector<CommandSpec>& command_table();
const CommandSpec* find_command(std::string_view name);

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
using AsyncBody = std::function<api::Async<CommandAnswer>(CommandContext, CommandArgs)>;

struct CommandBody {
  SyncBody sync;
  AsyncBody async;
};

// Record argument kinds name their fields in declaration order, so a record
// may arrive as an array of field values. Each subsystem registers the field
// lists of its records; a record type with no registered list accepts objects
// only.
void register_record_fields(std::string_view record_type, std::vector<std::string> fields);
const std::vector<std::string>* record_fields(std::string_view record_type);

// Reads one field of a record: a missing required field is an error naming it.
// Records arrive as JSON objects whose keys the page could not repeat.
Result<json> record_field(const json& record, std::string_view field, bool required);

}  // namespace kestrane
