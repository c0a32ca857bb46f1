#include "bazi/bazi_report_commands.hpp"

#include <utility>

#include "api/auth_state.hpp"
#include "bazi/bazi_reports.hpp"
#include "bazi/bazi_reports_generation.hpp"
#include "bazi/prediction_notes.hpp"

namespace kestrane::bazi {

void register_report_commands(BodyRegistry& r) {
  r.add<cmd::list_bazi_reports>(
      [](CommandContext ctx, auto a) -> Async<Result<std::vector<ReportSummaryData>>> {
        co_return co_await list_bazi_reports(ctx.auth, ctx.services, a.bazi_id, std::move(a.locale));
      });
  r.add<cmd::list_bazi_reports_by_type>([](CommandContext ctx, auto a) -> Async<Result<BaziReportPageData>> {
    co_return co_await list_bazi_reports_by_type(ctx.auth, ctx.services, std::move(a.report_type), a.limit,
                                                 a.page, std::move(a.locale));
  });
  r.add<cmd::get_bazi_report>([](CommandContext ctx, auto a) -> Async<Result<ReportDetailData>> {
    co_return co_await get_bazi_report(ctx.auth, ctx.services, a.bazi_id, a.report_id,
                                       std::move(a.report_type), std::move(a.locale));
  });
  r.add<cmd::get_bazi_report_progress>([](CommandContext ctx, auto a) -> Async<Result<ReportProgressData>> {
    co_return co_await get_bazi_report_progress(ctx.auth, ctx.services, a.report_id, std::move(a.report_type),
                                                std::move(a.locale));
  });
  r.add<cmd::generate_bazi_report>([](CommandContext ctx, auto a) -> Async<Result<ReportGenerationData>> {
    co_return co_await generate_bazi_report(ctx.auth, ctx.services, std::move(a.input), std::move(a.locale));
  });
  r.add<cmd::generate_bazi_daily_report>(
      [](CommandContext ctx, auto a) -> Async<Result<ReportGenerationData>> {
        co_return co_await generate_bazi_daily_report(ctx.auth, ctx.services, std::move(a.input),
                                                      std::move(a.locale));
      });

  r.add<cmd::list_bazi_prediction_notes>(
      [](CommandContext ctx, auto a) -> Async<Result<BaziPredictionNotePage>> {
        co_return co_await list_bazi_prediction_notes(ctx.auth, ctx.services, a.bazi_id, a.last_id, a.limit,
                                                      std::move(a.locale));
      });
  r.add<cmd::create_bazi_prediction_note>(
      [](CommandContext ctx, auto a) -> Async<Result<BaziPredictionNoteData>> {
        co_return co_await create_bazi_prediction_note(ctx.auth, ctx.services, std::move(a.input),
                                                       std::move(a.locale));
      });
  r.add<cmd::update_bazi_prediction_note>(
      [](CommandContext ctx, auto a) -> Async<Result<BaziPredictionNoteData>> {
        co_return co_await update_bazi_prediction_note(ctx.auth, ctx.services, a.id, std::move(a.input),
                                                       std::move(a.locale));
      });
  r.add<cmd::delete_bazi_prediction_note>([](CommandContext ctx, auto a) -> Async<Result<Unit>> {
    co_return co_await delete_bazi_prediction_note(ctx.auth, ctx.services, a.id, std::move(a.locale));
  });
}

}  // namespace kestrane::bazi
