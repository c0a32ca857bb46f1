// Chat about one AI report: the session the server keeps for a report, its
// messages, and the three commands that open it, list it and send a
// question. The shell keeps no chat state between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/answer.hpp"
#include "core/async.hpp"
#include "core/result.hpp"

namespace kestrane::api {
struct AuthState;
}
namespace kestrane::platform {
struct Services;
}

namespace kestrane::chat {

using nlohmann::json;

struct CreateReportChatSessionInput {
  std::int64_t ref_id = 0;
  std::string ref_type;
  std::string title;
};

struct SendReportChatMessageInput {
  std::string client_msg_id;
  std::string content;
  std::int64_t session_id = 0;
};

struct ReportChatSession {
  std::int64_t id = 0;
  std::int64_t ref_id = 0;
  std::string ref_type;
  std::optional<std::string> title;
};

struct ReportChatMessage {
  std::string content;
  std::optional<std::string> created_at;
  std::int64_t id = 0;
  std::string role;
};

std::vector<std::string> create_report_chat_session_fields();
std::vector<std::string> send_report_chat_message_fields();
Result<CreateReportChatSessionInput> read_create_report_chat_session_input(const json& value);
Result<SendReportChatMessageInput> read_send_report_chat_message_input(const json& value);

bool is_report_chat_ref_type(std::string_view text);

std::optional<ReportChatSession> normalize_report_chat_session(
    const json& value, const std::optional<std::string>& fallback_type,
    std::optional<std::int64_t> fallback_id);
std::optional<ReportChatMessage> normalize_report_chat_message(const json& value);
AnswerJson serialize_report_chat_session(const ReportChatSession& session);
AnswerJson serialize_report_chat_message(const ReportChatMessage& message);

Async<CommandAnswer> create_report_chat_session(api::AuthState& auth, platform::Services* services,
                                                CreateReportChatSessionInput input,
                                                std::optional<std::string> locale);
Async<CommandAnswer> list_report_chat_messages(api::AuthState& auth, platform::Services* services,
                                               std::int64_t session_id, std::optional<std::string> locale);
Async<CommandAnswer> send_report_chat_message(api::AuthState& auth, platform::Services* services,
                                              SendReportChatMessageInput input,
                                              std::optional<std::string> locale);

}  // namespace kestrane::chat
