// The command protocol's registry of bodies and the argument accessors.
#include <algorithm>

#include "core/commands.hpp"
#include "core/json_strict.hpp"
#include "core/text.hpp"

namespace kestrane {

void BodyRegistry::add(std::string_view name, SyncBody body) {
  bodies_[std::string(name)] = CommandBody{std::move(body), {}};
}

void BodyRegistry::add_async(std::string_view name, AsyncBody body) {
  bodies_[std::string(name)] = CommandBody{{}, std::move(body)};
}

void BodyRegistry::add(std::string_view name, CommandBody body) {
  bodies_[std::string(name)] = std::move(body);
}

const CommandBody* BodyRegistry::find(std::string_view name) const {
  auto it = bodies_.find(std::string(name));
  return it == bodies_.end() ? nullptr : &it->second;
}

std::string dump_json(const AnswerJson& value) {
  return value.dump(-1, ' ', false, AnswerJson::error_handler_t::replace);
}

const std::optional<json>& CommandArgs::get(std::string_view key) const {
  static const std::optional<json> none;
  for (const auto& [k, v] : values_)
    if (k == key) return v.value;
  return none;
}

json CommandArgs::as_json(std::string_view key) const {
  for (const auto& [k, v] : values_) {
    if (k != key) continue;
    if (v.record_type) return json(v.record_type->write(v.record));
    return v.value ? *v.value : json(nullptr);
  }
  return json(nullptr);
}

ArgValue& CommandArgs::find(std::string_view key) {
  for (auto& [k, v] : values_)
    if (k == key) return v;
  // The generated readers ask only for the keys their command declares.
  static thread_local ArgValue none;
  none = ArgValue{};
  return none;
}

// Defined here, beside its declaration, rather than with the router: the GTK
// back end reads a message's arguments with it too, and links the core, not
// the shell.
Result<Unit> read_payload_text(std::string_view command, Payload& payload) {
  if (!payload.text) return Unit{};
  if (payload.text->size() > kMaxPayloadBytes) {
    const std::size_t size = payload.text->size();
    payload.text.reset();
    return err("invalid args for command `" + error_excerpt(command) + "`: " + std::to_string(size) +
               " bytes, more than one message carries (" + std::to_string(kMaxPayloadBytes) + ")");
  }
  auto parsed = parse_strict(*payload.text);
  payload.text.reset();
  if (!parsed) return err("invalid args for command `" + error_excerpt(command) + "`: " + parsed.error());
  payload.value = std::move(*parsed);
  return Unit{};
}

}  // namespace kestrane
