#include "shell/router.hpp"

#include <cstdint>
#include <limits>

#include "api/road.hpp"
#include "core/json_strict.hpp"
#include "core/text.hpp"

namespace kestrane {
namespace {

template <class Int>
Result<json> integer_in_range(const json& v, std::string_view expected) {
  if (!v.is_number_integer()) return err(invalid_type_text(v, expected));
  bool fits;
  if (v.is_number_unsigned()) {
    fits = v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max());
  } else {
    const auto n = v.get<std::int64_t>();
    if constexpr (std::is_signed_v<Int>) {
      fits = n >= static_cast<std::int64_t>(std::numeric_limits<Int>::min()) &&
             n <= static_cast<std::int64_t>(std::numeric_limits<Int>::max());
    } else {
      fits = n >= 0 && static_cast<std::uint64_t>(n) <= std::numeric_limits<Int>::max();
    }
  }
  if (!fits) {
    const std::string found = v.is_number_unsigned() ? std::to_string(v.get<std::uint64_t>())
                                                     : std::to_string(v.get<std::int64_t>());
    return err("invalid value: integer `" + found + "`, expected " + std::string(expected));
  }
  if constexpr (std::is_signed_v<Int>)
    return json(static_cast<std::int64_t>(v.get<std::int64_t>()));
  else
    return json(static_cast<std::uint64_t>(v.get<std::uint64_t>()));
}

Result<json> convert(const json& v, const ArgSpec& arg) {
  switch (arg.kind) {
    case ArgKind::string:
    case ArgKind::opt_string:
      if (!v.is_string()) return err(invalid_type_text(v, "a string"));
      return v;
    case ArgKind::int64:
    case ArgKind::opt_int64:
      return integer_in_range<std::int64_t>(v, "i64");
    case ArgKind::uint64:
      return integer_in_range<std::uint64_t>(v, "u64");
    case ArgKind::opt_uint32:
      return integer_in_range<std::uint32_t>(v, "u32");
    case ArgKind::uint16:
      return integer_in_range<std::uint16_t>(v, "u16");
    case ArgKind::uint8:
    case ArgKind::opt_uint8:
      return integer_in_range<std::uint8_t>(v, "u8");
    case ArgKind::opt_int8:
      return integer_in_range<std::int8_t>(v, "i8");
    case ArgKind::boolean:
      if (!v.is_boolean()) return err(invalid_type_text(v, "a boolean"));
      return v;
    case ArgKind::opt_number:
      if (!v.is_number()) return err(invalid_type_text(v, "f64"));
      return json(v.get<double>());
    case ArgKind::int64_list: {
      if (!v.is_array()) return err(invalid_type_text(v, "a sequence"));
      json out = json::array();
      for (const auto& e : v) {
        auto c = integer_in_range<std::int64_t>(e, "i64");
        if (!c) return c;
        out.push_back(*c);
      }
      return out;
    }
    case ArgKind::orientation:
      if (!v.is_string()) return err(invalid_type_text(v, "one of `landscape`, `portrait`"));
      if (v != "landscape" && v != "portrait")
        return err("unknown variant " + dump_json(json(error_excerpt(v.get_ref<const std::string&>()))) +
                   ", expected `landscape` or `portrait`");
      return v;
    case ArgKind::record:
      break;  // read by its record type
  }
  return err("unsupported argument kind");
}

bool is_optional(ArgKind kind) {
  switch (kind) {
    case ArgKind::opt_string:
    case ArgKind::opt_int64:
    case ArgKind::opt_uint32:
    case ArgKind::opt_uint8:
    case ArgKind::opt_int8:
    case ArgKind::opt_number:
      return true;
    default:
      return false;
  }
}

std::string refusal(std::string_view command, std::string_view key, const std::string& reason) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += reason;
  return text;
}

}  // namespace

std::string not_found_text(std::string_view name) {
  std::string text = "Command ";
  text += error_excerpt(name);
  text += " not found";
  return text;
}

