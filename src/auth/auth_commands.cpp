#include "auth/auth_commands.hpp"

#include "auth/account_avatar.hpp"
#include "auth/account_binding.hpp"
#include "auth/account_closing.hpp"
#include "auth/account_profile.hpp"
#include "auth/code_login.hpp"
#include "auth/common.hpp"
#include "auth/qr_login.hpp"
#include "auth/session_changes.hpp"
#include "auth/session_refresh.hpp"

namespace kestrane::auth {

void register_commands(BodyRegistry& r) {
  register_record_fields("AccountProfileUpdateInput", account_profile_update_fields());
  register_record_fields("AccountBindingInput", account_binding_fields());

  r.add("sign_out", [](CommandContext& ctx, const CommandArgs&) -> CommandAnswer {
    auto done = sign_out(ctx.auth, secret_store(ctx.services));
    if (!done) return err(done.error());
    return AnswerJson(nullptr);
  });
  r.add("send_login_code", [](CommandContext& ctx, const CommandArgs& a) {
    return send_login_code(ctx.auth, ctx.services, a.str("destination"), a.str("method"),
                           a.opt_str("locale"));
  });
  r.add("login_with_code", [](CommandContext& ctx, const CommandArgs& a) {
    return login_with_code(ctx.auth, ctx.services, a.str("code"), a.str("destination"), a.str("method"),
                           a.opt_str("locale"));
  });
  r.add("begin_qr_login", [](CommandContext& ctx, const CommandArgs& a) {
    return begin_qr_login(ctx.auth, ctx.services, a.opt_str("locale"));
  });
  r.add("poll_qr_login",
        [](CommandContext& ctx, const CommandArgs&) { return poll_qr_login(ctx.auth, ctx.services); });
  r.add("cancel_qr_login",
        [](CommandContext& ctx, const CommandArgs&) { return cancel_qr_login(ctx.auth, ctx.services); });
  r.add("ensure_session", [](CommandContext& ctx, const CommandArgs& a) {
    return ensure_session(ctx.auth, ctx.services, a.opt_str("locale"));
  });
  r.add("desktop_auth_capabilities",
        [](CommandContext& ctx, const CommandArgs&) { return desktop_auth_capabilities(ctx.services); });
  r.add("sign_in_with_apple",
        [](CommandContext& ctx, const CommandArgs&) { return sign_in_with_apple(ctx.auth); });

  r.add("get_account_profile", [](CommandContext& ctx, const CommandArgs& a) {
    return get_account_profile(ctx.auth, ctx.services, a.opt_str("locale"));
  });
  r.add("update_account_profile", [](CommandContext& ctx, const CommandArgs& a) -> CommandAnswer {
    auto input = read_account_profile_update_input(a.record("input"));
    if (!input) return err("invalid args `input` for command `update_account_profile`: " + input.error());
    return update_account_profile(ctx.auth, ctx.services, std::move(*input), a.opt_str("locale"));
  });
  r.add("load_account_avatar", [](CommandContext& ctx, const CommandArgs& a) {
    return load_account_avatar(ctx.auth, ctx.services, a.opt_str("locale"));
  });
  r.add("update_account_avatar", [](CommandContext& ctx, const CommandArgs& a) {
    return update_account_avatar(ctx.auth, ctx.services, a.opt_str("locale"));
  });
  r.add("send_account_binding_code", [](CommandContext& ctx, const CommandArgs& a) {
    return send_account_binding_code(ctx.auth, ctx.services, a.str("destination"), a.opt_str("locale"),
                                     a.str("method"));
  });
  r.add("update_account_binding", [](CommandContext& ctx, const CommandArgs& a) -> CommandAnswer {
    auto input = read_account_binding_input(a.record("input"));
    if (!input) return err("invalid args `input` for command `update_account_binding`: " + input.error());
    return update_account_binding(ctx.auth, ctx.services, std::move(*input), a.opt_str("locale"));
  });
  r.add("close_account", [](CommandContext& ctx, const CommandArgs& a) {
    return close_account(ctx.auth, ctx.services, a.str("confirmation"), a.opt_str("locale"));
  });
  r.add("cancel_account_closure", [](CommandContext& ctx, const CommandArgs& a) {
    return cancel_account_closure(ctx.auth, ctx.services, a.opt_str("locale"));
  });
}

}  // namespace kestrane::auth
