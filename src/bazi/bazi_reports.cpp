#include "bazi/bazi_reports.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "api/json_readers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "core/text.hpp"

namespace kestrane::bazi {
namespace {

constexpr std::chrono::milliseconds kReportTimeout{20000};
constexpr std::size_t kReportBodyLimit = 4'194'304;
constexpr std::size_t kProgressBodyLimit = 1'048'576;
constexpr std::uint32_t kMaxPageLimit = 50;
constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

api::ServerCommand report_command(std::string method, std::string path, std::string_view label,
                                  std::size_t limit, std::string_view network_code,
                                  const std::optional<std::string>& locale) {
  auto command = api::signed_command(std::move(method), std::move(path), label, network_code, locale);
  command.timeout = kReportTimeout;
  command.byte_limit = limit;
  return command;
}

// A failed envelope answers the server's usable message, else the code.
std::string envelope_failure(api::ApiEnvelope envelope, std::string_view code) {
  return api::unwrap_api_envelope(std::move(envelope), code, code).error();
}

std::optional<std::uint64_t> in_u32(std::optional<std::int64_t> v) {
  if (!v || *v < 0 || static_cast<std::uint64_t>(*v) > kU32Max) return std::nullopt;
  return static_cast<std::uint64_t>(*v);
}

std::string trimmed(std::string_view text) {
  return std::string(trim_white_space(text));
}

}  // namespace

bool is_bazi_report_type(std::string_view text) {
  return text == "bazi_analysis" || text == "dayun_analysis" || text == "liunian_analysis" ||
         text == "liuyue_analysis" || text == "liuri_analysis";
}

std::optional<ReportSummaryData> normalize_bazi_report(const json& entry, std::int64_t fallback_bazi_id,
                                                       const std::optional<std::string>& fallback_type) {
  ReportSummaryData r;
  auto id = api::json_first_i64(entry, {"id", "reportId", "report_id"});
  if (!id || *id < 1) return std::nullopt;
  r.id = *id;

  auto type = api::json_first_string(entry, {"reportType", "report_type", "type"}, 48);
  if (!type) {
    if (fallback_type) {
      type = fallback_type;
    } else if (entry.is_object() && (entry.contains("reportDate") || entry.contains("report_date"))) {
      type = "liuri_analysis";
    } else {
      return std::nullopt;
    }
  }
  if (!is_bazi_report_type(*type)) return std::nullopt;
  if (fallback_type && !is_bazi_report_type(*fallback_type)) return std::nullopt;
  r.report_type = *type;

  r.report_index =
      api::json_first_string(entry, {"reportIndex", "report_index", "reportDate", "report_date"}, 64)
          .value_or("0");

  r.bazi_name = api::json_first_string(entry, {"baziName", "bazi_name"}, 120);
  if (!r.bazi_name) {
    if (const json* info = api::json_first_key(entry, {"baziInfo", "bazi_info"})) {
      r.bazi_name = api::json_first_string(*info, {"name"}, 120);
    }
  }

  if (r.report_type == "liuri_analysis") {
    r.bazi_id = 0;
  } else {
    const std::int64_t bazi_id = api::json_first_i64(entry, {"baziId", "bazi_id"}).value_or(fallback_bazi_id);
    r.bazi_id = bazi_id > 0 ? bazi_id : 0;
  }
  r.created_at = api::json_first_string(entry, {"createdAt", "created_at", "startTime", "start_time"}, 128);
  r.estimated_end_time =
      api::json_first_string(entry, {"estimatedEndTime", "estimated_end_time", "endTime", "end_time"}, 128);
  const auto status = api::json_first_i64(entry, {"status"});
  r.status = status && *status >= -1 && *status <= 3 ? *status : 0;
  r.title = api::json_first_string(entry, {"title"}, 200);
  return r;
}

ReportProgressData normalize_bazi_report_progress(const json& data) {
  ReportProgressData p;
  const auto status = api::json_first_i64(data, {"status"});
  p.status = status && *status >= -1 && *status <= 2 ? *status : 0;
  double percent = p.status == 2 ? 100.0 : 0.0;
  if (auto given = api::json_first_f64(data, {"progressPercentage", "progress_percentage", "progress"})) {
    percent = std::round(*given);  // halves away from zero
  }
  p.progress_percentage = static_cast<std::int64_t>(std::clamp(percent, 0.0, 100.0));
  if (auto v = api::json_first_i64(data, {"elapsedSeconds", "elapsed_seconds"}); v && *v >= 0)
    p.elapsed_seconds = *v;
  p.estimated_end_time = api::json_first_string(data, {"estimatedEndTime", "estimated_end_time"}, 128);
  if (auto v = api::json_first_i64(data, {"remainingSeconds", "remaining_seconds"}); v && *v >= 0)
    p.remaining_seconds = *v;
  return p;
}

// No data is no reports; data that holds no list is an answer we cannot
// read, never an empty list the user would take as "nothing ordered yet".
std::optional<std::vector<json>> collect_report_items(const std::optional<json>& data) {
  if (!data || data->is_null()) return std::vector<json>{};
  if (data->is_array()) return std::vector<json>(data->begin(), data->end());
  const json* member = api::json_first_key(*data, {"list", "reports", "items"});
  if (member && member->is_array()) return std::vector<json>(member->begin(), member->end());
  if (member && member->is_null()) return std::vector<json>{};
  return std::nullopt;
}

void sort_reports_newest_first(std::vector<ReportSummaryData>& reports) {
  std::stable_sort(reports.begin(), reports.end(),
                   [](const ReportSummaryData& a, const ReportSummaryData& b) { return a.id > b.id; });
}

ReportPageRequest normalize_report_page_request(std::optional<std::uint64_t> limit,
                                                std::optional<std::uint64_t> page) {
  ReportPageRequest r;
  if (limit) r.limit = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*limit, 1, kMaxPageLimit));
  if (page && *page > 0) r.page = static_cast<std::uint32_t>(std::min<std::uint64_t>(*page, kU32Max));
  return r;
}

