#include "local/daily_hexagram.hpp"

#include "core/json_strict.hpp"
#include "local/local_files.hpp"
#include "local/local_state.hpp"
#include "local/text_rules.hpp"

namespace kestrane::local {
namespace {

constexpr const char* kDailyHexagramUnavailable = "DAILY_HEXAGRAM_STATE_UNAVAILABLE";
}  // namespace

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

std::string serialize_daily_hexagram_state(const DesktopDailyHexagramState& s) {
  return to_answer(s).dump();
}

Result<std::optional<DesktopDailyHexagramState>> get_daily_hexagram_state(DesktopLocalState& local,
                                                                          platform::AppDataDir* folder) {
  using Stored = std::optional<DesktopDailyHexagramState>;
  auto answer = local.daily_hexagram_lock.with([&]() -> Result<Stored> {
    auto path = local_file_path(folder, kDailyHexagramFile);
    if (!path) return err(path.error());
    auto bytes = read_local_file(*path, kDailyHexagramFile);
    if (!bytes) return err(bytes.error());
    if (!*bytes) return Stored();
    auto doc = parse_local_json(**bytes);
    if (!doc) return Stored();
    auto stored = read_record<DesktopDailyHexagramState>(*doc);
    if (!stored) return Stored();
    auto valid = validate_daily_hexagram_state(std::move(*stored));
    if (!valid) return Stored();
    return Stored(std::move(*valid));
  });
  if (!answer) return err(kDailyHexagramUnavailable);
  return std::move(*answer);
}

Result<DesktopDailyHexagramState> save_daily_hexagram_state(DesktopLocalState& local,
                                                            platform::AppDataDir* folder,
                                                            DesktopDailyHexagramState input) {
  auto valid = validate_daily_hexagram_state(std::move(input));
  if (!valid) return err(valid.error());
  auto answer = local.daily_hexagram_lock.with([&]() -> Result<DesktopDailyHexagramState> {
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
    return std::move(*valid);
  });
  if (!answer) return err(kDailyHexagramUnavailable);
  return std::move(*answer);
}

}  // namespace kestrane::local
