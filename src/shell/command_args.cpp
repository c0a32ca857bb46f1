// What the command protocol needs besides the table itself, which is
// generated from tools/commands/commands.mjs at build time: the look-up by
// name, the record field registry and the argument accessors.
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "shell/commands.hpp"

namespace kestrane {

const CommandSpec* find_command(std::string_view name) {
  static const std::unordered_map<std::string_view, const CommandSpec*> index = [] {
    std::unordered_map<std::string_view, const CommandSpec*> m;
    for (const auto& entry : command_table()) m.emplace(entry.name, &entry);
    return m;
  }();
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

namespace {
std::mutex& record_mutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<std::string, std::vector<std::string>>& record_registry() {
  static std::unordered_map<std::string, std::vector<std::string>> r;
  return r;
}
}  // namespace

void register_record_fields(std::string_view record_type, std::vector<std::string> fields) {
  std::lock_guard lock(record_mutex());
  record_registry()[std::string(record_type)] = std::move(fields);
}

const std::vector<std::string>* record_fields(std::string_view record_type) {
  std::lock_guard lock(record_mutex());
  auto& r = record_registry();
  auto it = r.find(std::string(record_type));
  return it == r.end() ? nullptr : &it->second;
}

std::string dump_json(const AnswerJson& value) {
  return value.dump(-1, ' ', false, AnswerJson::error_handler_t::replace);
}

Result<json> record_field(const json& record, std::string_view field, bool required) {
  auto it = record.find(std::string(field));
  if (it == record.end() || it->is_null()) {
    if (required) return err("missing field `" + std::string(field) + "`");
    return json(nullptr);
  }
  return *it;
}

const std::optional<json>& CommandArgs::get(std::string_view key) const {
  static const std::optional<json> none;
  for (const auto& [k, v] : values_)
    if (k == key) return v;
  return none;
}

std::optional<std::string> CommandArgs::opt_str(std::string_view key) const {
  const auto& v = get(key);
  if (!v) return std::nullopt;
  return v->get<std::string>();
}
std::optional<std::int64_t> CommandArgs::opt_i64(std::string_view key) const {
  const auto& v = get(key);
  if (!v) return std::nullopt;
  return v->get<std::int64_t>();
}
std::optional<std::uint64_t> CommandArgs::opt_u64(std::string_view key) const {
  const auto& v = get(key);
  if (!v) return std::nullopt;
  return v->get<std::uint64_t>();
}
std::optional<double> CommandArgs::opt_number(std::string_view key) const {
  const auto& v = get(key);
  if (!v) return std::nullopt;
  return v->get<double>();
}
std::vector<std::int64_t> CommandArgs::i64_list(std::string_view key) const {
  return get(key)->get<std::vector<std::int64_t>>();
}

}  // namespace kestrane