BaziReportPageData bazi_report_page(const json& data, std::vector<ReportSummaryData> kept,
                                    const ReportPageRequest& request) {
  const json* pagination = api::json_first_key(data, {"pagination"});
  const json& source = pagination ? *pagination : data;
  std::uint64_t total = kept.size();
  if (auto v = api::json_first_i64(source, {"total"}); v && *v >= 0) total = static_cast<std::uint64_t>(*v);
  std::uint64_t limit = in_u32(api::json_first_i64(source, {"limit"})).value_or(request.limit);
  limit = std::clamp<std::uint64_t>(limit, 1, kMaxPageLimit);
  std::uint64_t page = in_u32(api::json_first_i64(source, {"page"})).value_or(request.page);
  if (page == 0) page = 1;
  std::uint64_t total_pages = 0;
  if (auto v = in_u32(api::json_first_i64(source, {"totalPages", "total_pages"}))) {
    total_pages = *v;
  } else if (total > 0) {
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t sum = total > max - (limit - 1) ? max : total + limit - 1;
    total_pages = std::min<std::uint64_t>(sum / limit, kU32Max);
  }
  // The answer's numbers are the page's (53-bit) integers; a total past that
  // is no count a page shows.
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return BaziReportPageData{std::move(kept), static_cast<std::int64_t>(limit),
                            static_cast<std::int64_t>(page), static_cast<std::int64_t>(std::min(total, kMax)),
                            static_cast<std::int64_t>(total_pages)};
}

Async<Result<std::vector<ReportSummaryData>>> list_bazi_reports(api::AuthState& auth,
                                                                platform::Services* services,
                                                                std::int64_t bazi_id,
                                                                std::optional<std::string> locale) {
  if (bazi_id < 0) co_return err("INVALID_BAZI_REPORT_ID");
  auto command = report_command("POST", "deepseek/getReports", "八字报告列表", kReportBodyLimit,
                                "BAZI_REPORTS_NETWORK_ERROR", locale);
  command.json_body = json{{"bazi_id", bazi_id}};
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) co_return err(envelope_failure(std::move(*envelope), "BAZI_REPORTS_LOAD_FAILED"));
  auto items = collect_report_items(envelope->data);
  if (!items) co_return err("BAZI_REPORTS_INVALID_RESPONSE");
  std::vector<ReportSummaryData> reports;
  for (const auto& entry : *items) {
    auto report = normalize_bazi_report(entry, bazi_id, std::nullopt);
    if (!report) continue;
    if (report->report_type == "liuri_analysis" && bazi_id != 0) continue;
    reports.push_back(std::move(*report));
  }
  sort_reports_newest_first(reports);
  co_return reports;
}

