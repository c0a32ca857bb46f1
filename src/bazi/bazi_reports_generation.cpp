/*
 * Turns a chart snapshot and a report request into a signed POST and reads back the id of the
 * queued report. Control runs one way: validate the input, build the JSON body from the validated
 * copy, wrap it in a command, send it, then read the answer. The validators take records by value
 * and return them rewritten in normal form, and the later steps depend on that, because report
 * indexes and dates are compared as plain text. A failed check ends the run with its error code
 * before anything is sent. No state is kept between calls.
 */
#include "bazi/bazi_reports_generation.hpp"

#include <chrono>
#include <limits>
#include <utility>

#include "api/json_readers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "api/validators.hpp"
#include "core/json_strict.hpp"
#include "core/text.hpp"

namespace kestrane::bazi {
namespace {

// Both limits go onto each order through order_command; the byte limit is 1 MiB.
constexpr std::chrono::milliseconds kOrderTimeout{20000};
constexpr std::size_t kOrderBodyLimit = 1'048'576;

// Unwraps a Result into target or leaves the enclosing function with its error. The expression is
// finished and held in taken_ before target is written, so target may itself appear in the
// expression, even moved from. It uses plain return, so it cannot be used inside a coroutine. The
// do/while wrapper makes it one statement, which lets it be the body of a for loop.
#define KESTRANE_TAKE(target, expr)          \
  do {                                       \
    auto taken_ = (expr);                    \
    if (!taken_) return err(taken_.error()); \
    target = std::move(*taken_);             \
  } while (false)

// Walks the text scalar by scalar and stops at the first one that fails to decode or is a control
// character. The loop ends only because next_scalar moves pos forward. Empty text gives false, so
// callers that need content must test for it themselves.
bool has_control_or_bad_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto c = next_scalar(text, pos);
    if (!c || is_control(*c)) return true;
  }
  return false;
}

// Removes white space inside the text as well as at its ends, so pillars typed with gaps, such as
// "甲子 乙丑", become "甲子乙丑".
std::string without_white_space(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    auto c = next_scalar(text, pos);
    // Bytes that do not decode are copied through rather than dropped, so the check that follows
    // still sees them instead of a silently repaired text.
    if (c && is_white_space(*c)) continue;
    out.append(text.substr(start, pos - start));
  }
  return out;
}

// An optional "+" and one or more ASCII digits.
template <class Int>
std::optional<Int> number_text(std::string_view text) {
  // Only one sign is taken off: "+5" gives 5, while "+" alone and "++5" give nothing.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Testing after each digit keeps v small, so a long run of digits cannot overflow the 64-bit
    // sum. For uint8_t, "256" reaches 25, then 256, which is over 255 and is refused. Leading
    // zeros are harmless: "007" gives 7.
    if (v > static_cast<std::int64_t>(std::numeric_limits<Int>::max())) return std::nullopt;
  }
  return static_cast<Int>(v);
}

// Keeps empty pieces, so "2024-5-" gives three parts with the last one empty, and empty text gives
// one empty part. Callers can therefore read the first element without a size check. The pieces
// are views into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

std::string two(unsigned v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

// Writes month and day without padding, as in "2024-3-5". The date normal form and the daily
// report's comparison both go through here, so changing the format in only one place would make
// equal dates differ.
std::string plain_date(std::int32_t y, unsigned m, unsigned d) {
  return std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d);
}

json dayun_json(const BaziReportDaYunInput& d) {
  return {
      {"endYear", d.end_year}, {"ganZhi", d.gan_zhi}, {"startAge", d.start_age}, {"startYear", d.start_year}};
}

// Puts the order limits and the body on a signed POST; both kinds of report share it, so they
// differ only in path, label, error code and body.
api::ServerCommand order_command(std::string path, std::string_view label, std::string_view network_code,
                                 const std::optional<std::string>& locale, json body) {
  auto command = api::signed_command("POST", std::move(path), label, network_code, locale);
  command.timeout = kOrderTimeout;
  command.byte_limit = kOrderBodyLimit;
  command.json_body = std::move(body);
  return command;
}

}  // namespace

// Accepts exactly two scalars after trimming, a heavenly stem and then an earthly branch: "甲子"
// passes, "子甲" does not. The size test comes first because the next tests index chars[0] and
// chars[1]. The trimmed text is returned, so callers should store the result rather than keep
// their input.
Result<std::string> check_bazi_report_ganzhi(std::string_view text) {
  const std::string_view t = trim_white_space(text);
  const auto chars = decode_scalars(t);
  if (chars.size() != 2 || !api::is_heavenly_stem(chars[0]) || !api::is_earthly_branch(chars[1]))
    return err("INVALID_BAZI_REPORT_GANZHI");
  return std::string(t);
}

