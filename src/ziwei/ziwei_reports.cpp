#include "ziwei/ziwei_reports.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "api/json_readers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "api/session.hpp"
#include "platform/services.hpp"

namespace kestrane::ziwei {
namespace {

constexpr std::chrono::milliseconds kReportTimeout{20000};
constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kTimeChars = 128;

// The session is read before anything else of the request is looked at, and
// the request then carries that session (and its generation) to the road.
api::ServerCommand report_command(std::string method, std::string path, std::string_view label,
                                  std::size_t limit, std::string_view network_code, bool retry,
                                  std::optional<std::string> locale) {
  auto command =
      api::signed_command(std::move(method), std::move(path), label, network_code, std::move(locale));
  command.timeout = kReportTimeout;
  command.byte_limit = limit;
  command.retry = retry;
  return command;
}

Result<api::SessionSnapshot> read_session(api::AuthState& auth, platform::Services* services) {
  return api::read_session_token(auth, services ? services->secrets : nullptr);
}

}  // namespace

std::optional<ReportSummaryData> normalize_ziwei_report(const json& v,
                                                        const std::optional<std::string>& fallback_type) {
  if (!v.is_object()) return std::nullopt;
  ReportSummaryData entry;
  const auto id = api::json_first_i64(v, {"id", "reportId", "report_id"});
  if (!id || *id < 1) return std::nullopt;
  entry.id = *id;

  auto type = api::json_first_string(v, {"reportType", "report_type", "type"}, 48);
  if (!type && fallback_type && !fallback_type->empty()) type = fallback_type;
  if (!type || !is_ziwei_report_type(*type)) return std::nullopt;
  entry.report_type = std::move(*type);

  entry.bazi_name = api::json_first_string(v, {"baziName", "bazi_name"}, 120);
  if (!entry.bazi_name) {
    // The first of the two members that exists decides, usable or not.
    if (auto it = v.find("baziInfo"); it != v.end()) {
      entry.bazi_name = api::json_first_string(*it, {"name"}, 120);
    } else if (auto snake = v.find("bazi_info"); snake != v.end()) {
      entry.bazi_name = api::json_first_string(*snake, {"name"}, 120);
    }
  }
  const auto bazi_id = api::json_first_i64(v, {"baziId", "bazi_id"});
  entry.bazi_id = bazi_id && *bazi_id >= 1 ? *bazi_id : 0;
  entry.created_at =
      api::json_first_string(v, {"createdAt", "created_at", "startTime", "start_time"}, kTimeChars);
  entry.estimated_end_time = api::json_first_string(
      v, {"estimatedEndTime", "estimated_end_time", "endTime", "end_time"}, kTimeChars);
  entry.report_index = api::json_first_string(v, {"reportIndex", "report_index"}, 32).value_or("0");
  const auto status = api::json_first_i64(v, {"status"});
  entry.status = status && *status >= -1 && *status <= 2 ? *status : 0;
  entry.title = api::json_first_string(v, {"title"}, 200);
  return entry;
}

ReportProgressData read_report_progress(const json& data) {
  ReportProgressData p;
  const auto status = api::json_first_i64(data, {"status"});
  p.status = status && *status >= -1 && *status <= 2 ? *status : 0;
  const auto share = api::json_first_f64(data, {"progressPercentage", "progress_percentage", "progress"});
  if (share) {
    // std::round takes halves away from zero.
    p.progress_percentage = static_cast<std::int64_t>(std::clamp(std::round(*share), 0.0, 100.0));
  } else {
    p.progress_percentage = p.status == 2 ? 100 : 0;
  }
  const auto elapsed = api::json_first_i64(data, {"elapsedSeconds", "elapsed_seconds"});
  if (elapsed && *elapsed >= 0) p.elapsed_seconds = elapsed;
  p.estimated_end_time = api::json_first_string(data, {"estimatedEndTime", "estimated_end_time"}, kTimeChars);
  const auto remaining = api::json_first_i64(data, {"remainingSeconds", "remaining_seconds"});
  if (remaining && *remaining >= 0) p.remaining_seconds = remaining;
  return p;
}

std::optional<ReportGenerationData> read_report_generation(const json& data) {
  const auto id = api::json_first_i64(data, {"reportId", "report_id", "id"});
  if (!id || *id < 1) return std::nullopt;
  return ReportGenerationData{
      api::json_first_string(data, {"estimatedEndTime", "estimated_end_time"}, kTimeChars), *id};
}

std::optional<std::string> report_generation_body(const ZiweiGenerateReportInput& r) {
  AnswerJson body = AnswerJson::object();
  body["bazi_id"] = r.bazi_id;
  if (r.birth_info) {
    auto birth = ziwei_birth_info_to_json(*r.birth_info);
    if (!birth) return std::nullopt;
    body["birthInfo"] = std::move(*birth);
  }
  body["dayDivide"] = r.day_divide;
  body["report_index"] = r.report_index;
  body["report_type"] = r.report_type;
  body["version"] = 1;
  return dump_json(body);
}

ZiweiReportPageData ziwei_report_page(const std::optional<json>& data, const std::string& report_type,
                                      std::uint32_t page, std::uint32_t limit) {
  std::vector<json> raw;
  if (data) {
    if (data->is_array()) {
      raw.assign(data->begin(), data->end());
    } else if (const json* items = api::json_first_key(*data, {"list", "reports", "items"});
               items && items->is_array()) {
      raw.assign(items->begin(), items->end());
    }
  }
  std::vector<ReportSummaryData> entries;
  for (const auto& item : raw) {
    if (auto entry = normalize_ziwei_report(item, report_type)) entries.push_back(std::move(*entry));
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id > b.id; });

