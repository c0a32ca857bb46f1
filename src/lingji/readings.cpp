#include "lingji/readings.hpp"

#include <chrono>
#include <utility>

#include "api/json_readers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "lingji/reading_rules.hpp"

namespace kestrane::lingji {

// clang-format off
const ReadingFamily kHaomaFamily{
    "haoma",
    "号码保存", "HAOMA_SAVE_NETWORK_ERROR", "HAOMA_SAVE_FAILED", "HAOMA_SAVE_INVALID_RESPONSE",
    "INVALID_HAOMA_RECORD_ID",
    "号码报告生成", "HAOMA_GENERATE_NETWORK_ERROR", "HAOMA_GENERATE_FAILED",
    "号码报告", "HAOMA_REPORT_NETWORK_ERROR", "HAOMA_REPORT_LOAD_FAILED", "HAOMA_REPORT_INVALID_RESPONSE",
    "号码历史", "HAOMA_RECORDS_NETWORK_ERROR", "HAOMA_RECORDS_LOAD_FAILED",
    {"INVALID_HAOMA_CURSOR", "INVALID_HAOMA_STATUS", "INVALID_HAOMA_FILTER_DATE", "INVALID_HAOMA_FILTER_RANGE"},
    "号码删除", "INVALID_HAOMA_RECORD_IDS", "HAOMA_DELETE_NETWORK_ERROR", "HAOMA_DELETE_FAILED",
};
const ReadingFamily kDreamFamily{
    "jiemeng",
    "梦境保存", "DREAM_SAVE_NETWORK_ERROR", "DREAM_SAVE_FAILED", "DREAM_SAVE_INVALID_RESPONSE",
    "INVALID_DREAM_RECORD_ID",
    "解梦报告生成", "DREAM_GENERATE_NETWORK_ERROR", "DREAM_GENERATE_FAILED",
    "解梦报告", "DREAM_REPORT_NETWORK_ERROR", "DREAM_REPORT_LOAD_FAILED", "DREAM_REPORT_INVALID_RESPONSE",
    "解梦历史", "DREAM_RECORDS_NETWORK_ERROR", "DREAM_RECORDS_LOAD_FAILED",
    {"INVALID_DREAM_CURSOR", "INVALID_DREAM_STATUS", "INVALID_DREAM_FILTER_DATE", "INVALID_DREAM_FILTER_RANGE"},
    "梦境删除", "INVALID_DREAM_RECORD_IDS", "DREAM_DELETE_NETWORK_ERROR", "DREAM_DELETE_FAILED",
};
const ReadingFamily kKlineFamily{
    "kline",
    "人生K线保存", "KLINE_SAVE_NETWORK_ERROR", "KLINE_SAVE_FAILED", "KLINE_SAVE_INVALID_RESPONSE",
    "INVALID_KLINE_RECORD_ID",
    "人生K线报告生成", "KLINE_GENERATE_NETWORK_ERROR", "KLINE_GENERATE_FAILED",
    "人生K线报告", "KLINE_REPORT_NETWORK_ERROR", "KLINE_REPORT_LOAD_FAILED", "KLINE_REPORT_INVALID_RESPONSE",
    "人生K线历史", "KLINE_RECORDS_NETWORK_ERROR", "KLINE_RECORDS_LOAD_FAILED",
    {"INVALID_KLINE_CURSOR", "INVALID_KLINE_STATUS", {}, {}},
    "人生K线删除", "INVALID_KLINE_RECORD_IDS", "KLINE_DELETE_NETWORK_ERROR", "KLINE_DELETE_FAILED",
};
// clang-format on

namespace {

constexpr std::chrono::milliseconds kReadingTimeout{20000};
constexpr std::size_t kReadingWriteLimit = 1'048'576;
constexpr std::size_t kReadingReadLimit = 4'194'304;
constexpr std::size_t kReadingTimeCap = 128;

// A save, a generation or a deletion: sent once. A list or a report: a
// reading GET, repeated once by the road's rule.
api::ServerCommand reading_command(std::string method, std::string path, std::string_view label,
                                   std::string_view network_code, Locale locale) {
  const bool reading = method == "GET";
  auto command =
      api::signed_command(std::move(method), std::move(path), label, network_code, std::move(locale));
  command.timeout = kReadingTimeout;
  command.retry = reading;
  command.byte_limit = reading ? kReadingReadLimit : kReadingWriteLimit;
  return command;
}

// The save's road up to the record: the answer's `data`, or the failure.
Async<Result<json>> post_save(api::AuthState& auth, platform::Services* services, const ReadingFamily& f,
                              json body, Locale locale) {
  auto command =
      reading_command("POST", std::string(f.path), f.save_label, f.save_network, std::move(locale));
  command.json_body = std::move(body);
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  co_return api::unwrap_api_envelope(std::move(*envelope), f.save_failed, f.save_invalid);
}

// The record the server answered, else the one built from the request when
// the answer carries at least its id.
template <class Record, class Input>
Result<Record> saved_record(const json& data, std::optional<Record> (*convert)(const json&, bool),
                            Record (*from_input)(std::int64_t, const Input&), const Input& checked,
                            std::string_view invalid_code) {
  if (auto record = convert(data, false)) return std::move(*record);
  const auto id = api::json_first_i64(data, {"id"});
  if (!id || *id < 1) return err(std::string(invalid_code));
  return from_input(*id, checked);
}

// A report's `data`, or the failure.
Async<Result<json>> fetch_report(api::AuthState& auth, platform::Services* services, const ReadingFamily& f,
                                 std::int64_t record_id, Locale locale) {
  auto command = reading_command("GET", std::string(f.path) + "/report/" + std::to_string(record_id),
                                 f.report_label, f.report_network, std::move(locale));
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  co_return api::unwrap_api_envelope(std::move(*envelope), f.report_failed, f.report_invalid);
}

// The record inside a report's data: its `record` object, else its `report`
// object, else the data itself.
const json& report_record(const json& data) {
  for (const char* key : {"record", "report"}) {
    const json* member = data.is_object() ? api::json_first_key(data, {key}) : nullptr;
    if (member && member->is_object()) return *member;
  }
  return data;
}

// A list answer's whole body, or the failure.
Async<Result<json>> fetch_list(api::AuthState& auth, platform::Services* services, const ReadingFamily& f,
                               std::string query, Locale locale) {
  auto command =
      reading_command("GET", std::string(f.path) + query, f.list_label, f.list_network, std::move(locale));
  co_return co_await api::call_json(auth, services, std::move(command));
}

}  // namespace

// ---- saves ----

Async<Result<HaomaRecordData>> save_haoma_record(api::AuthState& auth, platform::Services* services,
                                                 HaomaSaveInput input, Locale locale) {
  auto checked = validate_haoma_save_input(std::move(input));
  if (!checked) co_return err(checked.error());
  const auto& f = kHaomaFamily;
  auto data = co_await post_save(auth, services, f, build_haoma_save_body(*checked), std::move(locale));
  if (!data) co_return err(data.error());
  co_return saved_record(*data, &normalize_haoma_record, &build_haoma_record_from_input, *checked,
                         f.save_invalid);
}

Async<Result<DreamRecordData>> save_dream_record(api::AuthState& auth, platform::Services* services,
                                                 DreamSaveInput input, Locale locale) {
  auto checked = validate_dream_save_input(std::move(input));
  if (!checked) co_return err(checked.error());
  const auto& f = kDreamFamily;
  auto data = co_await post_save(auth, services, f, build_dream_save_body(*checked), std::move(locale));
  if (!data) co_return err(data.error());
  co_return saved_record(*data, &normalize_dream_record, &build_dream_record_from_input, *checked,
                         f.save_invalid);
}

Async<Result<KlineRecordData>> save_kline_record(api::AuthState& auth, platform::Services* services,
                                                 KlineSaveInput input, Locale locale) {
  auto checked = validate_kline_save_input(std::move(input));
  if (!checked) co_return err(checked.error());
  const auto& f = kKlineFamily;
  auto data = co_await post_save(auth, services, f, build_kline_save_body(*checked), std::move(locale));
  if (!data) co_return err(data.error());
  co_return saved_record(*data, &normalize_kline_record, &build_kline_record_from_input, *checked,
                         f.save_invalid);
}

// ---- report generation ----

Async<Result<RecordReportGenerationData>> generate_reading_report(api::AuthState& auth,
                                                                  platform::Services* services,
                                                                  const ReadingFamily& f,
                                                                  std::int64_t record_id, Locale locale) {
  if (record_id < 1) co_return err(std::string(f.invalid_id));
  auto command = reading_command("POST", std::string(f.path) + "/generate-report", f.generate_label,
                                 f.generate_network, std::move(locale));
  command.json_body = json{{"id", record_id}};
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) co_return err(api::server_message_or(envelope->message, f.generate_failed));
  const json data = envelope->data.value_or(json());
  RecordReportGenerationData answer;
  answer.record_id = record_id;
  const auto status = api::json_first_i64(data, {"status"});
  answer.status = status && *status >= -1 && *status <= 2 ? *status : 1;
  answer.estimated_end_time =
      api::json_first_string(data, {"estimatedEndTime", "estimated_end_time"}, kReadingTimeCap);
  co_return answer;
}

