// AI-written bazi reports on the API server: the records the report commands
// answer, the tolerant reading of the server's report entries, and the list,
// fetch and progress commands. The shell keeps no copy of a report.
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

// A report of one user is a ReportSummaryData of the command table; its
// progress a ReportProgressData.

// The five types, exactly (no trimming, no case folding).
bool is_bazi_report_type(std::string_view text);

// One report entry of a server answer, or nothing when it is not a usable
// report. The fallbacks stand in for what the entry leaves out.
std::optional<ReportSummaryData> normalize_bazi_report(const json& entry, std::int64_t fallback_bazi_id,
                                                       const std::optional<std::string>& fallback_type);
// Never fails: every bad field falls back to its default.
ReportProgressData normalize_bazi_report_progress(const json& data);

// The report entries of an answer's data: the data itself when it is an
// array, else the first present of `list`, `reports`, `items` when that is one.
std::optional<std::vector<json>> collect_report_items(const std::optional<json>& data);
// Largest id first; equal ids keep the server's order.
void sort_reports_newest_first(std::vector<ReportSummaryData>& reports);

struct ReportPageRequest {
  std::uint32_t limit = 30;
  std::uint32_t page = 1;
};
// The request's page after its defaults and bounds.
ReportPageRequest normalize_report_page_request(std::optional<std::uint64_t> limit,
                                                std::optional<std::uint64_t> page);
// The page record of a by-type answer, from the data's paging fields and
// the reports kept.
BaziReportPageData bazi_report_page(const json& data, std::vector<ReportSummaryData> kept,
                                    const ReportPageRequest& request);

Async<Result<std::vector<ReportSummaryData>>> list_bazi_reports(api::AuthState& auth,
                                                                platform::Services* services,
                                                                std::int64_t bazi_id,
                                                                std::optional<std::string> locale);
Async<Result<BaziReportPageData>> list_bazi_reports_by_type(
    api::AuthState& auth, platform::Services* services, std::string report_type,
    std::optional<std::uint32_t> limit, std::optional<std::uint32_t> page, std::optional<std::string> locale);
Async<Result<ReportDetailData>> get_bazi_report(api::AuthState& auth, platform::Services* services,
                                                std::int64_t bazi_id, std::int64_t report_id,
                                                std::string report_type, std::optional<std::string> locale);
Async<Result<ReportProgressData>> get_bazi_report_progress(api::AuthState& auth, platform::Services* services,
                                                           std::int64_t report_id, std::string report_type,
                                                           std::optional<std::string> locale);

}  // namespace kestrane::bazi