Async<Result<BaziReportPageData>> list_bazi_reports_by_type(api::AuthState& auth,
                                                            platform::Services* services,
                                                            std::string report_type,
                                                            std::optional<std::uint32_t> limit,
                                                            std::optional<std::uint32_t> page,
                                                            std::optional<std::string> locale) {
  const std::string type = trimmed(report_type);
  if (!is_bazi_report_type(type)) co_return err("INVALID_BAZI_REPORT_TYPE");
  const ReportPageRequest request = normalize_report_page_request(limit, page);
  const std::string path = "deepseek/getReportsByType?type=" + type +
                           "&page=" + std::to_string(request.page) +
                           "&limit=" + std::to_string(request.limit) + "&status=1,2";
  auto command =
      report_command("GET", path, "八字分类报告列表", kReportBodyLimit, "BAZI_REPORTS_NETWORK_ERROR", locale);
  command.retry = true;
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) co_return err(envelope_failure(std::move(*envelope), "BAZI_REPORTS_LOAD_FAILED"));
  auto items = collect_report_items(envelope->data);
  if (!items) co_return err("BAZI_REPORTS_INVALID_RESPONSE");
  std::vector<ReportSummaryData> reports;
  for (const auto& entry : *items) {
    auto report = normalize_bazi_report(entry, 0, type);
    if (!report || (report->status != 1 && report->status != 2)) continue;
    reports.push_back(std::move(*report));
  }
  sort_reports_newest_first(reports);
  co_return bazi_report_page(envelope->data.value_or(json()), std::move(reports), request);
}

Async<Result<ReportDetailData>> get_bazi_report(api::AuthState& auth, platform::Services* services,
                                                std::int64_t bazi_id, std::int64_t report_id,
                                                std::string report_type, std::optional<std::string> locale) {
  if (report_id < 1 || bazi_id < 0) co_return err("INVALID_BAZI_REPORT_ID");
  const std::string type = trimmed(report_type);
  if (!is_bazi_report_type(type)) co_return err("INVALID_BAZI_REPORT_TYPE");
  if (type == "liuri_analysis" && bazi_id != 0) co_return err("INVALID_BAZI_DAILY_REPORT_PROFILE");
  auto command = report_command("GET", "deepseek/getReport/" + std::to_string(report_id) + "?type=" + type,
                                "八字报告", kReportBodyLimit, "BAZI_REPORT_NETWORK_ERROR", locale);
  command.retry = true;
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) co_return err(envelope_failure(std::move(*envelope), "BAZI_REPORT_LOAD_FAILED"));
  if (!envelope->data) co_return err("BAZI_REPORT_INVALID_RESPONSE");
  const json& data = *envelope->data;
  const json* member = api::json_first_key(data, {"report"});
  const json& report_object = member ? *member : data;
  auto report = normalize_bazi_report(report_object, bazi_id, type);
  if (!report) co_return err("BAZI_REPORT_INVALID_RESPONSE");
  const json* content = api::json_first_key(report_object, {"answerContent", "answer_content"});
  ReportDetailData detail;
  static_cast<ReportSummaryData&>(detail) = std::move(*report);
  detail.answer_content = content ? *content : json(nullptr);
  co_return detail;
}

Async<Result<ReportProgressData>> get_bazi_report_progress(api::AuthState& auth, platform::Services* services,
                                                           std::int64_t report_id, std::string report_type,
                                                           std::optional<std::string> locale) {
  if (report_id < 1) co_return err("INVALID_BAZI_REPORT_ID");
  const std::string type = trimmed(report_type);
  if (!is_bazi_report_type(type)) co_return err("INVALID_BAZI_REPORT_TYPE");
  const std::string word = type == "liuri_analysis" ? "daily/progress" : "progress";
  auto command = report_command("GET", "deepseek/" + word + "/" + std::to_string(report_id), "八字报告进度",
                                kProgressBodyLimit, "BAZI_REPORT_PROGRESS_NETWORK_ERROR", locale);
  command.retry = true;
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0)
    co_return err(envelope_failure(std::move(*envelope), "BAZI_REPORT_PROGRESS_LOAD_FAILED"));
  // Progress that is not a record, or a status that is not a number, would
  // otherwise read as "not generated".
  if (!envelope->data || !envelope->data->is_object()) co_return err("BAZI_REPORT_PROGRESS_INVALID_RESPONSE");
  if (const json* status = api::json_first_key(*envelope->data, {"status"});
      status && !status->is_null() && !api::json_first_i64(*envelope->data, {"status"}))
    co_return err("BAZI_REPORT_PROGRESS_INVALID_RESPONSE");
  co_return normalize_bazi_report_progress(*envelope->data);
}

}  // namespace kestrane::bazi
