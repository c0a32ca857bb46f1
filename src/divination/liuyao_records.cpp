#include "divination/liuyao_records.hpp"

#include <utility>

#include "api/json_readers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "core/json_strict.hpp"
#include "core/text.hpp"
#include "divination/divination_records.hpp"

namespace kestrane::divination {
namespace {

constexpr std::size_t kResultTextLimit = 65'536;
constexpr std::size_t kEmbeddedResultLimit = 200'000;
constexpr std::size_t kAnswerTextCap = 400'000;

struct LineRow {
  std::string_view kind;
  bool moving;
  std::uint8_t value;
  std::string_view description;
  std::string_view coins;
};

constexpr std::array<LineRow, 4> kLineTable = {{
    {"oldYin", true, 0, "老阴", "0背3字"},
    {"oldYang", true, 1, "老阳", "3背0字"},
    {"youngYin", false, 0, "少阴", "1背2字"},
    {"youngYang", false, 1, "少阳", "2背1字"},
}};

const LineRow* line_row(const LiuyaoLineInput& line) {
  for (const auto& row : kLineTable) {
    if (row.kind == line.kind && row.moving == line.moving && row.value == line.value) return &row;
  }
  return nullptr;
}

json line_json(const LiuyaoLineInput& line) {
  const LineRow* row = line_row(line);
  json out = json::object();
  out["coinDescription"] = std::string(row ? row->coins : "");
  out["description"] = std::string(row ? row->description : "");
  out["isMoving"] = line.moving;
  out["type"] = line.kind;
  out["value"] = line.value;
  return out;
}

json convert_liuyao_lines(const std::vector<LiuyaoLineInput>& lines) {
  json out = json::array();
  for (const auto& line : lines) out.push_back(line_json(line));
  return out;
}

std::string binary_of(const std::vector<LiuyaoLineInput>& lines, bool changed) {
  std::string out;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const bool yang = (it->value == 1) != (changed && it->moving);
    out.push_back(yang ? '1' : '0');
  }
  return out;
}

std::optional<LiuyaoLineInput> normalize_liuyao_line(const json& v) {
  auto kind = api::json_first_string(v, {"kind", "type"}, 20);
  if (!kind || !v.is_object() || v.empty()) return std::nullopt;
  const json* moving = api::json_first_key(v, {"moving", "isMoving", "is_moving"});
  if (!moving) return std::nullopt;
  LiuyaoLineInput line;
  if (moving->is_boolean()) {
    line.moving = moving->get<bool>();
  } else if (moving->is_number_unsigned()) {
    if (moving->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    line.moving = moving->get<std::uint64_t>() != 0;
  } else if (moving->is_number_integer()) {
    line.moving = moving->get<std::int64_t>() != 0;
  } else {
    return std::nullopt;
  }
  auto value = api::json_first_i64(v, {"value"});
  if (!value || *value < 0 || *value > 255) return std::nullopt;
  line.kind = std::move(*kind);
  line.value = static_cast<std::uint8_t>(*value);
  auto valid = validate_liuyao_line_kind(std::move(line));
  if (!valid) return std::nullopt;
  return std::move(*valid);
}

std::optional<std::vector<LiuyaoLineInput>> lines_of_array(const json& array) {
  if (array.size() != 6) return std::nullopt;
  std::vector<LiuyaoLineInput> out;
  for (const auto& item : array) {
    auto line = normalize_liuyao_line(item);
    if (!line) return std::nullopt;
    out.push_back(std::move(*line));
  }
  return out;
}

std::optional<std::array<std::int64_t, 3>> read_liuyao_numbers(const json& extra) {
  std::array<std::int64_t, 3> out{};
  const char* keys[] = {"number1", "number2", "number3"};
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = api::json_first_i64(extra, {keys[i]});
    if (!n || *n < 1 || *n > 999) return std::nullopt;
    out[i] = *n;
  }
  return out;
}

// The embedded result: an object as it is, or a text of one JSON document
// read by the strict reader (so a deeply nested text is refused, not
// followed).
std::optional<json> result_value(const json& record) {
  auto it = record.find("result");
  if (it == record.end()) return std::nullopt;
  if (it->is_object()) return *it;
  if (!it->is_string()) return std::nullopt;
  const auto& text = it->get_ref<const std::string&>();
  if (text.size() > kEmbeddedResultLimit) return std::nullopt;
  return api::decode_json_value(text);
}

}  // namespace

