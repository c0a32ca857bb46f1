#include "regions/region_commands.hpp"

#include <utility>

#include "api/auth_state.hpp"
#include "regions/regions.hpp"

namespace kestrane::regions {

void register_commands(BodyRegistry& r) {
  // No session is read: the commands only borrow the server settings.
  r.add_async("list_region_countries", [](CommandContext ctx, CommandArgs a) -> Async<CommandAnswer> {
    co_return co_await list_region_countries(ctx.auth, ctx.services, a.opt_str("locale"));
  });
  r.add_async("list_region_cities", [](CommandContext ctx, CommandArgs a) -> Async<CommandAnswer> {
    co_return co_await list_region_cities(ctx.auth, ctx.services, a.str("countryCode"), a.opt_str("locale"));
  });
  r.add_async("search_region_cities", [](CommandContext ctx, CommandArgs a) -> Async<CommandAnswer> {
    co_return co_await search_region_cities(ctx.auth, ctx.services, a.str("countryCode"), a.opt_str("locale"),
                                            a.str("query"));
  });
}

}  // namespace kestrane::regions