// ---- reports ----

Async<Result<HaomaRecordData>> get_haoma_report(api::AuthState& auth, platform::Services* services,
                                                std::int64_t record_id, Locale locale) {
  const auto& f = kHaomaFamily;
  if (record_id < 1) co_return err(std::string(f.invalid_id));
  auto data = co_await fetch_report(auth, services, f, record_id, std::move(locale));
  if (!data) co_return err(data.error());
  auto record = normalize_haoma_record(report_record(*data), true);
  if (!record) co_return err(std::string(f.report_invalid));
  co_return std::move(*record);
}

Async<Result<DreamRecordData>> get_dream_report(api::AuthState& auth, platform::Services* services,
                                                std::int64_t record_id, Locale locale) {
  const auto& f = kDreamFamily;
  if (record_id < 1) co_return err(std::string(f.invalid_id));
  auto data = co_await fetch_report(auth, services, f, record_id, std::move(locale));
  if (!data) co_return err(data.error());
  auto record = normalize_dream_record(report_record(*data), true);
  if (!record) co_return err(std::string(f.report_invalid));
  co_return std::move(*record);
}

Async<Result<KlineReportData>> get_kline_report(api::AuthState& auth, platform::Services* services,
                                                std::int64_t record_id, Locale locale) {
  const auto& f = kKlineFamily;
  if (record_id < 1) co_return err(std::string(f.invalid_id));
  auto data = co_await fetch_report(auth, services, f, record_id, std::move(locale));
  if (!data) co_return err(data.error());
  auto report = normalize_kline_report(*data, record_id);
  if (!report) co_return err(std::string(f.report_invalid));
  co_return std::move(*report);
}

