#include "api/record_family.hpp"

#include "api/json_readers.hpp"

namespace kestrane::api {

std::string invalid_answer(const RecordAction& action) {
  return action.invalid_code.empty() ? unrecognised_text(action.label) : std::string(action.invalid_code);
}

ServerCommand record_command(const RecordAction& action, std::string method, std::string path,
                             std::optional<std::string> locale) {
  const bool reading = method == "GET";
  auto command = signed_command(std::move(method), std::move(path), action.label, action.network_code,
                                std::move(locale));
  command.retry = reading;
  command.timeout = action.timeout;
  command.byte_limit = action.byte_limit;
  return command;
}

Async<Result<json>> fetch_record_list(AuthState& auth, platform::Services* services, RecordAction list,
                                      std::string query, std::optional<std::string> locale) {
  auto command = record_command(list, "GET", list.path + query, std::move(locale));
  co_return co_await call_json(auth, services, std::move(command));
}

Result<json> check_list_answer(json answer, const RecordAction& list) {
  if (auto error = json_first_i64(answer, {"error"}); error && *error != 0)
    return err(
        server_message_or(json_first_string(answer, {"message"}, kServerMessageCap), list.failure_code));
  if (!answer.is_object()) return err(invalid_answer(list));
  // An error code that is no number is not a success.
  if (const json* error = json_first_key(answer, {"error"});
      error && !error->is_null() && !json_first_i64(answer, {"error"}))
    return err(invalid_answer(list));
  return answer;
}

Async<Result<ApiEnvelope>> fetch_record_envelope(AuthState& auth, platform::Services* services,
                                                 RecordAction action, ServerCommand command) {
  auto envelope = co_await call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) co_return err(server_message_or(envelope->message, action.failure_code));
  co_return std::move(*envelope);
}

Async<Result<json>> fetch_record_data(AuthState& auth, platform::Services* services, RecordAction action,
                                      ServerCommand command) {
  auto envelope = co_await fetch_record_envelope(auth, services, action, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (!envelope->data) co_return err(invalid_answer(action));
  co_return std::move(*envelope->data);
}

Async<Result<ApiEnvelope>> order_report(AuthState& auth, platform::Services* services, RecordAction generate,
                                        std::int64_t record_id, std::optional<std::string> locale) {
  auto command = record_command(generate, "POST", generate.path + "/generate-report", std::move(locale));
  command.json_body = json{{"id", record_id}};
  co_return co_await fetch_record_envelope(auth, services, generate, std::move(command));
}

Async<Result<ApiEnvelope>> delete_records(AuthState& auth, platform::Services* services, RecordAction remove,
                                          json ids, std::optional<std::string> locale) {
  auto command = record_command(remove, "DELETE", remove.path, std::move(locale));
  command.json_body = json{{"ids", std::move(ids)}};
  co_return co_await fetch_record_envelope(auth, services, remove, std::move(command));
}

}  // namespace kestrane::api
