#include "api/commands.hpp"

#include "api/auth_state.hpp"
#include "api/runtime.hpp"
#include "api/session.hpp"
#include "platform/services.hpp"

namespace kestrane::api {

platform::SecretStore* secret_store_of(const CommandContext& ctx) {
  return ctx.services ? ctx.services->secrets : nullptr;
}

void register_commands(BodyRegistry& registry) {
  registry.add("runtime_info", [](CommandContext& ctx, const CommandArgs&) -> CommandAnswer {
    return to_json(runtime_info(ctx.auth.server));
  });
  registry.add_async("check_api_health", [](CommandContext ctx, CommandArgs) -> Async<CommandAnswer> {
    co_return to_json(co_await check_api_health(ctx.auth.server, ctx.services));
  });
  registry.add("has_saved_session", [](CommandContext& ctx, const CommandArgs&) -> CommandAnswer {
    auto saved = has_saved_session(ctx.auth, secret_store_of(ctx));
    if (!saved) return err(saved.error());
    return AnswerJson(*saved);
  });
}

}  // namespace kestrane::api
