#include "bazi/bazi_record_commands.hpp"

#include <utility>

#include "api/auth_state.hpp"
#include "bazi/bazi_records.hpp"

namespace kestrane::bazi {

void register_record_commands(BodyRegistry& r) {
  r.add<cmd::list_bazi_records>([](CommandContext ctx, auto a) -> Async<Result<BaziRecordPageData>> {
    co_return co_await list_bazi_records(ctx.auth, ctx.services, std::move(a.category),
                                         std::move(a.search_query), a.page, a.limit, std::move(a.locale));
  });
  r.add<cmd::save_bazi_record>([](CommandContext ctx, auto a) -> Async<Result<BaziRecordSaveData>> {
    co_return co_await save_bazi_record(ctx.auth, ctx.services, std::move(a.input), std::move(a.locale));
  });
  r.add<cmd::delete_bazi_record>([](CommandContext ctx, auto a) -> Async<Result<Unit>> {
    co_return co_await delete_bazi_record(ctx.auth, ctx.services, std::move(a.id), std::move(a.locale));
  });
}

}  // namespace kestrane::bazi
