#include "divination/divination_records.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "api/json_readers.hpp"
#include "api/response.hpp"
#include "api/validators.hpp"
#include "core/json_strict.hpp"
#include "core/text.hpp"

namespace kestrane::divination {
namespace {

constexpr std::array<std::string_view, 14> kCategories = {
    "findPerson",  "wealth", "findObject",  "health",    "lawsuit",    "travel",       "loveMarriage",
    "partnership", "career", "premonition", "studyExam", "investment", "homeProperty", "other"};

std::optional<std::int64_t> strict_integer(const json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

std::string compact(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

bool is_divination_category(std::string_view text) {
  return std::find(kCategories.begin(), kCategories.end(), text) != kCategories.end();
}

std::optional<std::string> keep_known_category(const std::optional<std::string>& text) {
  if (text && is_divination_category(*text)) return text;
  return std::nullopt;
}

bool check_divination_text(std::string_view text, std::size_t max, bool multi_line) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    auto c = next_scalar(text, pos);
    if (!c) return false;
    ++count;
    if (is_control(*c) && !(multi_line && (*c == U'\t' || *c == U'\n' || *c == U'\r'))) return false;
  }
  return count >= 1 && count <= max;
}

std::string trimmed(std::string_view text) {
  return std::string(trim_white_space(text));
}

Result<std::string> validate_qike_time(std::string_view text) {
  return api::validate_qike_time(text, kInvalidQikeTime);
}

std::optional<json> read_answer_content(const json& record, bool enabled) {
  if (!enabled || !record.is_object()) return std::nullopt;
  const json* v = api::json_first_key(record, {"answerContent", "answer_content"});
  if (!v) return std::nullopt;
  if (compact(*v).size() > kAnswerContentLimit) return std::nullopt;
  return *v;
}

std::vector<std::int64_t> collect_positive_ids(const json* array, std::size_t n) {
  std::vector<std::int64_t> out;
  if (!array || !array->is_array()) return out;
  for (const auto& item : *array) {
    if (out.size() == n) break;
    auto id = strict_integer(item);
    if (id && *id > 0) out.push_back(*id);
  }
  return out;
}

api::ServerCommand record_command(std::string method, std::string path, const RecordRequestDescriptor& d,
                                  std::size_t limit, const std::optional<std::string>& locale,
                                  std::chrono::milliseconds timeout) {
  const bool reading = method == "GET";
  auto command = api::signed_command(std::move(method), std::move(path), d.label, d.network_code, locale);
  command.retry = reading;
  command.timeout = timeout;
  command.byte_limit = limit;
  return command;
}

Error server_failure(const std::optional<std::string>& message, std::string_view failure_code) {
  return err(api::server_message_or(message, failure_code));
}

std::uint32_t requested_limit(std::optional<std::uint32_t> limit) {
  if (!limit) return kDefaultPageSize;
  if (*limit == 0) return 1;
  if (*limit > kMaxPageSize) return kMaxPageSize;
  return static_cast<std::uint32_t>(*limit);
}

std::string invalid_list_answer(const RecordRequestDescriptor& d) {
  return d.invalid_response_code.empty() ? api::unrecognised_text(d.label)
                                         : std::string(d.invalid_response_code);
}

Async<Result<json>> fetch_list_answer(api::AuthState& auth, platform::Services* services,
                                      const RecordRequestDescriptor& d, std::string query,
                                      std::optional<std::string> locale) {
  const std::string label(d.label);
  auto command = record_command("GET", d.path + "?" + query, d, kRecordBodyLimit, locale);
  auto answer = co_await api::send(auth, services, std::move(command));
  if (!answer) co_return err(answer.error());
  auto body = api::received_body(answer->outcome, label);
  if (!body) co_return err(body.error());
  if (answer->status < 200 || answer->status > 299) {
    // A failed status reads as the envelope reader says (its message or
    // the unavailable text).
    co_return err(api::read_api_envelope(answer->status, *body, label).error());
  }
  auto value = api::decode_json_value(*body);
  if (!value) co_return err(api::unrecognised_text(label));
  if (auto error = api::json_first_i64(*value, {"error"}); error && *error != 0)
    co_return server_failure(api::json_first_string(*value, {"message"}, api::kServerMessageCap),
                             d.failure_code);
  // An error code that is no number is not a success.
  if (const json* error = api::json_first_key(*value, {"error"});
      error && !error->is_null() && !api::json_first_i64(*value, {"error"}))
    co_return err(invalid_list_answer(d));
  co_return std::move(*value);
}

Async<Result<json>> fetch_divination_list(api::AuthState& auth, platform::Services* services,
                                          RecordRequestDescriptor d, std::optional<std::int64_t> last_id,
                                          std::uint32_t limit, std::optional<std::string> locale) {
  if (last_id && *last_id < 1) co_return err(std::string(kInvalidCursor));
  std::string query = "limit=" + std::to_string(limit);
  if (last_id) query += "&lastId=" + std::to_string(*last_id);
  auto answer = co_await fetch_list_answer(auth, services, d, std::move(query), std::move(locale));
  co_return answer;
}

Async<Result<json>> fetch_record_by_id(api::AuthState& auth, platform::Services* services,
                                       RecordRequestDescriptor d, std::optional<std::string> locale) {
  auto command = record_command("GET", d.path, d, kRecordBodyLimit, locale);
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) co_return server_failure(envelope->message, d.failure_code);
  if (!envelope->data) co_return err(std::string(d.invalid_response_code));
  co_return std::move(*envelope->data);
}

DivinationDeleteResult delete_result_from(const json& data) {
  const auto ids = [&](std::string_view key) {
    const json* member = data.is_object() ? api::json_first_key(data, {key}) : nullptr;
    return collect_positive_ids(member, kMaxDeleteIds);
  };
  return DivinationDeleteResult{ids("archived"), ids("deleted"), ids("notFound"), ids("skipped")};
}

Async<Result<DivinationDeleteResult>> delete_divination_remote(api::AuthState& auth,
                                                               platform::Services* services,
                                                               RecordRequestDescriptor d,
                                                               std::int64_t record_id,
                                                               std::optional<std::string> locale) {
  if (record_id < 1) co_return err(std::string(kInvalidRecordId));
  auto command = record_command("DELETE", d.path, d, kDeleteBodyLimit, locale);
  command.json_body = json{{"ids", json::array({record_id})}};
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) co_return server_failure(envelope->message, d.failure_code);
  if (!envelope->data) co_return err(std::string(d.invalid_response_code));
  co_return delete_result_from(*envelope->data);
}

