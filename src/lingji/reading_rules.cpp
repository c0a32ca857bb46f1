#include "lingji/reading_rules.hpp"

#include <set>
#include <utility>

#include "api/json_readers.hpp"
#include "api/validators.hpp"
#include "core/text.hpp"
#include "lingji/lingji_family.hpp"
#include "lingji/taohua.hpp"

namespace kestrane::lingji {
namespace {

constexpr std::string_view kInvalidNumber = "INVALID_HAOMA_NUMBER";
constexpr std::string_view kInvalidNumbers = "INVALID_HAOMA_NUMBERS";
constexpr std::string_view kInvalidHaomaProfile = "INVALID_HAOMA_PROFILE";
constexpr std::string_view kInvalidDreamDate = "INVALID_DREAM_DATE";
constexpr std::string_view kInvalidDreamContent = "INVALID_DREAM_CONTENT";

constexpr std::size_t kMaxNumbers = 3;
constexpr std::size_t kMinDigits = 7;
constexpr std::size_t kMaxDigits = 15;
constexpr std::size_t kMaxNumberLength = 40;
constexpr std::size_t kNicknameCap = 80;
constexpr std::size_t kRuleTimeCap = 128;

// A text field of a record, else the same from the person object.
std::optional<std::string> text_or_person(const json& record, const std::optional<json>& person,
                                          api::Aliases keys, api::Aliases person_keys, std::size_t cap) {
  if (auto own = api::json_first_string(record, keys, cap)) return own;
  if (person) return api::json_first_string(*person, person_keys, cap);
  return std::nullopt;
}

}  // namespace

// ---- lucky numbers ----

Result<std::string> validate_phone_number(std::string_view text) {
  const std::string_view t = trim_white_space(text);
  if (t.empty() || t.size() > kMaxNumberLength) return err(std::string(kInvalidNumber));
  std::size_t digits = 0;
  for (const char c : t) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c != ' ' && c != '(' && c != ')' && c != '+' && c != '-') {
      return err(std::string(kInvalidNumber));
    }
  }
  if (digits < kMinDigits || digits > kMaxDigits) return err(std::string(kInvalidNumber));
  return std::string(t);
}

Result<HaomaSaveInput> validate_haoma_save_input(HaomaSaveInput input) {
  if (input.phone_numbers.empty() || input.phone_numbers.size() > kMaxNumbers)
    return err(std::string(kInvalidNumbers));
  for (auto& number : input.phone_numbers) {
    auto checked = validate_phone_number(number);
    if (!checked) return err(checked.error());
    number = std::move(*checked);
  }
  const std::set<std::string> distinct(input.phone_numbers.begin(), input.phone_numbers.end());
  if (distinct.size() != input.phone_numbers.size()) return err(std::string(kInvalidNumbers));
  if (!input.person_info) return input;

  auto& person = *input.person_info;
  auto nickname = api::validate_text_field(person.nickname, 1, kNicknameCap, kInvalidHaomaProfile);
  if (!nickname) return err(nickname.error());
  person.nickname = std::move(*nickname);
  person.bazi = api::remove_white_space(person.bazi);
  if (!api::is_valid_four_pillars(person.bazi) || !is_gender(person.gender) ||
      !api::is_iso_utc_timestamp(person.birth_time) || (person.bazi_id && *person.bazi_id < 1)) {
    return err(std::string(kInvalidHaomaProfile));
  }
  return input;
}

json build_haoma_save_body(const HaomaSaveInput& checked) {
  json person = json::object();
  if (const auto& p = checked.person_info) {
    person["bazi"] = p->bazi;
    if (p->bazi_id) person["bazi_id"] = *p->bazi_id;
    person["birthTime"] = p->birth_time;
    person["gender"] = p->gender;
    person["nickname"] = p->nickname;
  }
  // The JSON object keeps its keys in byte order, the order the body is sent in.
  return json{{"personInfo", std::move(person)}, {"phoneNumbers", checked.phone_numbers}};
}

std::vector<std::string> collect_json_strings(const json& array) {
  std::vector<std::string> out;
  if (!array.is_array()) return out;
  for (const auto& item : array)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

std::vector<std::string> split_by_separators(std::string_view text) {
  std::vector<std::string> out;
  std::string piece;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    auto c = next_scalar(text, pos);
    if (c && (*c == U',' || *c == U'\uFF0C' || *c == U'\u3001')) {
      out.push_back(std::move(piece));
      piece.clear();
    } else {
      piece.append(text.substr(start, pos - start));
    }
  }
  out.push_back(std::move(piece));
  return out;
}

