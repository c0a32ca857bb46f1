#include "shell/router.hpp"

#include <cstdint>
#include <limits>

#include "shell/json_strict.hpp"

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
  if constexpr (std::is_signed_v<Int>) return json(static_cast<std::int64_t>(v.get<std::int64_t>()));
  else return json(static_cast<std::uint64_t>(v.get<std::uint64_t>()));
}

Result<json> convert_record(const json& v, const ArgSpec& arg) {
  const auto* fields = record_fields(arg.record_type);
  if (v.is_object()) {
    if (fields) {
      for (const auto& f : *fields) {
        const bool optional = !f.empty() && f.back() == '?';
        const std::string name = optional ? f.substr(0, f.size() - 1) : f;
        if (!optional && !v.contains(name)) return err("missing field `" + name + "`");
      }
    }
    return v;
  }
  if (v.is_array()) {
    if (!fields) return err(invalid_type_text(v, "struct " + std::string(arg.record_type)));
    std::size_t required = 0;
    for (const auto& f : *fields)
      if (f.empty() || f.back() != '?') ++required;
    if (v.size() > fields->size() || v.size() < required) {
      return err("invalid length " + std::to_string(v.size()) + ", expected struct " +
                 std::string(arg.record_type) + " with " + std::to_string(fields->size()) + " elements");
    }
    json out = json::object();
    for (std::size_t i = 0; i < v.size(); ++i) {
      std::string name = (*fields)[i];
      if (!name.empty() && name.back() == '?') name.pop_back();
      out[name] = v[i];
    }
    return out;
  }
  return err(invalid_type_text(v, "struct " + std::string(arg.record_type)));
}

Result<json> convert(const json& v, const ArgSpec& arg) {
  switch (arg.kind) {
    case ArgKind::string:
    case ArgKind::opt_string:
      if (!v.is_string()) return err(invalid_type_text(v, "a string"));
      return v;
    case ArgKind::int64:
    case ArgKind::opt_int64: return integer_in_range<std::int64_t>(v, "i64");
    case ArgKind::uint64: return integer_in_range<std::uint64_t>(v, "u64");
    case ArgKind::opt_uint32: return integer_in_range<std::uint32_t>(v, "u32");
    case ArgKind::uint16: return integer_in_range<std::uint16_t>(v, "u16");
    case ArgKind::uint8:
    case ArgKind::opt_uint8: return integer_in_range<std::uint8_t>(v, "u8");
    case ArgKind::opt_int8: return integer_in_range<std::int8_t>(v, "i8");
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
        return err("unknown variant " + dump_json(v) + ", expected `landscape` or `portrait`");
      return v;
    case ArgKind::record: return convert_record(v, arg);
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
    case ArgKind::opt_number: return true;
    default: return false;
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
  text += name;
  text += " not found";
  return text;
}

Result<std::optional<json>> extract_argument(std::string_view command, const ArgSpec& arg, const Payload& payload) {
  if (payload.bytes) {
    return err(refusal(command, arg.key,
                       "command " + std::string(command) + " expected a value for key " + std::string(arg.key) +
                           " but the IPC call used a bytes payload"));
  }
  const json* found = nullptr;
  if (payload.value.is_object()) {
    auto it = payload.value.find(std::string(arg.key));
    if (it != payload.value.end()) found = &*it;
  }
  const bool optional = is_optional(arg.kind);
  if (!found) {
    if (optional) return std::optional<json>{};
    return err(refusal(command, arg.key,
                       "command " + std::string(command) + " missing required key " + std::string(arg.key)));
  }
  if (found->is_null() && optional) return std::optional<json>{};
  auto converted = convert(*found, arg);
  if (!converted) return err(refusal(command, arg.key, converted.error()));
  return std::optional<json>(std::move(*converted));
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

void BodyRegistry::add(std::string_view name, CommandBody body) { bodies_[std::string(name)] = std::move(body); }

const CommandBody* BodyRegistry::find(std::string_view name) const {
  auto it = bodies_.find(std::string(name));
  return it == bodies_.end() ? nullptr : &it->second;
}

CommandAnswer CommandRouter::run_body(const CommandSpec& entry, const CommandBody& body, const Payload& payload,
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

bool CommandRouter::invoke_handler(CommandMessage message) {
  const CommandSpec* entry = find_command(message.name);
  const CommandBody* body = entry ? bodies_.find(entry->name) : nullptr;
  if (!entry || !body) return false;
  if (entry->mode == RunMode::local) {
    auto answer = run_body(*entry, *body, message.payload, message.window);
    message.reply(answer);
    return true;
  }
  auto shared = std::make_shared<CommandMessage>(std::move(message));
  dispatcher_.spawn([this, entry, body, shared] {
    auto answer = std::make_shared<CommandAnswer>(run_body(*entry, *body, shared->payload, shared->window));
    dispatcher_.post_main([shared, answer] { shared->reply(*answer); });
  });
  return true;
}

void CommandRouter::dispatch(CommandMessage message) {
  Reply reply = message.reply;
  std::string name = message.name;
  if (!invoke_handler(std::move(message))) reply(err(not_found_text(name)));
}

}  // namespace kestrane