Async<Result<RecordReportGenerationData>> request_divination_report(api::AuthState& auth,
                                                                    platform::Services* services,
                                                                    RecordRequestDescriptor d,
                                                                    std::int64_t record_id,
                                                                    std::optional<std::string> locale) {
  if (record_id < 1) co_return err(std::string(kInvalidRecordId));
  auto command =
      record_command("POST", d.path + "/generate-report", d, kRecordBodyLimit, locale, kReportTimeout);
  command.json_body = json{{"id", record_id}};
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) co_return server_failure(envelope->message, d.failure_code);
  // Anything but a record would read as a report being written.
  if (!envelope->data || !envelope->data->is_object()) co_return err(std::string(d.invalid_response_code));
  const json& data = *envelope->data;
  if (auto named = api::json_first_i64(data, {"recordId", "record_id", "id"});
      named && *named > 0 && *named != record_id) {
    co_return err(std::string(d.invalid_response_code));
  }
  std::int64_t status = 1;
  if (auto given = api::json_first_i64(data, {"status"}); given && *given >= -2 && *given <= 2) {
    status = *given;
  } else if (const json* content = api::json_first_key(data, {"answerContent", "answer_content"})) {
    if (content->is_string())
      status = trim_white_space(content->get_ref<const std::string&>()).empty() ? 1 : 2;
    else
      status = content->is_null() ? 1 : 2;
  }
  co_return RecordReportGenerationData{
      api::json_first_string(data, {"estimatedEndTime", "estimated_end_time"}, 128), record_id, status};
}

ListParts split_list_answer(const json& answer) {
  ListParts parts;
  const json* data = answer.is_object() ? api::json_first_key(answer, {"data"}) : nullptr;
  const bool nested = data && data->is_object() && data->contains("items");
  const json& container = nested ? *data : answer;
  const json* items = container.is_object() ? api::json_first_key(container, {"items"}) : nullptr;
  if (!items || !items->is_array()) {
    items = container.is_object() ? api::json_first_key(container, {"data"}) : nullptr;
    if (!items || !items->is_array()) items = data;
  }
  if (items && items->is_array()) {
    parts.items.assign(items->begin(), items->end());
    parts.has_items = true;
  }
  const json* pagination = container.is_object() ? api::json_first_key(container, {"pagination"}) : nullptr;
  if (!pagination && answer.is_object()) pagination = api::json_first_key(answer, {"pagination"});
  parts.page_info = pagination ? *pagination : container;
  return parts;
}

ListParts split_liuyao_list_answer(const json& answer) {
  ListParts parts;
  const json* data = answer.is_object() ? api::json_first_key(answer, {"data"}) : nullptr;
  const bool nested = data && data->is_object() && api::json_first_key(*data, {"items"});
  const json& container = nested ? *data : answer;
  const json* items = api::json_first_key(container, {"items"});
  if (items && items->is_array()) {
    parts.items.assign(items->begin(), items->end());
    parts.has_items = true;
  }
  const json* pagination = api::json_first_key(container, {"pagination"});
  parts.page_info = pagination ? *pagination : container;
  return parts;
}

ListPageCounts list_page_counts(const json& info, std::uint32_t limit, std::size_t kept, bool cut,
                                std::optional<std::int64_t> last_kept_id) {
  const auto count = static_cast<std::int64_t>(kept);
  ListPageCounts out;
  out.limit = limit;
  if (auto given = api::json_first_i64(info, {"limit"}); given && *given >= 0 && *given <= 4'294'967'295LL)
    out.limit = *given;
  out.limit = std::clamp<std::int64_t>(out.limit, 1, kMaxPageSize);

  if (cut)
    out.last_id = last_kept_id;
  else if (auto given = api::json_first_i64(info, {"lastId", "last_id"}); given && *given > 0)
    out.last_id = *given;
  else
    out.last_id = last_kept_id;

  out.has_more = count == out.limit;
  if (const json* given = api::json_first_key(info, {"hasMore", "has_more"}); given && given->is_boolean())
    out.has_more = given->get<bool>();
  if (cut) out.has_more = true;

  out.total = count;
  if (auto given = api::json_first_i64(info, {"total"}); given && *given >= count) out.total = *given;
  return out;
}

Async<Result<json>> post_record(api::AuthState& auth, platform::Services* services, RecordRequestDescriptor d,
                                json body, std::optional<std::string> locale) {
  auto command = record_command("POST", d.path, d, kRecordBodyLimit, locale);
  command.json_text = compact(body);
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) co_return server_failure(envelope->message, d.failure_code);
  if (!envelope->data) co_return err(std::string(d.invalid_response_code));
  co_return std::move(*envelope->data);
}

}  // namespace kestrane::divination
