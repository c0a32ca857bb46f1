#include "divination/divination_commands.hpp"

#include <string>
#include <utility>

#include "divination/divination_records.hpp"
#include "divination/liuyao_records.hpp"
#include "divination/meihua_records.hpp"
#include "divination/qimen_records.hpp"
#include "divination/xiaoliuren_records.hpp"

namespace kestrane::divination {
namespace {

// One tool's configuration of the record-family road: its actions with
// their labels and codes, and the code of a record id below 1.
struct ToolRequests {
  const char* path;
  api::RecordAction list, get, report, generate, remove, save;
  const char* id_code;
};

const ToolRequests kMeihua{
    "meihua-yishu",
    read_action("meihua-yishu", "梅花易数档案", "MEIHUA_RECORDS_NETWORK_ERROR", "MEIHUA_RECORDS_LOAD_FAILED"),
    read_action("meihua-yishu/report/", "梅花易数档案", "MEIHUA_RECORD_NETWORK_ERROR",
                "MEIHUA_RECORD_LOAD_FAILED", "MEIHUA_RECORD_INVALID_RESPONSE"),
    {},
    report_order_action("meihua-yishu", "梅花易数报告生成", "MEIHUA_GENERATE_NETWORK_ERROR",
                        "MEIHUA_GENERATE_FAILED", "MEIHUA_GENERATE_INVALID_RESPONSE"),
    delete_action("meihua-yishu", "梅花易数删除", "MEIHUA_DELETE_NETWORK_ERROR", "MEIHUA_DELETE_FAILED",
                  "MEIHUA_DELETE_INVALID_RESPONSE"),
    read_action("meihua-yishu", "梅花易数保存", "MEIHUA_SAVE_NETWORK_ERROR", "MEIHUA_SAVE_FAILED",
                "MEIHUA_SAVE_INVALID_RESPONSE"),
    "INVALID_MEIHUA_RECORD_ID"};

const ToolRequests kQimen{
    "qimen",
    read_action("qimen", "奇门遁甲档案", "QIMEN_RECORDS_NETWORK_ERROR", "QIMEN_RECORDS_LOAD_FAILED"),
    read_action("qimen/", "奇门遁甲档案", "QIMEN_RECORD_NETWORK_ERROR", "QIMEN_RECORD_LOAD_FAILED",
                "QIMEN_RECORD_INVALID_RESPONSE"),
    read_action("qimen/report/", "奇门遁甲报告", "QIMEN_REPORT_NETWORK_ERROR", "QIMEN_REPORT_LOAD_FAILED",
                "QIMEN_REPORT_INVALID_RESPONSE"),
    report_order_action("qimen", "奇门遁甲报告生成", "QIMEN_GENERATE_NETWORK_ERROR", "QIMEN_GENERATE_FAILED",
                        "QIMEN_GENERATE_INVALID_RESPONSE"),
    delete_action("qimen", "奇门遁甲删除", "QIMEN_DELETE_NETWORK_ERROR", "QIMEN_DELETE_FAILED",
                  "QIMEN_DELETE_INVALID_RESPONSE"),
    read_action("qimen", "奇门遁甲保存", "QIMEN_SAVE_NETWORK_ERROR", "QIMEN_SAVE_FAILED",
                "QIMEN_SAVE_INVALID_RESPONSE"),
    "INVALID_QIMEN_RECORD_ID"};

const ToolRequests kXiaoLiuRen{
    "xiao-liu-ren",
    read_action("xiao-liu-ren", "小六壬档案", "XIAOLIU_RECORDS_NETWORK_ERROR", "XIAOLIU_RECORDS_LOAD_FAILED"),
    read_action("xiao-liu-ren/report/", "小六壬档案", "XIAOLIU_RECORD_NETWORK_ERROR",
                "XIAOLIU_RECORD_LOAD_FAILED", "XIAOLIU_RECORD_INVALID_RESPONSE"),
    {},
    report_order_action("xiao-liu-ren", "小六壬报告生成", "XIAOLIU_GENERATE_NETWORK_ERROR",
                        "XIAOLIU_GENERATE_FAILED", "XIAOLIU_GENERATE_INVALID_RESPONSE"),
    delete_action("xiao-liu-ren", "小六壬删除", "XIAOLIU_DELETE_NETWORK_ERROR", "XIAOLIU_DELETE_FAILED",
                  "XIAOLIU_DELETE_INVALID_RESPONSE"),
    read_action("xiao-liu-ren", "小六壬保存", "XIAOLIU_SAVE_NETWORK_ERROR", "XIAOLIU_SAVE_FAILED",
                "XIAOLIU_SAVE_INVALID_RESPONSE"),
    "INVALID_XIAOLIU_RECORD_ID"};

// list, get, generate and delete of one tool on the shared requests; the
// commands are named by their cmd:: types at the call.
template <class List, class Get, class Generate, class Delete, class Record>
void register_shared(BodyRegistry& r, const ToolRequests& t, RecordConverter<Record> convert) {
  r.add<List>([&t, convert](CommandContext ctx, auto a) -> Async<Result<DivinationListPage<Record>>> {
    co_return co_await list_records<Record>(ctx.auth, ctx.services, t.list, convert, a.last_id, a.limit,
                                            std::move(a.locale));
  });
  r.add<Get>([&t, convert](CommandContext ctx, auto a) -> Async<Result<Record>> {
    // The qimen record itself comes without its report; the others carry it.
    const bool with_answer = std::string_view(t.path) != "qimen";
    co_return co_await get_record<Record>(ctx.auth, ctx.services, t.get, t.id_code, convert, with_answer,
                                          a.record_id, std::move(a.locale));
  });
  r.add<Generate>([&t](CommandContext ctx, auto a) -> Async<Result<RecordReportGenerationData>> {
    co_return co_await request_divination_report(ctx.auth, ctx.services, t.generate, a.record_id,
                                                 std::move(a.locale));
  });
  r.add<Delete>([&t](CommandContext ctx, auto a) -> Async<Result<DivinationDeleteResult>> {
    co_return co_await delete_divination_remote(ctx.auth, ctx.services, t.remove, a.record_id,
                                                std::move(a.locale));
  });
}

// Checks and saves the input of a shared tool (the router has read it):
// nothing is sent when the input is refused.
template <class Input, class Record>
Async<Result<Record>> save_checked(CommandContext ctx, Input input, std::optional<std::string> locale,
                                   const ToolRequests& t, RecordConverter<Record> convert,
                                   Result<Input> (*validate)(Input), json (*body)(const Input&)) {
  auto clean = validate(std::move(input));
  if (!clean) co_return err(clean.error());
  co_return co_await save_record<Record>(ctx.auth, ctx.services, t.save, convert, body(*clean),
                                         std::move(locale));
}

}  // namespace

void register_commands(BodyRegistry& r) {
  register_shared<cmd::list_meihua_records, cmd::get_meihua_record, cmd::generate_meihua_report,
                  cmd::delete_meihua_record>(r, kMeihua, &normalize_meihua_record);
  register_shared<cmd::list_qimen_records, cmd::get_qimen_record, cmd::generate_qimen_report,
                  cmd::delete_qimen_record>(r, kQimen, &normalize_qimen_record);
  register_shared<cmd::list_xiao_liu_ren_records, cmd::get_xiao_liu_ren_record,
                  cmd::generate_xiao_liu_ren_report, cmd::delete_xiao_liu_ren_record>(
      r, kXiaoLiuRen, &normalize_xiao_liu_ren_record);

  r.add<cmd::get_qimen_report>([](CommandContext ctx, auto a) -> Async<Result<QimenRecordData>> {
    co_return co_await get_record<QimenRecordData>(ctx.auth, ctx.services, kQimen.report, kQimen.id_code,
                                                   &normalize_qimen_record, true, a.record_id,
                                                   std::move(a.locale));
  });

  r.add<cmd::save_meihua_record>([](CommandContext ctx, auto a) -> Async<Result<MeihuaRecordData>> {
    co_return co_await save_checked<MeihuaSaveInput, MeihuaRecordData>(
        std::move(ctx), std::move(a.input), std::move(a.locale), kMeihua, &normalize_meihua_record,
        &validate_meihua_input, &meihua_save_body);
  });
  r.add<cmd::save_qimen_record>([](CommandContext ctx, auto a) -> Async<Result<QimenRecordData>> {
    co_return co_await save_checked<QimenSaveInput, QimenRecordData>(
        std::move(ctx), std::move(a.input), std::move(a.locale), kQimen, &normalize_qimen_record,
        &validate_qimen_save_input, &qimen_save_body);
  });
  r.add<cmd::save_xiao_liu_ren_record>([](CommandContext ctx, auto a) -> Async<Result<XiaoLiuRenRecordData>> {
    co_return co_await save_checked<XiaoLiuRenSaveInput, XiaoLiuRenRecordData>(
        std::move(ctx), std::move(a.input), std::move(a.locale), kXiaoLiuRen, &normalize_xiao_liu_ren_record,
        &validate_xiao_liu_ren_input, &xiao_liu_ren_save_body);
  });

  // Liuyao keeps its own request rules.
  r.add<cmd::save_liuyao_record>([](CommandContext ctx, auto a) -> Async<Result<LiuyaoRecordData>> {
    co_return co_await save_liuyao_record(ctx.auth, ctx.services, std::move(a.input), std::move(a.locale));
  });
  r.add<cmd::get_liuyao_record>([](CommandContext ctx, auto a) -> Async<Result<LiuyaoRecordData>> {
    co_return co_await get_liuyao_record(ctx.auth, ctx.services, a.record_id, std::move(a.locale));
  });
  r.add<cmd::list_liuyao_records>(
      [](CommandContext ctx, auto a) -> Async<Result<DivinationListPage<LiuyaoRecordData>>> {
        co_return co_await list_liuyao_records(ctx.auth, ctx.services, a.last_id, a.limit,
                                               std::move(a.locale), a.status);
      });
  r.add<cmd::generate_liuyao_report>(
      [](CommandContext ctx, auto a) -> Async<Result<RecordReportGenerationData>> {
        co_return co_await generate_liuyao_report(ctx.auth, ctx.services, a.record_id, std::move(a.locale));
      });
  r.add<cmd::delete_liuyao_record>([](CommandContext ctx, auto a) -> Async<Result<DivinationDeleteResult>> {
    co_return co_await delete_liuyao_record(ctx.auth, ctx.services, a.record_id, std::move(a.locale));
  });
}

}  // namespace kestrane::divination