// Brings a date to the unpadded form: " 2024-03-05 " becomes "2024-3-5". A leading minus makes a
// fourth part and is refused by the count.
Result<std::string> normalize_bazi_report_date(std::string_view text) {
  const auto parts = split(trim_white_space(text), '-');
  if (parts.size() != 3) return err("INVALID_BAZI_REPORT_DATE");
  auto year = number_text<std::int32_t>(parts[0]);
  auto month = number_text<std::uint8_t>(parts[1]);
  auto day = number_text<std::uint8_t>(parts[2]);
  // The emptiness tests must stay ahead of the dereferences, since any part may have failed to
  // parse. The calendar check comes last and sees only a year from 1900 to 2200.
  if (!year || !month || !day || *year < 1900 || *year > 2200 ||
      !api::is_valid_calendar_day(*year, *month, *day))
    return err("INVALID_BAZI_REPORT_DATE");
  return plain_date(*year, *month, *day);
}

// Gives the padded form "YYYY-MM-DD HH:MM:SS", unlike the date function above: "2024-3-5T7:08"
// becomes "2024-03-05 07:08:00". Fractions and zone suffixes are refused, because "09.5" and "08Z"
// are not plain digits.
Result<std::string> normalize_bazi_report_date_time(std::string_view text) {
  const std::string_view t = trim_white_space(text);
  std::size_t at = t.find(' ');
  if (at == std::string_view::npos) at = t.find('T');
  if (at == std::string_view::npos) return err("INVALID_BAZI_REPORT_DATE_TIME");
  auto date = normalize_bazi_report_date(t.substr(0, at));
  // The inner date error is replaced, so callers see one code for the whole value.
  if (!date) return err("INVALID_BAZI_REPORT_DATE_TIME");
  // These views point into the string held by date, so date has to stay alive until year, month
  // and day are copied out below.
  const auto ymd = split(*date, '-');
  const auto hms = split(t.substr(at + 1), ':');
  if (hms.size() != 2 && hms.size() != 3) return err("INVALID_BAZI_REPORT_DATE_TIME");
  auto hour = number_text<std::uint8_t>(hms[0]);
  auto minute = number_text<std::uint8_t>(hms[1]);
  // Missing seconds count as 0; seconds that are present but malformed give an empty value and
  // fail the next test.
  auto second = hms.size() == 3 ? number_text<std::uint8_t>(hms[2]) : std::optional<std::uint8_t>(0);
  if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59)
    return err("INVALID_BAZI_REPORT_DATE_TIME");
  std::string year(ymd[0]);
  while (year.size() < 4) year.insert(0, "0");
  std::string month(ymd[1]), day(ymd[2]);
  if (month.size() < 2) month.insert(0, "0");
  if (day.size() < 2) day.insert(0, "0");
  return year + "-" + month + "-" + day + " " + two(*hour) + ":" + two(*minute) + ":" + two(*second);
}

// Checks the pillar before the numbers, so a bad pillar is the error reported when both are wrong.
// Years run from 1800 to 2300, wider than the 1900 to 2200 allowed for the current year and day,
// and a period may start and end in the same year.
Result<BaziReportDaYunInput> validate_bazi_report_dayun(BaziReportDaYunInput d) {
  KESTRANE_TAKE(d.gan_zhi, check_bazi_report_ganzhi(d.gan_zhi));
  const bool ok = d.start_year >= 1800 && d.start_year <= 2300 && d.end_year >= 1800 && d.end_year <= 2300 &&
                  d.start_year <= d.end_year && d.start_age >= 0 && d.start_age <= 200;
  if (!ok) return err("INVALID_BAZI_REPORT_DAYUN");
  return d;
}