Result<ArgValue> extract_argument(std::string_view command, const ArgSpec& arg, const Payload& payload) {
  if (payload.bytes) {
    return err(refusal(command, arg.key,
                       "command " + std::string(command) + " expected a value for key " +
                           std::string(arg.key) + " but the IPC call used a bytes payload"));
  }
  const json* found = nullptr;
  if (payload.value.is_object()) {
    auto it = payload.value.find(std::string(arg.key));
    if (it != payload.value.end()) found = &*it;
  }
  const bool optional = is_optional(arg.kind);
  if (!found) {
    if (optional) return ArgValue{};
    return err(refusal(command, arg.key,
                       "command " + std::string(command) + " missing required key " + std::string(arg.key)));
  }
  if (found->is_null() && optional) return ArgValue{};
  if (arg.kind == ArgKind::record) {
    if (!arg.record) return err(refusal(command, arg.key, "unsupported argument kind"));
    auto record = arg.record->read(*found);
    if (!record) return err(refusal(command, arg.key, record.error()));
    return ArgValue{std::nullopt, std::move(*record), arg.record};
  }
  auto converted = convert(*found, arg);
  if (!converted) return err(refusal(command, arg.key, converted.error()));
  return ArgValue{std::move(*converted), {}, nullptr};
}

Result<CommandArgs> extract_arguments(const CommandSpec& entry, const Payload& payload) {
  CommandArgs args;
  for (const auto& arg : entry.args) {
    auto value = extract_argument(entry.name, arg, payload);
    if (!value) return err(value.error());
    args.set(arg.key, std::move(*value));
  }
  return args;
}

CommandAnswer CommandRouter::run_body(const CommandSpec& entry, const SyncBody& body, const Payload& payload,
                                      platform::WebWindow* window) {
  auto args = extract_arguments(entry, payload);
  if (!args) return err(args.error());
  CommandContext ctx{states_.auth, states_.local, states_.uploads, services_, window};
  try {
    return body(ctx, *args);
  } catch (const std::exception&) {
    // A body that escapes with an exception still answers, with a code rather
    // than the exception's text (which may carry details not meant for the page).
    return err("INTERNAL_ERROR");
  } catch (...) {
    return err("INTERNAL_ERROR");
  }
}

// Runs on the pool. A server body suspends while its request is out and
// continues on the pool again; whichever way it ends, its one answer goes to
// the main thread.
void CommandRouter::run_task(const CommandSpec& entry, const CommandBody& body,
                             std::shared_ptr<CommandMessage> message) {
  Dispatcher* dispatcher = &dispatcher_;
  std::shared_ptr<Closing> closing = closing_;
  // After stop() an answer goes nowhere: the page that asked is gone, and the
  // reply may hold what the window owned. Checked again on the main thread
  // for an answer posted just before.
  auto answer_on_main = [dispatcher, closing, message](CommandAnswer answer) {
    if (closing->answers.load()) return;
    auto shared = std::make_shared<CommandAnswer>(std::move(answer));
    dispatcher->post_main([closing, message, shared] {
      if (!closing->answers.load()) message->reply(*shared);
    });
  };
  if (auto read = read_payload_text(message->name, message->payload); !read) {
    answer_on_main(err(read.error()));
    return;
  }
  if (body.sync) {
    answer_on_main(run_body(entry, body.sync, message->payload, message->window));
    return;
  }
  auto args = extract_arguments(entry, message->payload);
  if (!args) {
    answer_on_main(err(args.error()));
    return;
  }
  CommandContext ctx{states_.auth, states_.local, states_.uploads, services_, message->window};
  // A request that a body started after stop() cancelled the others ends
  // once the pool is joined; its step is dropped rather than queued on a pool
  // that no longer runs anything.
  auto resumer = std::make_shared<const Resumer>([dispatcher, closing](std::function<void()> step) {
    if (!closing->pool.load()) dispatcher->spawn(std::move(step));
  });
  ResumerScope scope(resumer);
  try {
    body.async(ctx, std::move(*args)).start([answer_on_main](std::optional<CommandAnswer> answer) {
      answer_on_main(answer ? std::move(*answer) : CommandAnswer(err("INTERNAL_ERROR")));
    });
  } catch (...) {
    // The body could not even be created.
    answer_on_main(err("INTERNAL_ERROR"));
  }
}

