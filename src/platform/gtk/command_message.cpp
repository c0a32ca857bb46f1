#include "platform/gtk/command_message.hpp"

#include <utility>

#include "core/json_strict.hpp"
#include "core/text.hpp"
#include "platform/gtk/handles.hpp"

namespace kestrane::platform::gtk {
namespace {

// The command's name as the page sent it, embedded NULs included (a C
// string would end at the first one and name another command). It is read
// through JSON, whose text keeps every UTF-16 unit: a direct conversion to
// UTF-8 stops at half a surrogate pair, which would name another command
// too. Such a name is refused with its escape shown.
Result<std::string> command_name(JSCValue* value) {
  GCharPtr text(jsc_value_to_json(value, 0));
  if (!text) return err(std::string("Command  not found"));
  auto parsed = parse_strict(text.get());
  if (parsed && parsed->is_string()) return parsed->get<std::string>();
  std::string_view quoted(text.get());
  if (quoted.size() >= 2) quoted = quoted.substr(1, quoted.size() - 2);
  return err("Command " + error_excerpt(quoted) + " not found");
}

// The page's arguments as JSON text it wrote itself; its length is checked
// by the router before anything reads it.
std::string string_bytes(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", data ? size : 0);
  g_bytes_unref(bytes);
  return text;
}

}  // namespace

Result<CommandMessage> read_command_message(JSCValue* value) {
  CommandMessage message;
  if (jsc_value_is_object(value)) {
    JSCValue* cmd = jsc_value_object_get_property(value, "cmd");
    if (jsc_value_is_string(cmd)) {
      auto name = command_name(cmd);
      if (!name) {
        g_object_unref(cmd);
        return err(name.error());
      }
      message.name = std::move(*name);
    }
    g_object_unref(cmd);
    JSCValue* written = jsc_value_object_get_property(value, "json");
    const bool as_text = jsc_value_is_string(written);
    if (as_text) message.payload.text = string_bytes(written);
    g_object_unref(written);
    JSCValue* payload = jsc_value_object_get_property(value, "payload");
    if (as_text) {
      // The page's own channel: the arguments came as text above.
    } else if (jsc_value_is_typed_array(payload) || jsc_value_is_array_buffer(payload)) {
      message.payload.bytes = true;
    } else if (jsc_value_is_undefined(payload) || jsc_value_is_null(payload)) {
      message.payload.value = json::object();
    } else {
      GCharPtr text(jsc_value_to_json(payload, 0));
      if (!text) {
        g_object_unref(payload);
        return err("invalid args for command `" + error_excerpt(message.name) + "`: not JSON");
      }
      // Read by the router: a task command's arguments on the pool, so a
      // large payload does not hold the main thread.
      message.payload.text = std::string(text.get());
    }
    g_object_unref(payload);
  }
  if (message.name.empty()) {
    if (auto read = read_payload_text(message.name, message.payload); !read) return err(read.error());
    return err(std::string("Command  not found"));
  }
  return message;
}

}  // namespace kestrane::platform::gtk