// Cleans the snapshot field by field and stops at the first failure, so the order of steps decides
// which code the caller sees. Text is normalised before it is measured: the 80-scalar limit on
// nick_name applies after trimming.
Result<BaziReportUserSnapshotInput> validate_bazi_report_user(BaziReportUserSnapshotInput u) {
  u.bazi = without_white_space(u.bazi);
  u.nick_name = std::string(trim_white_space(u.nick_name));
  KESTRANE_TAKE(u.birth_time, normalize_bazi_report_date_time(u.birth_time));
  // The pillar check lets empty text through, as its name says, so emptiness is tested separately.
  const bool user_ok =
      !u.bazi.empty() && api::is_valid_four_pillars_or_empty(u.bazi) && !u.nick_name.empty() &&
      scalar_count(u.nick_name) <= 80 && !has_control_or_bad_utf8(u.nick_name) &&
      (u.gender == "male" || u.gender == "female") && !u.da_yun_array.empty() && u.da_yun_array.size() <= 20;
  if (!user_ok) return err("INVALID_BAZI_REPORT_USER");
  KESTRANE_TAKE(u.current_dayun, validate_bazi_report_dayun(std::move(u.current_dayun)));
  for (auto& period : u.da_yun_array) KESTRANE_TAKE(period, validate_bazi_report_dayun(std::move(period)));
  KESTRANE_TAKE(u.current_liu_nian.gan_zhi, check_bazi_report_ganzhi(u.current_liu_nian.gan_zhi));
  if (u.current_liu_nian.year < 1900 || u.current_liu_nian.year > 2200)
    return err("INVALID_BAZI_REPORT_LIUNIAN");
  KESTRANE_TAKE(u.current_liu_yue.gan_zhi, check_bazi_report_ganzhi(u.current_liu_yue.gan_zhi));
  KESTRANE_TAKE(u.current_liu_yue.date_time, normalize_bazi_report_date_time(u.current_liu_yue.date_time));
  // Unlike nick_name, this name may be empty; it is limited to 40 scalars after trimming.
  u.current_liu_yue.name = std::string(trim_white_space(u.current_liu_yue.name));
  if (scalar_count(u.current_liu_yue.name) > 40 || has_control_or_bad_utf8(u.current_liu_yue.name))
    return err("INVALID_BAZI_REPORT_LIUYUE");
  KESTRANE_TAKE(u.current_liu_ri.zhu, check_bazi_report_ganzhi(u.current_liu_ri.zhu));
  const auto& day = u.current_liu_ri;
  if (day.year < 1900 || day.year > 2200 || !api::is_valid_calendar_day(day.year, day.month, day.day))
    return err("INVALID_BAZI_REPORT_LIURI");
  return u;
}

// Ties report_index to the part of the snapshot that report_type selects. The user must be
// validated first, because the index is compared with the normalised pillar, year or time.
Result<BaziGenerateReportInput> validate_bazi_report_input(BaziGenerateReportInput in) {
  if (in.bazi_id < 0) return err("INVALID_BAZI_REPORT_ID");
  in.report_type = std::string(trim_white_space(in.report_type));
  const std::string& type = in.report_type;
  if (type != "bazi_analysis" && type != "dayun_analysis" && type != "liunian_analysis" &&
      type != "liuyue_analysis")
    return err("INVALID_BAZI_REPORT_TYPE");
  KESTRANE_TAKE(in.user, validate_bazi_report_user(std::move(in.user)));
  in.report_index = std::string(trim_white_space(in.report_index));
  bool fits = false;
  if (type == "bazi_analysis") {
    // The index for each type is "0" here, then the current period's pillar, then the current year
    // in digits such as "2024", and last the current month's date and time.
    fits = in.report_index == "0";
  } else if (type == "dayun_analysis") {
    fits = in.report_index == in.user.current_dayun.gan_zhi;
  } else if (type == "liunian_analysis") {
    fits = in.report_index == std::to_string(in.user.current_liu_nian.year);
  } else {
    auto normal = normalize_bazi_report_date_time(in.report_index);
    fits = normal && *normal == in.user.current_liu_yue.date_time;
    // Stores the normal form, so "2024-3-5 7:08" matches a snapshot time of "2024-03-05 07:08:00"
    // and is sent in that padded form.
    if (fits) in.report_index = *normal;
  }
  if (!fits) return err("INVALID_BAZI_REPORT_INDEX");
  return in;
}

// The day asked for must be the snapshot's current day, in both pillar and date. Both dates are in
// the unpadded form when compared, so "2024-03-05" matches year 2024, month 3, day 5, and
// report_date is sent as "2024-3-5".
Result<BaziGenerateDailyReportInput> validate_bazi_daily_report_input(BaziGenerateDailyReportInput in) {
  KESTRANE_TAKE(in.user, validate_bazi_report_user(std::move(in.user)));
  KESTRANE_TAKE(in.gan_zhi, check_bazi_report_ganzhi(in.gan_zhi));
  KESTRANE_TAKE(in.report_date, normalize_bazi_report_date(in.report_date));
  const auto& day = in.user.current_liu_ri;
  if (in.gan_zhi != day.zhu || in.report_date != plain_date(day.year, day.month, day.day))
    return err("INVALID_BAZI_DAILY_REPORT_CONTEXT");
  return in;
}