  static const json kNone = json::object();
  const json* paging = &kNone;
  if (data) {
    paging = &*data;
    if (data->is_object()) {
      if (auto it = data->find("pagination"); it != data->end()) paging = &*it;
    }
  }
  const auto u32_of = [&](api::Aliases keys) -> std::optional<std::uint32_t> {
    const auto n = api::json_first_i64(*paging, keys);
    if (!n || *n < 0 || static_cast<std::uint64_t>(*n) > kU32Max) return std::nullopt;
    return static_cast<std::uint32_t>(*n);
  };
  const auto total_given = api::json_first_i64(*paging, {"total"});
  const std::int64_t total =
      total_given && *total_given >= 0 ? *total_given : static_cast<std::int64_t>(entries.size());
  std::uint32_t page_limit = u32_of({"limit"}).value_or(limit);
  page_limit = std::clamp<std::uint32_t>(page_limit, 1, kMaxListLimit);
  const std::uint32_t page_number = std::max<std::uint32_t>(u32_of({"page"}).value_or(page), 1);
  std::uint64_t total_pages = 0;
  if (auto given = u32_of({"totalPages", "total_pages"})) {
    total_pages = *given;
  } else if (total > 0) {
    const auto t = static_cast<std::uint64_t>(total);
    total_pages = std::min<std::uint64_t>((t + page_limit - 1) / page_limit, kU32Max);
  }

  return ZiweiReportPageData{std::move(entries), page_limit, page_number, total,
                             static_cast<std::int64_t>(total_pages)};
}

Async<Result<ReportGenerationData>> generate_ziwei_report(api::AuthState& auth, platform::Services* services,
                                                          ZiweiGenerateReportInput input,
                                                          std::optional<std::string> locale) {
  auto session = read_session(auth, services);
  if (!session) co_return err(session.error());
  auto request = validate_ziwei_report_request(std::move(input));
  if (!request) co_return err(request.error());
  auto body = report_generation_body(*request);
  if (!body) co_return err(std::string(kInvalidBirthInfo));
  auto command = report_command("POST", "ziwei/generateReport", "紫微报告生成", api::kDefaultBodyLimit,
                                "ZIWEI_GENERATE_NETWORK_ERROR", false, std::move(locale));
  command.session = std::move(*session);
  command.json_text = std::move(*body);
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  auto data = api::unwrap_api_envelope(std::move(*envelope), "ZIWEI_GENERATE_FAILED",
                                       "ZIWEI_GENERATE_INVALID_RESPONSE");
  if (!data) co_return err(data.error());
  auto generation = read_report_generation(*data);
  if (!generation) co_return err("ZIWEI_GENERATE_INVALID_RESPONSE");
  co_return std::move(*generation);
}

