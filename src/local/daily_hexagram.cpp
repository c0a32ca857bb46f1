#include "local/daily_hexagram.hpp"

#include "core/json_strict.hpp"
#include "local/local_files.hpp"
#include "local/local_state.hpp"
#include "local/text_rules.hpp"

namespace kestrane::local {
namespace {

constexpr const char* kUnavailable = "DAILY_HEXAGRAM_STATE_UNAVAILABLE";
constexpr const char* kRecordName = "struct DesktopDailyHexagramState";

const std::vector<std::string_view> kFields = {"accountAnalysis", "accountInterpretation",
                                               "accountLocale",   "accountName",
                                               "dateKey",         "lines",
                                               "startTime",       "version"};

Error invalid_type(const json& v, std::string_view expected) {
  return err(invalid_type_text(v, expected));
}

Result<std::string> text_field(const json& v) {
  if (!v.is_string()) return invalid_type(v, "a string");
  return v.get<std::string>();
}

Result<std::optional<std::string>> optional_text_field(const json* v) {
  if (!v || v->is_null()) return std::optional<std::string>{};
  auto text = text_field(*v);
  if (!text) return err(text.error());
  return std::optional<std::string>(std::move(*text));
}

}  // namespace

std::vector<std::string> daily_hexagram_record_fields() {
  return {"accountAnalysis?", "accountInterpretation?",
          "accountLocale?",   "accountName?",
          "dateKey",          "lines",
          "startTime",        "version"};
}

Result<DesktopDailyHexagramState> read_daily_hexagram_state(const json& value) {
  if (value.is_array() && value.size() < kFields.size()) {
    return err("invalid length " + std::to_string(value.size()) + ", expected " + kRecordName + " with " +
               std::to_string(kFields.size()) + " elements");
  }
  if (value.is_array() && value.size() > kFields.size()) {
    return err("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
  }
  auto values = record_values(value, kFields);
  if (!values) return invalid_type(value, kRecordName);
  const auto& v = *values;
  for (std::size_t i = 4; i < kFields.size(); ++i)
    if (!v[i]) return err("missing field `" + std::string(kFields[i]) + "`");

  DesktopDailyHexagramState s;
  for (std::size_t i = 0; i < 4; ++i) {
    auto text = optional_text_field(v[i]);
    if (!text) return err(text.error());
    std::optional<std::string>* slots[] = {&s.account_analysis, &s.account_interpretation, &s.account_locale,
                                           &s.account_name};
    *slots[i] = std::move(*text);
  }
  auto date = text_field(*v[4]);
  if (!date) return err(date.error());
  s.date_key = std::move(*date);
  if (!v[5]->is_array()) return invalid_type(*v[5], "a sequence");
  for (const auto& line : *v[5]) {
    auto text = text_field(line);
    if (!text) return err(text.error());
    s.lines.push_back(std::move(*text));
  }
  auto start = text_field(*v[6]);
  if (!start) return err(start.error());
  s.start_time = std::move(*start);
  const json& version = *v[7];
  if (!version.is_number_integer()) return invalid_type(version, "u8");
  auto small = read_unsigned(version, 255);
  if (!small) {
    const std::string found = version.is_number_unsigned() ? std::to_string(version.get<std::uint64_t>())
                                                           : std::to_string(version.get<std::int64_t>());
    return err("invalid value: integer `" + found + "`, expected u8");
  }
  s.version = static_cast<std::uint8_t>(*small);
  return s;
}

Result<std::optional<std::string>> normalize_daily_hexagram_text(const std::optional<std::string>& value,
                                                                 std::size_t cap) {
  if (!value) return std::optional<std::string>{};
  std::string text = normalize_newlines(trim_white_space(*value));
  if (text.empty()) return std::optional<std::string>{};
  if (char_count(text) > cap) return err(kInvalidDailyHexagramState);
  const bool bad =
      any_char(text, [](char32_t c) { return is_control_char(c) && c != '\t' && c != '\n' && c != '\r'; });
  if (bad) return err(kInvalidDailyHexagramState);
  return std::optional<std::string>(std::move(text));
}

std::optional<std::string> normalize_account_locale(std::string_view value) {
  std::string trimmed = trim_white_space(value);
  if (trimmed.empty() || trimmed.size() > 16) return std::nullopt;
  for (char c : trimmed) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return std::nullopt;
  }
  return trimmed;
}

Result<DesktopDailyHexagramState> validate_daily_hexagram_state(DesktopDailyHexagramState s) {
  auto date = validate_iso_date(s.date_key);
  if (!date) return err(kInvalidDailyHexagramState);
  s.date_key = std::move(*date);
  if (!is_iso_utc_timestamp(s.start_time) || s.lines.size() != 6) return err(kInvalidDailyHexagramState);
  for (const auto& line : s.lines)
    if (line != "yang" && line != "yin") return err(kInvalidDailyHexagramState);
  auto name = normalize_daily_hexagram_text(s.account_name, 200);
  if (!name) return err(name.error());
  auto analysis = normalize_daily_hexagram_text(s.account_analysis, 100000);
  if (!analysis) return err(analysis.error());
  auto interpretation = normalize_daily_hexagram_text(s.account_interpretation, 300000);
  if (!interpretation) return err(interpretation.error());
  s.account_name = std::move(*name);
  s.account_analysis = std::move(*analysis);
  s.account_interpretation = std::move(*interpretation);
  if (s.account_locale) s.account_locale = normalize_account_locale(*s.account_locale);
  s.version = 1;
  return s;
}

namespace {

nlohmann::ordered_json ordered(const DesktopDailyHexagramState& s) {
  using oj = nlohmann::ordered_json;
  const auto opt = [](const std::optional<std::string>& t) { return t ? oj(*t) : oj(nullptr); };
  oj o = oj::object();
  o["accountAnalysis"] = opt(s.account_analysis);
  o["accountInterpretation"] = opt(s.account_interpretation);
  o["accountLocale"] = opt(s.account_locale);
  o["accountName"] = opt(s.account_name);
  o["dateKey"] = s.date_key;
  o["lines"] = s.lines;
  o["startTime"] = s.start_time;
  o["version"] = s.version;
  return o;
}

}  // namespace

std::string serialize_daily_hexagram_state(const DesktopDailyHexagramState& s) {
  return ordered(s).dump();
}

AnswerJson daily_hexagram_state_json(const DesktopDailyHexagramState& s) {
  return ordered(s);
}

CommandAnswer get_daily_hexagram_state(DesktopLocalState& local, platform::AppDataDir* folder) {
  auto answer = local.daily_hexagram_lock.with([&]() -> CommandAnswer {
    auto path = local_file_path(folder, kDailyHexagramFile);
    if (!path) return err(path.error());
    auto bytes = read_local_file(*path, kDailyHexagramFile);
    if (!bytes) return err(bytes.error());
    if (!*bytes) return AnswerJson(nullptr);
    auto doc = parse_local_json(**bytes);
    if (!doc) return AnswerJson(nullptr);
    auto stored = read_daily_hexagram_state(*doc);
    if (!stored) return AnswerJson(nullptr);
    auto valid = validate_daily_hexagram_state(std::move(*stored));
    if (!valid) return AnswerJson(nullptr);
    return daily_hexagram_state_json(*valid);
  });
  if (!answer) return err(kUnavailable);
  return std::move(*answer);
}

CommandAnswer save_daily_hexagram_state(DesktopLocalState& local, platform::AppDataDir* folder,
                                        DesktopDailyHexagramState input) {
  auto valid = validate_daily_hexagram_state(std::move(input));
  if (!valid) return err(valid.error());
  auto answer = local.daily_hexagram_lock.with([&]() -> CommandAnswer {
    auto path = local_file_path(folder, kDailyHexagramFile);
    if (!path) return err(path.error());
    std::string bytes;
    try {
      bytes = serialize_daily_hexagram_state(*valid);
    } catch (const std::exception&) {
      return err(std::string(kDailyHexagramFile.write_code));
    }
    auto written = write_local_file(*path, bytes, kDailyHexagramFile);
    if (!written) return err(written.error());
    return daily_hexagram_state_json(*valid);
  });
  if (!answer) return err(kUnavailable);
  return std::move(*answer);
}

}  // namespace kestrane::local