Result<LiuyaoLineInput> validate_liuyao_line_kind(LiuyaoLineInput line) {
  line.kind = trimmed(line.kind);
  if (!line_row(line)) return err("INVALID_LIUYAO_LINES");
  return line;
}

Result<LiuyaoSaveInput> validate_liuyao_save_input(LiuyaoSaveInput in) {
  for (std::string* text : {&in.matter, &in.category_key, &in.category_name, &in.base_name, &in.changed_name,
                            &in.upper_name, &in.lower_name, &in.user_message}) {
    *text = trimmed(*text);
  }
  auto qike = validate_qike_time(in.qike_time);
  if (!qike) return err(qike.error());
  in.qike_time = std::move(*qike);
  const bool fields_ok =
      in.method >= 1 && in.method <= 3 && is_divination_category(in.category_key) &&
      check_divination_text(in.matter, 300, true) && check_divination_text(in.category_name, 100, false) &&
      check_divination_text(in.base_name, 80, false) && check_divination_text(in.changed_name, 80, false) &&
      check_divination_text(in.upper_name, 20, false) && check_divination_text(in.lower_name, 20, false) &&
      check_divination_text(in.user_message, 50'000, true) && in.base_number >= 1 && in.base_number <= 64 &&
      in.changed_number >= 1 && in.changed_number <= 64 && in.lines.size() == 6;
  if (!fields_ok) return err("INVALID_LIUYAO_INPUT");
  for (auto& line : in.lines) {
    auto valid = validate_liuyao_line_kind(std::move(line));
    if (!valid) return err(valid.error());
    line = std::move(*valid);
  }
  if (in.base_binary != binary_of(in.lines, false) || in.changed_binary != binary_of(in.lines, true))
    return err("INVALID_LIUYAO_HEXAGRAM");
  if (in.method == 2) {
    if (!in.numbers) return err("INVALID_LIUYAO_NUMBERS");
    for (auto n : *in.numbers) {
      if (n < 1 || n > 999) return err("INVALID_LIUYAO_NUMBERS");
    }
  } else if (in.numbers) {
    return err("INVALID_LIUYAO_NUMBERS");
  }
  return in;
}

Result<json> build_liuyao_save_body(const LiuyaoSaveInput& in) {
  json moving = json::array();
  for (std::size_t i = 0; i < in.lines.size(); ++i) {
    if (in.lines[i].moving) moving.push_back(i + 1);
  }
  json result = json::object();
  result["bianBinary"] = in.changed_binary;
  result["bianHexagramName"] = in.changed_name;
  result["bianHexagramNumber"] = in.changed_number;
  result["binary"] = in.base_binary;
  result["hexagramName"] = in.base_name;
  result["hexagramNumber"] = in.base_number;
  result["lowerGua"] = in.lower_name;
  result["movingYaos"] = std::move(moving);
  result["upperGua"] = in.upper_name;
  result["yaos"] = convert_liuyao_lines(in.lines);
  std::string result_text = result.dump(-1, ' ', false, json::error_handler_t::replace);
  if (result_text.size() > kResultTextLimit) return err("INVALID_LIUYAO_RESULT");

  const auto number_text = [&](std::size_t i) {
    return in.numbers ? std::to_string((*in.numbers)[i]) : std::string();
  };
  json extra = json::object();
  extra["category"] = in.category_key;
  extra["dateTime"] = in.qike_time;
  extra["heartNumber"] = "";
  extra["matter"] = in.matter;
  extra["method"] = std::to_string(in.method);
  extra["number1"] = number_text(0);
  extra["number2"] = number_text(1);
  extra["number3"] = number_text(2);
  extra["schemaVersion"] = 1;
  extra["source"] = "pirl-desktop";
  extra["useTimeForYao"] = false;
  extra["yaoResults"] = convert_liuyao_lines(in.lines);

  json body = json::object();
  body["categoryName"] = in.category_name;
  body["extraData"] = std::move(extra);
  body["matter"] = in.matter;
  body["method"] = in.method;
  body["qikeTime"] = in.qike_time;
  body["result"] = std::move(result_text);
  body["userMessage"] = in.user_message;
  return body;
}

std::optional<std::vector<LiuyaoLineInput>> read_liuyao_record_lines(const json& value) {
  if (!value.is_object() || value.empty()) return std::nullopt;
  const json* lines = api::json_first_key(value, {"yaos", "yaoResults", "yao_results", "lines"});
  if (lines && lines->is_array()) return lines_of_array(*lines);
  auto cast = value.find("cast");
  if (cast != value.end() && cast->is_object() && !cast->empty()) {
    auto inner = cast->find("lines");
    if (inner != cast->end() && inner->is_array()) return lines_of_array(*inner);
  }
  return std::nullopt;
}

std::optional<LiuyaoRecordData> normalize_liuyao_record(const json& v, bool include_answer) {
  if (!v.is_object()) return std::nullopt;
  const auto id = api::json_first_i64(v, {"id"});
  if (!id) return std::nullopt;
  const auto method = api::json_first_i64(v, {"method"});
  if (!method || *method < 0 || *method > 255) return std::nullopt;
  auto status = api::json_first_i64(v, {"status"});
  if (!status || *status < -128 || *status > 127) return std::nullopt;
  if (*status == 3) status = 2;
  const auto matter = api::json_first_string(v, {"matter"}, 300);
  if (!matter) return std::nullopt;
  const auto qike = api::json_first_string(v, {"qikeTime", "qike_time"}, 128);
  if (!qike) return std::nullopt;
  if (*id < 1 || *method < 1 || *method > 3 || *status < -2 || *status > 2) return std::nullopt;

  const auto result = result_value(v);
  const json* extra = api::json_first_key(v, {"extraData", "extra_data"});
  std::optional<std::vector<LiuyaoLineInput>> lines;
  if (result) lines = read_liuyao_record_lines(*result);
  if (!lines && extra) lines = read_liuyao_record_lines(*extra);
  std::optional<std::string> category;
  std::optional<std::array<std::int64_t, 3>> numbers;
  if (extra) {
    category = keep_known_category(api::json_first_string(*extra, {"category", "categoryKey"}, 32));
    numbers = read_liuyao_numbers(*extra);
  }
  const auto answer = read_answer_content(v, include_answer);

  LiuyaoRecordData out;
  out.answer_content = answer;
  out.category_key = category;
  out.category_name = api::json_first_string(v, {"categoryName", "category_name"}, 100).value_or("");
  out.created_at = api::json_first_string(v, {"createdAt", "created_at"}, 128);
  out.estimated_end_time = api::json_first_string(v, {"estimatedEndTime", "estimated_end_time"}, 128);
  out.id = *id;
  if (lines) {
    out.lines.emplace();
    for (const auto& line : *lines) out.lines->push_back(LiuyaoLineData{line.kind, line.moving, line.value});
  }
  out.matter = *matter;
  out.method = *method;
  out.numbers = numbers;
  out.qike_time = *qike;
  out.status = *status;
  out.updated_at = api::json_first_string(v, {"updatedAt", "updated_at"}, 128);
  return out;
}

Async<Result<LiuyaoRecordData>> save_liuyao_record(api::AuthState& auth, platform::Services* services,
                                                   LiuyaoSaveInput input, std::optional<std::string> locale) {
  auto clean = validate_liuyao_save_input(std::move(input));
  if (!clean) co_return err(clean.error());
  auto body = build_liuyao_save_body(*clean);
  if (!body) co_return err(body.error());
  // The saved record is read with its answer content, as the server sends it.
  auto save = read_action("liuyao", "六爻保存", "LIUYAO_SAVE_NETWORK_ERROR", "LIUYAO_SAVE_FAILED",
                          "LIUYAO_SAVE_INVALID_RESPONSE");
  auto read = [](const json& data) { return normalize_liuyao_record(data, true); };
  co_return co_await api::save_record<LiuyaoRecordData>(auth, services, std::move(save), std::move(*body),
                                                        std::move(locale), read);
}

Async<Result<LiuyaoRecordData>> get_liuyao_record(api::AuthState& auth, platform::Services* services,
                                                  std::int64_t record_id, std::optional<std::string> locale) {
  if (record_id < 1) co_return err("INVALID_LIUYAO_RECORD_ID");
  auto get = read_action("liuyao/report/", "六爻报告", "LIUYAO_RECORD_NETWORK_ERROR",
                         "LIUYAO_RECORD_LOAD_FAILED", "LIUYAO_RECORD_INVALID_RESPONSE");
  co_return co_await get_record<LiuyaoRecordData>(auth, services, std::move(get), "INVALID_LIUYAO_RECORD_ID",
                                                  &normalize_liuyao_record, true, record_id,
                                                  std::move(locale));
}

Async<Result<DivinationListPage<LiuyaoRecordData>>> list_liuyao_records(api::AuthState& auth,
                                                                        platform::Services* services,
                                                                        std::optional<std::int64_t> last_id,
                                                                        std::optional<std::uint32_t> limit,
                                                                        std::optional<std::string> locale,
                                                                        std::optional<std::int64_t> status) {
  if (last_id && *last_id < 1) co_return err("INVALID_LIUYAO_CURSOR");
  if (status && (*status < -2 || *status > 2)) co_return err("INVALID_LIUYAO_STATUS");
  const std::uint32_t requested = requested_limit(limit);
  auto list = read_action("liuyao", "六爻档案", "LIUYAO_RECORDS_NETWORK_ERROR", "LIUYAO_RECORDS_LOAD_FAILED");
  const std::string invalid = api::invalid_answer(list);
  std::string more = status ? "&status=" + std::to_string(*status) : std::string();
  auto answer = co_await fetch_divination_list(auth, services, std::move(list), last_id, requested,
                                               std::move(locale), std::move(more));
  if (!answer) co_return err(answer.error());
  auto parts = split_liuyao_list_answer(*answer);
  if (!parts.has_items) co_return err(invalid);
  std::vector<LiuyaoRecordData> records;
  for (const auto& item : parts.items) {
    if (auto record = normalize_liuyao_record(item, false)) records.push_back(std::move(*record));
  }
  co_return build_list_page(std::move(records), parts.page_info, requested);
}

Async<Result<RecordReportGenerationData>> generate_liuyao_report(api::AuthState& auth,
                                                                 platform::Services* services,
                                                                 std::int64_t record_id,
                                                                 std::optional<std::string> locale) {
  if (record_id < 1) co_return err("INVALID_LIUYAO_RECORD_ID");
  // Unlike the other tools' orders, liuyao's is answered within the reads' 20 s.
  auto generate = read_action("liuyao", "六爻报告生成", "LIUYAO_GENERATE_NETWORK_ERROR",
                              "LIUYAO_GENERATE_FAILED", "LIUYAO_GENERATE_INVALID_RESPONSE");
  const std::string invalid = api::invalid_answer(generate);
  auto envelope =
      co_await api::order_report(auth, services, std::move(generate), record_id, std::move(locale));
  if (!envelope) co_return err(envelope.error());
  if (!envelope->data) co_return err(invalid);
  const json& data = *envelope->data;
  const auto answered_id = api::json_first_i64(data, {"recordId", "record_id", "id"});
  if (!answered_id || *answered_id < 1) co_return err(invalid);
  std::optional<std::int64_t> status;
  if (auto given = api::json_first_i64(data, {"status"}); given && *given >= -128 && *given <= 127) {
    const std::int64_t read = *given == 3 ? 2 : *given;
    if (read >= -1 && read <= 2) status = read;
  }
  if (!status)
    status = api::json_first_string(data, {"answerContent", "answer_content"}, kAnswerTextCap) ? 2 : 1;
  co_return RecordReportGenerationData{
      api::json_first_string(data, {"estimatedEndTime", "estimated_end_time"}, 128), *answered_id, *status};
}

Async<Result<DivinationDeleteResult>> delete_liuyao_record(api::AuthState& auth, platform::Services* services,
                                                           std::int64_t record_id,
                                                           std::optional<std::string> locale) {
  if (record_id < 1) co_return err("INVALID_LIUYAO_RECORD_ID");
  auto remove = delete_action("liuyao", "六爻删除", "LIUYAO_DELETE_NETWORK_ERROR", "LIUYAO_DELETE_FAILED",
                              "LIUYAO_DELETE_INVALID_RESPONSE");
  co_return co_await delete_divination_remote(auth, services, std::move(remove), record_id,
                                              std::move(locale));
}

}  // namespace kestrane::divination
