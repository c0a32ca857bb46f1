// Ordering an AI bazi report: the checks and normal forms of the chart
// snapshot the front end sends (the records, BaziGenerateReportInput and the
// rest, are the command table's, read by the router), and the two commands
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
#include "core/command_records.hpp"
#include "core/result.hpp"

namespace kestrane::api {
struct AuthState;
}
namespace kestrane::platform {
struct Services;
}

namespace kestrane::bazi {

using nlohmann::json;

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

// The queued report from an answer's data, or nothing without a usable id.
std::optional<ReportGenerationData> read_report_generation(const json& data);

Async<Result<ReportGenerationData>> generate_bazi_report(api::AuthState& auth, platform::Services* services,
                                                         BaziGenerateReportInput input,
                                                         std::optional<std::string> locale);
Async<Result<ReportGenerationData>> generate_bazi_daily_report(api::AuthState& auth,
                                                               platform::Services* services,
                                                               BaziGenerateDailyReportInput input,
                                                               std::optional<std::string> locale);

}  // namespace kestrane::bazi
