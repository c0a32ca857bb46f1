#include "lingji/lingji_family.hpp"

#include <algorithm>
#include <set>

#include "api/validators.hpp"
#include "api/web_url.hpp"
#include "core/text.hpp"

namespace kestrane::lingji {
namespace {

api::RecordAction action(const std::string& path, const std::string& label, const std::string& network,
                         const std::string& failed, std::string_view invalid, std::size_t limit) {
  return api::RecordAction{path, label, network, failed, invalid, limit, api::kRecordTimeout};
}

}  // namespace

api::RecordAction LingjiTool::list_action() const {
  return action(path, list_label, list_network, list_failed, list_invalid, api::kRecordReadLimit);
}
api::RecordAction LingjiTool::save_action() const {
  return action(path, save_label, save_network, save_failed, save_invalid, api::kRecordWriteLimit);
}
api::RecordAction LingjiTool::report_action() const {
  return action(path, report_label, report_network, report_failed, report_invalid, api::kRecordReadLimit);
}
api::RecordAction LingjiTool::generate_action() const {
  return action(path, generate_label, generate_network, generate_failed, {}, api::kRecordWriteLimit);
}
api::RecordAction LingjiTool::delete_action() const {
  return action(path, delete_label, delete_network, delete_failed, {}, api::kRecordWriteLimit);
}
ListQueryCodes LingjiTool::query_codes() const {
  return ListQueryCodes{invalid_cursor, invalid_status, invalid_filter_date, invalid_filter_range};
}

LingjiTool make_tool(std::string path, const std::string& word, ToolLabels labels) {
  LingjiTool t;
  t.path = std::move(path);
  t.invalid_record_id = "INVALID_" + word + "_RECORD_ID";
  t.invalid_record_ids = "INVALID_" + word + "_RECORD_IDS";
  t.invalid_cursor = "INVALID_" + word + "_CURSOR";
  t.invalid_status = "INVALID_" + word + "_STATUS";
  t.invalid_filter_date = "INVALID_" + word + "_FILTER_DATE";
  t.invalid_filter_range = "INVALID_" + word + "_FILTER_RANGE";
  t.list_network = word + "_RECORDS_NETWORK_ERROR";
  t.list_failed = word + "_RECORDS_LOAD_FAILED";
  t.list_invalid = word + "_RECORDS_INVALID_RESPONSE";
  t.list_label = std::move(labels.list);
  t.save_network = word + "_SAVE_NETWORK_ERROR";
  t.save_failed = word + "_SAVE_FAILED";
  t.save_invalid = word + "_SAVE_INVALID_RESPONSE";
  t.save_label = std::move(labels.save);
  t.report_network = word + "_REPORT_NETWORK_ERROR";
  t.report_failed = word + "_REPORT_LOAD_FAILED";
  t.report_invalid = word + "_REPORT_INVALID_RESPONSE";
  t.report_label = std::move(labels.report);
  t.generate_network = word + "_GENERATE_NETWORK_ERROR";
  t.generate_failed = word + "_GENERATE_FAILED";
  t.generate_label = std::move(labels.generate);
  t.delete_network = word + "_DELETE_NETWORK_ERROR";
  t.delete_failed = word + "_DELETE_FAILED";
  t.delete_label = std::move(labels.remove);
  return t;
}

namespace {

// The first half's tools are labelled by their Chinese names.
LingjiTool named_tool(std::string path, const std::string& word, const std::string& name) {
  return make_tool(std::move(path), word,
                   ToolLabels{name + "保存", name + "报告", name + "报告生成", name + "历史", name + "删除"});
}

}  // namespace

// The four tools differ only in these words; the marriage match keeps its
// records under "heyuan".
const LingjiTool& qiming_tool() {
  static const LingjiTool tool = named_tool("qiming", "QIMING", "起名");
  return tool;
}
const LingjiTool& taohua_tool() {
  static const LingjiTool tool = named_tool("taohua", "TAOHUA", "桃花");
  return tool;
}
const LingjiTool& hehun_tool() {
  static const LingjiTool tool = named_tool("heyuan", "HEHUN", "合婚");
  return tool;
}
const LingjiTool& hehuo_tool() {
  static const LingjiTool tool = named_tool("hehuo", "HEHUO", "合伙求财");
  return tool;
}

// ---- list queries ----

Result<Unit> check_cursor(const LingjiTool& tool, const std::optional<std::int64_t>& last_id) {
  if (last_id && *last_id < 1) return err(tool.invalid_cursor);
  return Unit{};
}

Result<std::optional<std::string>> check_status_code(const LingjiTool& tool,
                                                     const std::optional<std::int8_t>& status) {
  if (!status) return std::optional<std::string>();
  if (*status < -1 || *status > 2) return err(tool.invalid_status);
  return std::optional<std::string>(std::to_string(*status));
}

Result<std::optional<std::string>> check_status_list(const LingjiTool& tool,
                                                     const std::optional<std::string>& status) {
  return api::normalize_status_filter(status, tool.invalid_status);
}

Result<std::pair<std::optional<std::string>, std::optional<std::string>>> check_dates(
    const LingjiTool& tool, const std::optional<std::string>& start, const std::optional<std::string>& end) {
  std::optional<std::string> from, to;
  if (start) {
    auto checked = api::validate_iso_date(*start, tool.invalid_filter_date);
    if (!checked) return err(checked.error());
    from = std::move(*checked);
  }
  if (end) {
    auto checked = api::validate_iso_date(*end, tool.invalid_filter_date);
    if (!checked) return err(checked.error());
    to = std::move(*checked);
  }
  if (from && to && *from > *to) return err(tool.invalid_filter_range);
  return std::pair{std::move(from), std::move(to)};
}

Async<Result<json>> fetch_list(api::AuthState& auth, platform::Services* services, const LingjiTool& tool,
                               ListQuery query, std::optional<std::string> locale) {
  std::string text = "?limit=" + std::to_string(query.limit);
  for (const auto& [key, value] : query.params) text += "&" + key + "=" + api::form_encode(value);
  auto list = tool.list_action();
  co_return co_await api::fetch_record_list(auth, services, std::move(list), std::move(text),
                                            std::move(locale));
}

// ---- one record ----

const json& report_record_of(const json& data) {
  if (data.is_object()) {
    if (auto it = data.find("record"); it != data.end() && it->is_object()) return *it;
    if (auto it = data.find("report"); it != data.end() && it->is_object()) return *it;
  }
  return data;
}

Async<Result<RecordReportGenerationData>> generate_report(api::AuthState& auth, platform::Services* services,
                                                          const LingjiTool& tool, std::int64_t record_id,
                                                          std::optional<std::string> locale) {
  if (record_id < 1) co_return err(tool.invalid_record_id);
  auto generate = tool.generate_action();
  auto envelope =
      co_await api::order_report(auth, services, std::move(generate), record_id, std::move(locale));
  if (!envelope) co_return err(envelope.error());
  const json data = envelope->data.value_or(json());
  RecordReportGenerationData answer;
  answer.record_id = record_id;
  answer.status = read_status(data, 1);
  answer.estimated_end_time = api::json_first_string(data, {"estimatedEndTime", "estimated_end_time"}, 128);
  co_return answer;
}

Async<Result<Unit>> delete_records(api::AuthState& auth, platform::Services* services, const LingjiTool& tool,
                                   std::vector<std::int64_t> ids, std::optional<std::string> locale) {
  if (!is_valid_id_list(ids)) co_return err(tool.invalid_record_ids);
  auto remove = tool.delete_action();
  json list = std::move(ids);
  auto envelope =
      co_await api::delete_records(auth, services, std::move(remove), std::move(list), std::move(locale));
  if (!envelope) co_return err(envelope.error());
  co_return Unit{};
}

Async<Result<json>> post_save(api::AuthState& auth, platform::Services* services, const LingjiTool& tool,
                              json body, std::optional<std::string> locale) {
  auto save = tool.save_action();
  auto command = api::record_command(save, "POST", tool.path, std::move(locale));
  command.json_body = std::move(body);
  co_return co_await api::fetch_record_data(auth, services, std::move(save), std::move(command));
}

Result<std::int64_t> require_save_id(const LingjiTool& tool, const json& data) {
  auto id = api::json_first_i64(data, {"id"});
  if (!id || *id < 1) return err(tool.save_invalid);
  return *id;
}

// ---- readers ----

std::int64_t read_status(const json& record, std::int64_t otherwise) {
  auto status = api::json_first_i64(record, {"status"});
  if (status && *status >= -1 && *status <= 2) return *status;
  return otherwise;
}

bool json_first_flag(const json& value, api::Aliases aliases) {
  const json* v = api::json_first_key(value, aliases);
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number_integer())
    return v->is_number_unsigned() ? v->get<std::uint64_t>() != 0 : v->get<std::int64_t>() != 0;
  return false;
}

