// The command protocol's registry of bodies and record fields, and the
// argument accessors.
#include <algorithm>

#include "core/commands.hpp"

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

void BodyRegistry::add_record_fields(std::string_view record_type, std::vector<std::string> fields) {
  record_fields_[std::string(record_type)] = std::move(fields);
}

const std::vector<std::string>* BodyRegistry::record_fields(std::string_view record_type) const {
  auto it = record_fields_.find(std::string(record_type));
  return it == record_fields_.end() ? nullptr : &it->second;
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