// ---- lists ----

Async<Result<LingjiRecordPageData<HaomaRecordData>>> list_haoma_records(api::AuthState& auth,
                                                                        platform::Services* services,
                                                                        HaomaListInput query, Locale locale) {
  const auto& f = kHaomaFamily;
  auto sent = list_query(query, f.query);
  if (!sent) co_return err(sent.error());
  auto body = co_await fetch_list(auth, services, f, std::move(*sent), std::move(locale));
  if (!body) co_return err(body.error());
  co_return shape_record_page<HaomaRecordData>(*body, page_size(query.limit), &normalize_haoma_record,
                                               f.list_failed);
}

Async<Result<LingjiRecordPageData<DreamRecordData>>> list_dream_records(api::AuthState& auth,
                                                                        platform::Services* services,
                                                                        DreamListInput query, Locale locale) {
  const auto& f = kDreamFamily;
  auto sent = list_query(query, f.query);
  if (!sent) co_return err(sent.error());
  auto body = co_await fetch_list(auth, services, f, std::move(*sent), std::move(locale));
  if (!body) co_return err(body.error());
  co_return shape_record_page<DreamRecordData>(*body, page_size(query.limit), &normalize_dream_record,
                                               f.list_failed);
}

Async<Result<LingjiRecordPageData<KlineRecordData>>> list_kline_records(api::AuthState& auth,
                                                                        platform::Services* services,
                                                                        KlineListInput query, Locale locale) {
  const auto& f = kKlineFamily;
  auto sent = kline_list_query(query, f.query);
  if (!sent) co_return err(sent.error());
  auto body = co_await fetch_list(auth, services, f, std::move(*sent), std::move(locale));
  if (!body) co_return err(body.error());
  co_return shape_record_page<KlineRecordData>(*body, page_size(query.limit), &normalize_kline_record,
                                               f.list_failed);
}