namespace {

std::vector<std::string> raw_phone_numbers(const json& value) {
  const json* stored = api::json_first_key(value, {"phoneNumbers", "phone_numbers"});
  if (!stored) return {};
  if (stored->is_array()) return collect_json_strings(*stored);
  if (!stored->is_string()) return {};
  const auto& text = stored->get_ref<const std::string&>();
  if (auto parsed = api::parse_embedded_json(*stored); parsed && parsed->is_array()) {
    bool all_texts = true;
    for (const auto& item : *parsed) all_texts = all_texts && item.is_string();
    if (all_texts) return collect_json_strings(*parsed);
  }
  return split_by_separators(text);
}

}  // namespace

std::optional<HaomaRecordData> normalize_haoma_record(const json& value, bool include_report) {
  if (!value.is_object()) return std::nullopt;
  auto id = api::json_first_i64(value, {"id"});
  if (!id || *id < 1) return std::nullopt;
  HaomaRecordData record;
  record.id = *id;
  for (const auto& raw : raw_phone_numbers(value)) {
    if (record.phone_numbers.size() == kMaxNumbers) break;
    if (auto number = validate_phone_number(raw)) record.phone_numbers.push_back(std::move(*number));
  }
  if (record.phone_numbers.empty()) return std::nullopt;

  const auto status = api::json_first_i64(value, {"status"});
  record.status = status && *status >= -1 && *status <= 2 ? *status : 0;
  std::optional<json> person;
  if (const json* given = api::json_first_key(value, {"personInfo", "person_info"}))
    person = api::parse_embedded_json(*given);
  record.analysis_result =
      api::json_first_value(value, {"analysisResult", "analysis_result"}, include_report);
  record.answer_content =
      api::json_first_value(value, {"answerContent", "answer_content", "report", "result"}, include_report);

  auto bazi_id = api::json_first_i64(value, {"baziId", "bazi_id"});
  if (!bazi_id && person) bazi_id = api::json_first_i64(*person, {"baziId", "bazi_id"});
  if (bazi_id && *bazi_id >= 1) record.bazi_id = bazi_id;
  record.bazi_info = text_or_person(value, person, {"baziInfo", "bazi_info"}, {"bazi"}, 32);
  record.birth_time =
      text_or_person(value, person, {"birthTime", "birth_time"}, {"birthTime", "birth_time"}, kRuleTimeCap);
  record.created_at = api::json_first_string(value, {"createdAt", "created_at"}, kRuleTimeCap).value_or("");
  record.estimated_end_time =
      api::json_first_string(value, {"estimatedEndTime", "estimated_end_time"}, kRuleTimeCap);
  if (auto gender = text_or_person(value, person, {"gender"}, {"gender"}, 16); gender && is_gender(*gender))
    record.gender = std::move(gender);
  record.nickname = text_or_person(value, person, {"nickname"}, {"nickname"}, kNicknameCap);
  record.updated_at = api::json_first_string(value, {"updatedAt", "updated_at"}, kRuleTimeCap);
  return record;
}

HaomaRecordData build_haoma_record_from_input(std::int64_t id, const HaomaSaveInput& checked) {
  HaomaRecordData record;
  record.id = id;
  record.phone_numbers = checked.phone_numbers;
  if (const auto& p = checked.person_info) {
    record.bazi_id = p->bazi_id;
    record.bazi_info = p->bazi;
    record.birth_time = p->birth_time;
    record.gender = p->gender;
    record.nickname = p->nickname;
  }
  return record;
}

// ---- dreams ----

Result<DreamSaveInput> validate_dream_save_input(DreamSaveInput input) {
  input.dream_content = std::string(trim_white_space(input.dream_content));
  auto date = api::validate_qike_time(input.dream_date, kInvalidDreamDate);
  if (!date) return err(date.error());
  input.dream_date = std::move(*date);
  const std::size_t units = utf16_length(input.dream_content);
  if (units < kDreamMinUnits || units > kDreamMaxUnits) return err(std::string(kInvalidDreamContent));
  for (std::size_t pos = 0; pos < input.dream_content.size();) {
    auto c = next_scalar(input.dream_content, pos);
    if (!c || (is_control(*c) && *c != U'\t' && *c != U'\n' && *c != U'\r'))
      return err(std::string(kInvalidDreamContent));
  }
  return input;
}

json build_dream_save_body(const DreamSaveInput& checked) {
  return json{{"dreamContent", checked.dream_content}, {"dreamDate", checked.dream_date}};
}

