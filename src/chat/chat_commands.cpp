#include "chat/chat_commands.hpp"

#include <utility>

#include "api/auth_state.hpp"
#include "chat/report_chat.hpp"

namespace kestrane::chat {

void register_commands(BodyRegistry& r) {
  r.add_record_fields("CreateReportChatSessionInput", create_report_chat_session_fields());
  r.add_record_fields("SendReportChatMessageInput", send_report_chat_message_fields());

  r.add_async("create_report_chat_session", [](CommandContext ctx, CommandArgs a) -> Async<CommandAnswer> {
    auto input = read_create_report_chat_session_input(a.record("input"));
    if (!input)
      co_return err("invalid args `input` for command `create_report_chat_session`: " + input.error());
    co_return co_await create_report_chat_session(ctx.auth, ctx.services, std::move(*input),
                                                  a.opt_str("locale"));
  });
  r.add_async("list_report_chat_messages", [](CommandContext ctx, CommandArgs a) -> Async<CommandAnswer> {
    co_return co_await list_report_chat_messages(ctx.auth, ctx.services, a.i64("sessionId"),
                                                 a.opt_str("locale"));
  });
  r.add_async("send_report_chat_message", [](CommandContext ctx, CommandArgs a) -> Async<CommandAnswer> {
    auto input = read_send_report_chat_message_input(a.record("input"));
    if (!input)
      co_return err("invalid args `input` for command `send_report_chat_message`: " + input.error());
    co_return co_await send_report_chat_message(ctx.auth, ctx.services, std::move(*input),
                                                a.opt_str("locale"));
  });
}

}  // namespace kestrane::chat
