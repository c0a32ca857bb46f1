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

struct ZiweiReportEntry {
  std::int64_t id = 0;
  std::string report_type;
  std::optional<std::string> bazi_name;
  std::int64_t bazi_id = 0;
  std::optional<std::string> created_at;
  std::optional<std::string> estimated_end_time;
  std::string report_index = "0";
  std::int64_t status = 0;
  std::optional<std::string> title;
  bool operator==(const ZiweiReportEntry&) const = default;
};

struct ReportProgress {
  std::optional<std::int64_t> elapsed_seconds;
  std::optional<std::string> estimated_end_time;
  std::uint8_t progress_percentage = 0;
  std::optional<std::int64_t> remaining_seconds;
  std::int64_t status = 0;
  bool operator==(const ReportProgress&) const = default;
};

// One report object of the server as an entry, or nothing when its id or
// type is unusable. `fallback_type` stands in for a type the object does not
// give (the list passes the type it asked for).
std::optional<ZiweiReportEntry> normalize_ziwei_report(const json& value,
                                                       const std::optional<std::string>& fallback_type);

// The progress answer's data read field by field; unusable fields take their
// defaults, nothing refuses it.
ReportProgress read_report_progress(const json& data);

// The generation answer's data: the report id (at least 1) and the server's
// estimate, or nothing without a usable id.
struct ReportGeneration {
  std::int64_t report_id = 0;
  std::optional<std::string> estimated_end_time;
};
std::optional<ReportGeneration> read_report_generation(const json& data);

// The page's records, keys in the order the page reads them.
AnswerJson serialize_report_summary(const ZiweiReportEntry& entry);
AnswerJson serialize_report_record(const ZiweiReportEntry& entry, const json& answer_content);
AnswerJson serialize_report_generation(std::int64_t report_id,
                                       const std::optional<std::string>& estimated_end_time);
AnswerJson serialize_report_progress(const ReportProgress& progress);

// The generation body: keys in byte order, the birth only for a request that
// still carries one. Nothing when the birth cannot be written.
std::optional<std::string> report_generation_body(const ZiweiGenerateReportInput& request);

// The list's page from the answer's data, given the checked type and the
// page and limit that were asked for.
AnswerJson ziwei_report_page(const std::optional<json>& data, const std::string& report_type,
                             std::uint32_t page, std::uint32_t limit);

// The commands.
Async<CommandAnswer> generate_ziwei_report(api::AuthState& auth, platform::Services* services,
                                           ZiweiGenerateReportInput input, std::optional<std::string> locale);
Async<CommandAnswer> get_ziwei_report(api::AuthState& auth, platform::Services* services,
                                      std::int64_t report_id, std::optional<std::string> locale);
Async<CommandAnswer> get_ziwei_report_progress(api::AuthState& auth, platform::Services* services,
                                               std::int64_t report_id, std::optional<std::string> locale);
Async<CommandAnswer> list_ziwei_reports(api::AuthState& auth, platform::Services* services,
                                        std::string report_type, std::optional<std::uint64_t> page,
                                        std::optional<std::uint64_t> limit,
                                        std::optional<std::string> locale);

}  // namespace kestrane::ziwei
