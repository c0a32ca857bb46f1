#include "ziwei/ziwei_commands.hpp"

#include <utility>

#include "api/auth_state.hpp"
#include "ziwei/ziwei_inputs.hpp"
#include "ziwei/ziwei_palace.hpp"
#include "ziwei/ziwei_reports.hpp"

namespace kestrane::ziwei {

void register_commands(BodyRegistry& r) {
  r.add<cmd::generate_ziwei_report>([](CommandContext ctx, auto a) -> Async<Result<ReportGenerationData>> {
    co_return co_await generate_ziwei_report(ctx.auth, ctx.services, std::move(a.input), std::move(a.locale));
  });
  r.add<cmd::get_ziwei_report>([](CommandContext ctx, auto a) -> Async<Result<ReportData>> {
    co_return co_await get_ziwei_report(ctx.auth, ctx.services, a.report_id, std::move(a.locale));
  });
  r.add<cmd::get_ziwei_report_progress>([](CommandContext ctx, auto a) -> Async<Result<ReportProgressData>> {
    co_return co_await get_ziwei_report_progress(ctx.auth, ctx.services, a.report_id, std::move(a.locale));
  });
  r.add<cmd::list_ziwei_reports>([](CommandContext ctx, auto a) -> Async<Result<ZiweiReportPageData>> {
    co_return co_await list_ziwei_reports(ctx.auth, ctx.services, std::move(a.report_type), a.page, a.limit,
                                          std::move(a.locale));
  });
  r.add<cmd::get_ziwei_palace_reading>(
      [](CommandContext ctx, auto a) -> Async<Result<ZiweiPalaceReadingData>> {
        co_return co_await get_ziwei_palace_reading(ctx.auth, ctx.services, std::move(a.input),
                                                    std::move(a.locale));
      });
}

}  // namespace kestrane::ziwei
