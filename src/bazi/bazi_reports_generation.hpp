// Ordering an AI bazi report: the chart snapshot the front end sends, its
// reading (object or array form, with the snake_case keys and their
// camelCase spellings), its checks and normal forms, and the two commands
// that post the order and answer the queued report's id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/answer.hpp"
#include "core/async.hpp"
#include "core/result.hpp"

namespace kestrane::api {
struct AuthState;
}
namespace kestrane::platform {
struct Services;
}

namespace kestrane::bazi {

using nlohmann::json;

struct BaziReportDaYunInput {
  std::int32_t end_year = 0;
  std::string gan_zhi;
  std::int32_t start_age = 0;
  std::int32_t start_year = 0;
};
struct BaziReportLiuNianInput {
  std::string gan_zhi;
  std::int32_t year = 0;
};
struct BaziReportLiuYueInput {
  std::string date_time;
  std::string gan_zhi;
  std::string name;
};
struct BaziReportLiuRiInput {
  std::uint8_t day = 0;
  std::uint8_t month = 0;
  std::int32_t year = 0;
  std::string zhu;
};
struct BaziReportUserSnapshotInput {
  std::string bazi;
  std::string birth_time;
  BaziReportDaYunInput current_dayun;
  BaziReportLiuNianInput current_liu_nian;
  BaziReportLiuRiInput current_liu_ri;
  BaziReportLiuYueInput current_liu_yue;
  std::vector<BaziReportDaYunInput> da_yun_array;
  std::string gender;
  bool is_solar_time = false;
  std::string nick_name;
};
struct BaziGenerateReportInput {
  std::int64_t bazi_id = 0;
  std::string report_index;
  std::string report_type;
  BaziReportUserSnapshotInput user;
};
struct BaziGenerateDailyReportInput {
  std::string gan_zhi;
  std::string report_date;
  BaziReportUserSnapshotInput user;
};

// Field lists of the two command records, for the router's array form.
std::vector<std::string> bazi_generate_report_fields();
std::vector<std::string> bazi_generate_daily_report_fields();

// Readers; the error is the reader's message ("missing field `bazi`", ...).
Result<BaziGenerateReportInput> read_bazi_generate_report_input(const json& value);
Result<BaziGenerateDailyReportInput> read_bazi_generate_daily_report_input(const json& value);
Result<BaziReportUserSnapshotInput> read_bazi_report_user_snapshot(const json& value);
Result<BaziReportLiuYueInput> read_bazi_report_liu_yue_input(const json& value);
Result<BaziReportLiuRiInput> read_bazi_report_liu_ri_input(const json& value);
Result<BaziReportDaYunInput> read_bazi_report_dayun_input(const json& value);

// Checks and normal forms; the error is an upper-case code.
Result<std::string> check_bazi_report_ganzhi(std::string_view text);
Result<std::string> normalize_bazi_report_date(std::string_view text);
Result<std::string> normalize_bazi_report_date_time(std::string_view text);
Result<BaziReportDaYunInput> validate_bazi_report_dayun(BaziReportDaYunInput dayun);
Result<BaziReportUserSnapshotInput> validate_bazi_report_user(BaziReportUserSnapshotInput user);
Result<BaziGenerateReportInput> validate_bazi_report_input(BaziGenerateReportInput input);
Result<BaziGenerateDailyReportInput> validate_bazi_daily_report_input(BaziGenerateDailyReportInput input);

// The snapshot as the server is sent it (keys in byte order).
json serialize_bazi_report_user(const BaziReportUserSnapshotInput& user);
json bazi_report_order_body(const BaziGenerateReportInput& input);
json bazi_daily_report_order_body(const BaziGenerateDailyReportInput& input);

struct ReportGeneration {
  std::optional<std::string> estimated_end_time;
  std::int64_t report_id = 0;
};
// The queued report from an answer's data, or nothing without a usable id.
std::optional<ReportGeneration> read_report_generation(const json& data);
AnswerJson serialize_report_generation(const ReportGeneration& generation);

Async<CommandAnswer> generate_bazi_report(api::AuthState& auth, platform::Services* services,
                                          BaziGenerateReportInput input, std::optional<std::string> locale);
Async<CommandAnswer> generate_bazi_daily_report(api::AuthState& auth, platform::Services* services,
                                                BaziGenerateDailyReportInput input,
                                                std::optional<std::string> locale);

}  // namespace kestrane::bazi
