// Ziwei reports on the API server: ordering one, following its progress,
// fetching it and listing them by type. The server writes the report after
// the order; the shell only reads what it answers, tolerantly, and keeps
// nothing between calls.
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
#include "ziwei/ziwei_inputs.hpp"

namespace kestrane::api {
struct AuthState;
}
namespace kestrane::platform {
struct Services;
}

namespace kestrane::ziwei {

inline constexpr std::size_t kReportBodyLimit = 4'194'304;
inline constexpr std::size_t kListBodyLimit = 4'194'304;
inline constexpr std::uint32_t kDefaultListLimit = 50;
inline constexpr std::uint32_t kMaxListLimit = 100;

// One report object of the server as an entry, or nothing when its id or
// type is unusable. `fallback_type` stands in for a type the object does not
// give (the list passes the type it asked for).
std::optional<ReportSummaryData> normalize_ziwei_report(const json& value,
                                                        const std::optional<std::string>& fallback_type);

// The progress answer's data read field by field; unusable fields take their
// defaults, nothing refuses it.
ReportProgressData read_report_progress(const json& data);

// The generation answer's data: the report id (at least 1) and the server's
// estimate, or nothing without a usable id.
std::optional<ReportGenerationData> read_report_generation(const json& data);

// The generation body: keys in byte order, the birth only for a request that
// still carries one. Nothing when the birth cannot be written.
std::optional<std::string> report_generation_body(const ZiweiGenerateReportInput& request);

// The list's page from the answer's data, given the checked type and the
// page and limit that were asked for.
ZiweiReportPageData ziwei_report_page(const std::optional<json>& data, const std::string& report_type,
                                      std::uint32_t page, std::uint32_t limit);

// The commands.
Async<Result<ReportGenerationData>> generate_ziwei_report(api::AuthState& auth, platform::Services* services,
                                                          ZiweiGenerateReportInput input,
                                                          std::optional<std::string> locale);
Async<Result<ReportData>> get_ziwei_report(api::AuthState& auth, platform::Services* services,
                                           std::int64_t report_id, std::optional<std::string> locale);
Async<Result<ReportProgressData>> get_ziwei_report_progress(api::AuthState& auth,
                                                            platform::Services* services,
                                                            std::int64_t report_id,
                                                            std::optional<std::string> locale);
Async<Result<ZiweiReportPageData>> list_ziwei_reports(api::AuthState& auth, platform::Services* services,
                                                      std::string report_type,
                                                      std::optional<std::uint32_t> page,
                                                      std::optional<std::uint32_t> limit,
                                                      std::optional<std::string> locale);

}  // namespace kestrane::ziwei