// ---- deletion ----

Async<Result<Unit>> delete_readings(api::AuthState& auth, platform::Services* services,
                                    const ReadingFamily& f, std::vector<std::int64_t> ids, Locale locale) {
  if (!is_valid_id_list(ids)) co_return err(std::string(f.invalid_ids));
  auto command =
      reading_command("DELETE", std::string(f.path), f.delete_label, f.delete_network, std::move(locale));
  command.json_body = json{{"ids", std::move(ids)}};
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) co_return err(api::server_message_or(envelope->message, f.delete_failed));
  co_return Unit{};
}

// ---- the bodies, by command name ----

void register_reading_commands(BodyRegistry& r) {
  r.add<cmd::save_haoma_record>([](CommandContext ctx, auto a) {
    return save_haoma_record(ctx.auth, ctx.services, std::move(a.input), std::move(a.locale));
  });
  r.add<cmd::save_dream_record>([](CommandContext ctx, auto a) {
    return save_dream_record(ctx.auth, ctx.services, std::move(a.input), std::move(a.locale));
  });
  r.add<cmd::save_kline_record>([](CommandContext ctx, auto a) {
    return save_kline_record(ctx.auth, ctx.services, std::move(a.input), std::move(a.locale));
  });

  r.add<cmd::generate_haoma_report>([](CommandContext ctx, auto a) {
    return generate_reading_report(ctx.auth, ctx.services, kHaomaFamily, a.record_id, std::move(a.locale));
  });
  r.add<cmd::generate_dream_report>([](CommandContext ctx, auto a) {
    return generate_reading_report(ctx.auth, ctx.services, kDreamFamily, a.record_id, std::move(a.locale));
  });
  r.add<cmd::generate_kline_report>([](CommandContext ctx, auto a) {
    return generate_reading_report(ctx.auth, ctx.services, kKlineFamily, a.record_id, std::move(a.locale));
  });

  r.add<cmd::get_haoma_report>([](CommandContext ctx, auto a) {
    return get_haoma_report(ctx.auth, ctx.services, a.record_id, std::move(a.locale));
  });
  r.add<cmd::get_dream_report>([](CommandContext ctx, auto a) {
    return get_dream_report(ctx.auth, ctx.services, a.record_id, std::move(a.locale));
  });
  r.add<cmd::get_kline_report>([](CommandContext ctx, auto a) {
    return get_kline_report(ctx.auth, ctx.services, a.record_id, std::move(a.locale));
  });

  r.add<cmd::list_haoma_records>([](CommandContext ctx, auto a) {
    return list_haoma_records(ctx.auth, ctx.services, std::move(a.query), std::move(a.locale));
  });
  r.add<cmd::list_dream_records>([](CommandContext ctx, auto a) {
    return list_dream_records(ctx.auth, ctx.services, std::move(a.query), std::move(a.locale));
  });
  r.add<cmd::list_kline_records>([](CommandContext ctx, auto a) {
    return list_kline_records(ctx.auth, ctx.services, std::move(a.query), std::move(a.locale));
  });

  r.add<cmd::delete_haoma_records>([](CommandContext ctx, auto a) {
    return delete_readings(ctx.auth, ctx.services, kHaomaFamily, std::move(a.ids), std::move(a.locale));
  });
  r.add<cmd::delete_dream_records>([](CommandContext ctx, auto a) {
    return delete_readings(ctx.auth, ctx.services, kDreamFamily, std::move(a.ids), std::move(a.locale));
  });
  r.add<cmd::delete_kline_records>([](CommandContext ctx, auto a) {
    return delete_readings(ctx.auth, ctx.services, kKlineFamily, std::move(a.ids), std::move(a.locale));
  });
}

}  // namespace kestrane::lingji