// Copies fields without checking them, so it expects a snapshot that validate_bazi_report_user
// returned. The mix of camel case and underscores is what goes over the wire, so the keys must not
// be made uniform.
json serialize_bazi_report_user(const BaziReportUserSnapshotInput& u) {
  json periods = json::array();
  for (const auto& d : u.da_yun_array) periods.push_back(dayun_json(d));
  // nlohmann::json keeps object members in ascending byte order of their keys.
  return {{"bazi", u.bazi},
          {"birth_time", u.birth_time},
          {"currentDayun", dayun_json(u.current_dayun)},
          {"currentLiuNian", {{"ganZhi", u.current_liu_nian.gan_zhi}, {"year", u.current_liu_nian.year}}},
          {"currentLiuRi",
           {{"day", u.current_liu_ri.day},
            {"month", u.current_liu_ri.month},
            {"year", u.current_liu_ri.year},
            {"zhu", u.current_liu_ri.zhu}}},
          {"currentLiuYue",
           {{"dateTime", u.current_liu_yue.date_time},
            {"ganZhi", u.current_liu_yue.gan_zhi},
            {"name", u.current_liu_yue.name}}},
          {"daYunArray", periods},
          {"gender", u.gender},
          {"is_solar_time", u.is_solar_time},
          {"nick_name", u.nick_name}};
}

// The version belongs to this body's layout; the daily body below carries its own number and has
// neither bazi_id nor report_type.
json bazi_report_order_body(const BaziGenerateReportInput& in) {
  return {{"bazi_id", in.bazi_id},
          {"message", ""},
          {"report_index", in.report_index},
          {"report_type", in.report_type},
          {"user", serialize_bazi_report_user(in.user)},
          {"version", 4}};
}

json bazi_daily_report_order_body(const BaziGenerateDailyReportInput& in) {
  return {{"ganzhi", in.gan_zhi},
          {"message", ""},
          {"report_date", in.report_date},
          {"user", serialize_bazi_report_user(in.user)},
          {"version", 3}};
}

// Only the id decides whether the answer is usable: it must be at least 1. A missing estimated end
// time leaves that field empty and does not fail the read.
std::optional<ReportGenerationData> read_report_generation(const json& data) {
  auto id = api::json_first_i64(data, {"reportId", "report_id", "id"});
  if (!id || *id < 1) return std::nullopt;
  return ReportGenerationData{api::json_first_string(data, {"estimatedEndTime", "estimated_end_time"}, 128),
                              *id};
}

namespace {

// Sends the order and passes on the first failure: the call itself, the envelope, or data without
// a usable id. The two codes are views held across a suspension, so they must outlive the
// coroutine; both callers pass string literals.
Async<Result<ReportGenerationData>> post_order(api::AuthState& auth, platform::Services* services,
                                               api::ServerCommand command, std::string_view failed_code,
                                               std::string_view invalid_code) {
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  auto data = api::unwrap_api_envelope(std::move(*envelope), failed_code, invalid_code);
  if (!data) co_return err(data.error());
  auto generation = read_report_generation(*data);
  if (!generation) co_return err(std::string(invalid_code));
  co_return std::move(*generation);
}

}  // namespace

// Input and locale are taken by value so that they live in the coroutine's frame while it waits.
// The auth reference and the services pointer are not owned and must stay valid until it finishes.
Async<Result<ReportGenerationData>> generate_bazi_report(api::AuthState& auth, platform::Services* services,
                                                         BaziGenerateReportInput input,
                                                         std::optional<std::string> locale) {
  auto clean = validate_bazi_report_input(std::move(input));
  if (!clean) co_return err(clean.error());
  // The body is built from the checked copy, not from input, which has been moved from by now.
  auto command = order_command("deepseek/generateReport", "八字报告生成",
                               "BAZI_REPORT_GENERATE_NETWORK_ERROR", locale, bazi_report_order_body(*clean));
  co_return co_await post_order(auth, services, std::move(command), "BAZI_REPORT_GENERATE_FAILED",
                                "BAZI_REPORT_GENERATE_INVALID_RESPONSE");
}

// Same course as generate_bazi_report, with its own validator, path and error codes, so a caller
// can tell from the code which kind of order failed.
Async<Result<ReportGenerationData>> generate_bazi_daily_report(api::AuthState& auth,
                                                               platform::Services* services,
                                                               BaziGenerateDailyReportInput input,
                                                               std::optional<std::string> locale) {
  auto clean = validate_bazi_daily_report_input(std::move(input));
  if (!clean) co_return err(clean.error());
  auto command =
      order_command("deepseek/generateDailyReport", "八字流日报告生成",
                    "BAZI_DAILY_REPORT_GENERATE_NETWORK_ERROR", locale, bazi_daily_report_order_body(*clean));
  co_return co_await post_order(auth, services, std::move(command), "BAZI_DAILY_REPORT_GENERATE_FAILED",
                                "BAZI_DAILY_REPORT_GENERATE_INVALID_RESPONSE");
}

}  // namespace kestrane::bazi