std::string read_ming_gong(const json& value) {
  auto text = api::json_first_string(value, {"mingGong", "ming_gong"}, 16);
  if (text && api::is_valid_stem_branch(*text, false)) return *text;
  return {};
}

std::optional<std::string> read_person_gender(const json& value, api::Aliases aliases, bool& present) {
  auto text = api::json_first_string(value, aliases, 16);
  present = text.has_value();
  if (!text) return std::nullopt;
  if (*text == "male" || *text == "0") return std::string("male");
  if (*text == "female" || *text == "1") return std::string("female");
  return std::nullopt;
}

std::string strip_white_space(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    auto c = next_scalar(text, pos);
    if (!c) {
      out.append(text.substr(start, pos - start));
      continue;
    }
    if (is_white_space(*c)) continue;
    out.append(text.substr(start, pos - start));
  }
  return out;
}

Result<std::string> check_nickname(std::string text, std::string_view code) {
  return api::validate_text_field(std::move(text), 1, 80, code);
}

bool is_gender(std::string_view text) {
  return text == "male" || text == "female";
}

bool valid_match_person(const std::string& bazi, const std::string& ming_gong, const std::string& gender,
                        const std::string& birth_time, const std::optional<std::int64_t>& bazi_id) {
  return api::is_valid_four_pillars(bazi) && api::is_valid_stem_branch(ming_gong, false) &&
         is_gender(gender) && api::is_iso_utc_timestamp(birth_time) && (!bazi_id || *bazi_id >= 1);
}

}  // namespace kestrane::lingji