Async<Result<ReportData>> get_ziwei_report(api::AuthState& auth, platform::Services* services,
                                           std::int64_t report_id, std::optional<std::string> locale) {
  if (report_id < 1) co_return err("INVALID_ZIWEI_REPORT_ID");
  auto session = read_session(auth, services);
  if (!session) co_return err(session.error());
  auto command = report_command("GET", "ziwei/getReport/" + std::to_string(report_id), "紫微报告",
                                kReportBodyLimit, "ZIWEI_REPORT_NETWORK_ERROR", true, std::move(locale));
  command.session = std::move(*session);
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  auto data = api::unwrap_api_envelope(std::move(*envelope), "ZIWEI_REPORT_LOAD_FAILED",
                                       "ZIWEI_REPORT_INVALID_RESPONSE");
  if (!data) co_return err(data.error());
  const json* report = &*data;
  if (data->is_object()) {
    if (auto it = data->find("report"); it != data->end()) report = &*it;
  }
  auto entry = normalize_ziwei_report(*report, std::nullopt);
  if (!entry) co_return err("ZIWEI_REPORT_INVALID_RESPONSE");
  const json* content = api::json_first_key(*report, {"answerContent", "answer_content"});
  ReportData out;
  static_cast<ReportSummaryData&>(out) = std::move(*entry);
  out.answer_content = content ? *content : json(nullptr);
  co_return out;
}

Async<Result<ReportProgressData>> get_ziwei_report_progress(api::AuthState& auth,
                                                            platform::Services* services,
                                                            std::int64_t report_id,
                                                            std::optional<std::string> locale) {
  if (report_id < 1) co_return err("INVALID_ZIWEI_REPORT_ID");
  auto session = read_session(auth, services);
  if (!session) co_return err(session.error());
  auto command =
      report_command("GET", "ziwei/progress/" + std::to_string(report_id), "紫微报告进度",
                     api::kDefaultBodyLimit, "ZIWEI_PROGRESS_NETWORK_ERROR", true, std::move(locale));
  command.session = std::move(*session);
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  auto data = api::unwrap_api_envelope(std::move(*envelope), "ZIWEI_PROGRESS_LOAD_FAILED",
                                       "ZIWEI_PROGRESS_INVALID_RESPONSE");
  if (!data) co_return err(data.error());
  co_return read_report_progress(*data);
}

Async<Result<ZiweiReportPageData>> list_ziwei_reports(api::AuthState& auth, platform::Services* services,
                                                      std::string report_type,
                                                      std::optional<std::uint32_t> page,
                                                      std::optional<std::uint32_t> limit,
                                                      std::optional<std::string> locale) {
  auto session = read_session(auth, services);
  if (!session) co_return err(session.error());
  auto type = validate_ziwei_report_type(report_type);
  if (!type) co_return err(type.error());
  const auto asked_limit = static_cast<std::uint32_t>(
      std::clamp<std::uint32_t>(limit.value_or(kDefaultListLimit), 1, kMaxListLimit));
  const auto asked_page = std::max<std::uint32_t>(page.value_or(1), 1);
  const std::string path = "ziwei/getReportsByType?type=" + *type + "&page=" + std::to_string(asked_page) +
                           "&limit=" + std::to_string(asked_limit);
  auto command = report_command("GET", path, "紫微报告列表", kListBodyLimit, "ZIWEI_REPORTS_NETWORK_ERROR",
                                true, std::move(locale));
  command.session = std::move(*session);
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) {
    co_return err(api::unwrap_api_envelope(std::move(*envelope), "ZIWEI_REPORTS_LOAD_FAILED",
                                           "ZIWEI_REPORTS_LOAD_FAILED")
                      .error());
  }
  co_return ziwei_report_page(envelope->data, *type, asked_page, asked_limit);
}

}  // namespace kestrane::ziwei