// A local body with long arguments: they are read on the pool, then the body
// runs on the main thread as any local body does.
void CommandRouter::run_local_read_on_pool(const CommandSpec& entry, const CommandBody& body,
                                           std::shared_ptr<CommandMessage> message) {
  Dispatcher* dispatcher = &dispatcher_;
  std::shared_ptr<Closing> closing = closing_;
  if (closing->pool.load()) return;
  dispatcher->spawn([this, dispatcher, closing, &entry, &body, message] {
    auto read = std::make_shared<Result<Unit>>(read_payload_text(message->name, message->payload));
    dispatcher->post_main([this, closing, &entry, &body, message, read] {
      if (closing->answers.load()) return;
      if (!*read) {
        message->reply(err(read->error()));
        return;
      }
      message->reply(run_body(entry, body.sync, message->payload, message->window));
    });
  });
}

void CommandRouter::spawn_task(std::function<void()> start) {
  Dispatcher* dispatcher = &dispatcher_;
  std::shared_ptr<Closing> closing = closing_;
  if (closing->pool.load()) return;
  dispatcher->spawn([dispatcher, closing, start = std::move(start)] {
    auto resumer = std::make_shared<const Resumer>([dispatcher, closing](std::function<void()> step) {
      if (!closing->pool.load()) dispatcher->spawn(std::move(step));
    });
    ResumerScope scope(resumer);
    try {
      start();
    } catch (...) {
      // What it was to answer answers for itself when it is dropped.
    }
  });
}

bool CommandRouter::invoke_handler(CommandMessage message) {
  // The lookup compares whole names already; a NUL is refused outright so that
  // no later change to the lookup can make a prefix match.
  if (message.name.find('\0') != std::string::npos) return false;
  const CommandSpec* entry = find_command(message.name);
  const CommandBody* body = entry ? bodies_.find(entry->name) : nullptr;
  if (!entry || !body) {
    // Arguments the page could not even send as JSON are refused as such,
    // whatever the name.
    if (auto read = read_payload_text(message.name, message.payload); !read) {
      message.reply(err(read.error()));
      return true;
    }
    return false;
  }
  if (entry->mode == RunMode::local || (!body->async && !body->sync)) {
    if (body->sync && message.payload.text && message.payload.text->size() > kPayloadReadOnMainBytes) {
      run_local_read_on_pool(*entry, *body, std::make_shared<CommandMessage>(std::move(message)));
      return true;
    }
    if (auto read = read_payload_text(message.name, message.payload); !read) {
      message.reply(err(read.error()));
      return true;
    }
    if (!body->sync) {
      message.reply(err("INTERNAL_ERROR"));
      return true;
    }
    auto answer = run_body(*entry, body->sync, message.payload, message.window);
    message.reply(answer);
    return true;
  }
  auto shared = std::make_shared<CommandMessage>(std::move(message));
  dispatcher_.spawn([this, entry, body, shared] { run_task(*entry, *body, shared); });
  return true;
}

void CommandRouter::dispatch(CommandMessage message) {
  Reply reply = message.reply;
  std::string name = message.name;
  if (!invoke_handler(std::move(message))) reply(err(not_found_text(name)));
}

void CommandRouter::shutdown() {
  api::cancel_all_requests();
}

void CommandRouter::stop() {
  closing_->answers.store(true);
  // Every request ends now, so every task still waiting on one resumes on the
  // pool with an error and runs to its end; the join waits for that.
  shutdown();
  dispatcher_.join();
  closing_->pool.store(true);
  // A body that started another request while the first ones were being
  // cancelled restarted the network thread: end that too, so no network
  // callback outlives this call.
  shutdown();
}

}  // namespace kestrane
