#include "lingji/readings.hpp"

#include <chrono>
#include <utility>

#include "api/json_readers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "lingji/reading_rules.hpp"

namespace kestrane::lingji {

const LingjiTool& haoma_tool() {
  static const LingjiTool tool =
      make_tool("haoma", "HAOMA", ToolLabels{"号码保存", "号码报告", "号码报告生成", "号码历史", "号码删除"});
  return tool;
}
const LingjiTool& dream_tool() {
  static const LingjiTool tool = make_tool(
      "jiemeng", "DREAM", ToolLabels{"梦境保存", "解梦报告", "解梦报告生成", "解梦历史", "梦境删除"});
  return tool;
}
// The life k-line's list has no date filter.
const LingjiTool& kline_tool() {
  static const LingjiTool tool =
      make_tool("kline", "KLINE",
                ToolLabels{"人生K线保存", "人生K线报告", "人生K线报告生成", "人生K线历史", "人生K线删除"});
  return tool;
}

namespace {

// The record the server answered, else the one built from the request when
// the answer carries at least its id.
template <class Record, class Input>
Result<Record> saved_record(const json& data, std::optional<Record> (*convert)(const json&, bool),
                            Record (*from_input)(std::int64_t, const Input&), const Input& checked,
                            const LingjiTool& tool) {
  if (auto record = convert(data, false)) return std::move(*record);
  auto id = require_save_id(tool, data);
  if (!id) return err(id.error());
  return from_input(*id, checked);
}

// A list answer's whole body for the checked query text.
Async<Result<json>> fetch_reading_list(api::AuthState& auth, platform::Services* services,
                                       const LingjiTool& tool, std::string query, Locale locale) {
  auto list = tool.list_action();
  co_return co_await api::fetch_record_list(auth, services, std::move(list), std::move(query),
                                            std::move(locale));
}

}  // namespace

// ---- saves ----

Async<Result<HaomaRecordData>> save_haoma_record(api::AuthState& auth, platform::Services* services,
                                                 HaomaSaveInput input, Locale locale) {
  auto checked = validate_haoma_save_input(std::move(input));
  if (!checked) co_return err(checked.error());
  const auto& tool = haoma_tool();
  auto data = co_await post_save(auth, services, tool, build_haoma_save_body(*checked), std::move(locale));
  if (!data) co_return err(data.error());
  co_return saved_record(*data, &normalize_haoma_record, &build_haoma_record_from_input, *checked, tool);
}

Async<Result<DreamRecordData>> save_dream_record(api::AuthState& auth, platform::Services* services,
                                                 DreamSaveInput input, Locale locale) {
  auto checked = validate_dream_save_input(std::move(input));
  if (!checked) co_return err(checked.error());
  const auto& tool = dream_tool();
  auto data = co_await post_save(auth, services, tool, build_dream_save_body(*checked), std::move(locale));
  if (!data) co_return err(data.error());
  co_return saved_record(*data, &normalize_dream_record, &build_dream_record_from_input, *checked, tool);
}

Async<Result<KlineRecordData>> save_kline_record(api::AuthState& auth, platform::Services* services,
                                                 KlineSaveInput input, Locale locale) {
  auto checked = validate_kline_save_input(std::move(input));
  if (!checked) co_return err(checked.error());
  const auto& tool = kline_tool();
  auto data = co_await post_save(auth, services, tool, build_kline_save_body(*checked), std::move(locale));
  if (!data) co_return err(data.error());
  co_return saved_record(*data, &normalize_kline_record, &build_kline_record_from_input, *checked, tool);
}

// ---- reports ----

Async<Result<HaomaRecordData>> get_haoma_report(api::AuthState& auth, platform::Services* services,
                                                std::int64_t record_id, Locale locale) {
  co_return co_await get_report<HaomaRecordData>(auth, services, haoma_tool(), record_id, std::move(locale),
                                                 &normalize_haoma_record);
}

Async<Result<DreamRecordData>> get_dream_report(api::AuthState& auth, platform::Services* services,
                                                std::int64_t record_id, Locale locale) {
  co_return co_await get_report<DreamRecordData>(auth, services, dream_tool(), record_id, std::move(locale),
                                                 &normalize_dream_record);
}

Async<Result<KlineReportData>> get_kline_report(api::AuthState& auth, platform::Services* services,
                                                std::int64_t record_id, Locale locale) {
  auto read = [record_id](const json& data) { return normalize_kline_report(data, record_id); };
  co_return co_await get_report_data<KlineReportData>(auth, services, kline_tool(), record_id,
                                                      std::move(locale), read);
}

// ---- lists ----

Async<Result<LingjiRecordPageData<HaomaRecordData>>> list_haoma_records(api::AuthState& auth,
                                                                        platform::Services* services,
                                                                        HaomaListInput query, Locale locale) {
  const auto& tool = haoma_tool();
  auto sent = list_query(query, tool.query_codes());
  if (!sent) co_return err(sent.error());
  auto body = co_await fetch_reading_list(auth, services, tool, std::move(*sent), std::move(locale));
  if (!body) co_return err(body.error());
  co_return shape_record_page<HaomaRecordData>(*body, page_size(query.limit), &normalize_haoma_record,
                                               tool.list_failed, tool.list_invalid);
}

Async<Result<LingjiRecordPageData<DreamRecordData>>> list_dream_records(api::AuthState& auth,
                                                                        platform::Services* services,
                                                                        DreamListInput query, Locale locale) {
  const auto& tool = dream_tool();
  auto sent = list_query(query, tool.query_codes());
  if (!sent) co_return err(sent.error());
  auto body = co_await fetch_reading_list(auth, services, tool, std::move(*sent), std::move(locale));
  if (!body) co_return err(body.error());
  co_return shape_record_page<DreamRecordData>(*body, page_size(query.limit), &normalize_dream_record,
                                               tool.list_failed, tool.list_invalid);
}

Async<Result<LingjiRecordPageData<KlineRecordData>>> list_kline_records(api::AuthState& auth,
                                                                        platform::Services* services,
                                                                        KlineListInput query, Locale locale) {
  const auto& tool = kline_tool();
  auto sent = kline_list_query(query, tool.query_codes());
  if (!sent) co_return err(sent.error());
  auto body = co_await fetch_reading_list(auth, services, tool, std::move(*sent), std::move(locale));
  if (!body) co_return err(body.error());
  co_return shape_record_page<KlineRecordData>(*body, page_size(query.limit), &normalize_kline_record,
                                               tool.list_failed, tool.list_invalid);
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
    return generate_report(ctx.auth, ctx.services, haoma_tool(), a.record_id, std::move(a.locale));
  });
  r.add<cmd::generate_dream_report>([](CommandContext ctx, auto a) {
    return generate_report(ctx.auth, ctx.services, dream_tool(), a.record_id, std::move(a.locale));
  });
  r.add<cmd::generate_kline_report>([](CommandContext ctx, auto a) {
    return generate_report(ctx.auth, ctx.services, kline_tool(), a.record_id, std::move(a.locale));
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
    return delete_records(ctx.auth, ctx.services, haoma_tool(), std::move(a.ids), std::move(a.locale));
  });
  r.add<cmd::delete_dream_records>([](CommandContext ctx, auto a) {
    return delete_records(ctx.auth, ctx.services, dream_tool(), std::move(a.ids), std::move(a.locale));
  });
  r.add<cmd::delete_kline_records>([](CommandContext ctx, auto a) {
    return delete_records(ctx.auth, ctx.services, kline_tool(), std::move(a.ids), std::move(a.locale));
  });
}

}  // namespace kestrane::lingji