std::optional<DreamRecordData> normalize_dream_record(const json& value, bool include_report) {
  if (!value.is_object()) return std::nullopt;
  auto id = api::json_first_i64(value, {"id"});
  if (!id || *id < 1) return std::nullopt;
  auto content = api::json_first_string(value, {"dreamContent", "dream_content", "content"}, kDreamMaxUnits);
  if (!content) return std::nullopt;
  DreamRecordData record;
  record.id = *id;
  const auto status = api::json_first_i64(value, {"status"});
  record.status = status && *status >= -1 && *status <= 2 ? *status : 0;
  record.dream_content = std::move(*content);
  record.answer_content =
      api::json_first_value(value, {"report", "answerContent", "answer_content", "result"}, include_report);
  record.created_at =
      api::json_first_string(value, {"createdAt", "created_at", "dreamDate", "dream_date"}, kRuleTimeCap)
          .value_or("");
  record.estimated_end_time =
      api::json_first_string(value, {"estimatedEndTime", "estimated_end_time"}, kRuleTimeCap);
  record.updated_at = api::json_first_string(value, {"updatedAt", "updated_at"}, kRuleTimeCap);
  return record;
}

DreamRecordData build_dream_record_from_input(std::int64_t id, const DreamSaveInput& checked) {
  DreamRecordData record;
  record.id = id;
  record.created_at = checked.dream_date;
  record.dream_content = checked.dream_content;
  return record;
}

// ---- the life k-line ----

Result<KlineSaveInput> validate_kline_save_input(KlineSaveInput input) {
  // The peach-blossom check of the person and the luck periods, without a
  // message; any refusal is the k-line's own code.
  TaohuaSaveInput profile;
  profile.dayun_list = std::move(input.dayun_list);
  profile.person_info = std::move(input.person_info);
  auto checked = validate_taohua_profile(std::move(profile));
  if (!checked) return err("INVALID_KLINE_PROFILE");
  input.dayun_list = std::move(checked->dayun_list);
  input.person_info = std::move(checked->person_info);
  return input;
}

json build_kline_save_body(const KlineSaveInput& checked) {
  return json{{"dayunList", taohua_dayun_body(checked.dayun_list)},
              {"personInfo", taohua_person_body(checked.person_info)}};
}

std::optional<KlineRecordData> normalize_kline_record(const json& value, bool include_report) {
  auto taohua = normalize_taohua_record(value, include_report);
  if (!taohua) return std::nullopt;
  KlineRecordData record;
  record.answer_content =
      taohua->answer_content ? std::move(taohua->answer_content) : std::move(taohua->analysis_result);
  record.bazi_id = taohua->bazi_id;
  record.created_at = std::move(taohua->created_at);
  record.dayun_list = std::move(taohua->dayun_list);
  record.estimated_end_time = std::move(taohua->estimated_end_time);
  record.id = taohua->id;
  record.person_bazi = std::move(taohua->person_bazi);
  record.person_birth_time = std::move(taohua->person_birth_time);
  record.person_gender = std::move(taohua->person_gender);
  record.person_ming_gong = std::move(taohua->person_ming_gong);
  record.person_name = std::move(taohua->person_name);
  record.status = taohua->status;
  record.updated_at = std::move(taohua->updated_at);
  return record;
}

KlineRecordData build_kline_record_from_input(std::int64_t id, const KlineSaveInput& checked) {
  const auto& p = checked.person_info;
  KlineRecordData record;
  record.id = id;
  record.bazi_id = p.bazi_id;
  record.dayun_list = checked.dayun_list;
  record.person_bazi = api::split_chars_to_strings(p.bazi);
  record.person_birth_time = p.birth_time;
  record.person_gender = p.gender;
  record.person_ming_gong = p.ming_gong;
  record.person_name = p.nickname;
  return record;
}

std::optional<KlineReportData> normalize_kline_report(const json& data, std::int64_t record_id) {
  const json* inner = data.is_object() ? api::json_first_key(data, {"record"}) : nullptr;
  const json& record = inner && inner->is_object() ? *inner : data;
  auto status = api::json_first_i64(record, {"status"});
  if (!status) status = api::json_first_i64(data, {"status"});
  if (!status || *status < -1 || *status > 2) return std::nullopt;
  KlineReportData report;
  report.record_id = record_id;
  report.status = *status;
  for (const json* source : {&record, &data}) {
    if (!report.answer_content)
      report.answer_content =
          api::json_first_value(*source, {"answerContent", "answer_content", "report", "result"}, true);
    if (!report.estimated_end_time)
      report.estimated_end_time =
          api::json_first_string(*source, {"estimatedEndTime", "estimated_end_time"}, kRuleTimeCap);
  }
  return report;
}

}  // namespace kestrane::lingji
