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

api::RecordAction read_action(std::string path, std::string_view label, std::string_view network_code,
                              std::string_view failure_code, std::string_view invalid_code) {
  return api::RecordAction{std::move(path),  label,         network_code, failure_code, invalid_code,
                           kRecordBodyLimit, kRecordTimeout};
}

api::RecordAction delete_action(std::string path, std::string_view label, std::string_view network_code,
                                std::string_view failure_code, std::string_view invalid_code) {
  return api::RecordAction{std::move(path),  label,         network_code, failure_code, invalid_code,
                           kDeleteBodyLimit, kRecordTimeout};
}

api::RecordAction report_order_action(std::string path, std::string_view label, std::string_view network_code,
                                      std::string_view failure_code, std::string_view invalid_code) {
  return api::RecordAction{std::move(path),  label,         network_code, failure_code, invalid_code,
                           kRecordBodyLimit, kReportTimeout};
}

std::uint32_t requested_limit(std::optional<std::uint32_t> limit) {
  if (!limit) return kDefaultPageSize;
  if (*limit == 0) return 1;
  if (*limit > kMaxPageSize) return kMaxPageSize;
  return static_cast<std::uint32_t>(*limit);
}

Async<Result<json>> fetch_divination_list(api::AuthState& auth, platform::Services* services,
                                          api::RecordAction list, std::optional<std::int64_t> last_id,
                                          std::uint32_t limit, std::optional<std::string> locale,
                                          std::string more) {
  if (last_id && *last_id < 1) co_return err(std::string(kInvalidCursor));
  std::string query = "?limit=" + std::to_string(limit);
  if (last_id) query += "&lastId=" + std::to_string(*last_id);
  query += more;
  auto answer = co_await api::fetch_record_list(auth, services, list, std::move(query), std::move(locale));
  if (!answer) co_return err(answer.error());
  co_return api::check_list_answer(std::move(*answer), list);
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
                                                               api::RecordAction remove,
                                                               std::int64_t record_id,
                                                               std::optional<std::string> locale) {
  if (record_id < 1) co_return err(std::string(kInvalidRecordId));
  const std::string invalid = api::invalid_answer(remove);
  json ids = json::array();
  ids.push_back(record_id);
  auto envelope =
      co_await api::delete_records(auth, services, std::move(remove), std::move(ids), std::move(locale));
  if (!envelope) co_return err(envelope.error());
  if (!envelope->data) co_return err(invalid);
  co_return delete_result_from(*envelope->data);
}

Async<Result<RecordReportGenerationData>> request_divination_report(api::AuthState& auth,
                                                                    platform::Services* services,
                                                                    api::RecordAction generate,
                                                                    std::int64_t record_id,
                                                                    std::optional<std::string> locale) {
  if (record_id < 1) co_return err(std::string(kInvalidRecordId));
  const std::string invalid = api::invalid_answer(generate);
  auto envelope =
      co_await api::order_report(auth, services, std::move(generate), record_id, std::move(locale));
  if (!envelope) co_return err(envelope.error());
  // Anything but a record would read as a report being written.
  if (!envelope->data || !envelope->data->is_object()) co_return err(invalid);
  const json& data = *envelope->data;
  if (auto named = api::json_first_i64(data, {"recordId", "record_id", "id"});
      named && *named > 0 && *named != record_id) {
    co_return err(invalid);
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

}  // namespace kestrane::divination
