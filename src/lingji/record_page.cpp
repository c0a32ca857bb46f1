#include "lingji/record_page.hpp"

#include <set>

#include "api/json_readers.hpp"
#include "api/response.hpp"
#include "api/validators.hpp"

namespace kestrane::lingji {
namespace {

constexpr std::int64_t kMaxServerLimit = 4'294'967'295;

}  // namespace

std::uint32_t page_size(std::optional<std::uint32_t> limit) {
  if (!limit) return kDefaultPageSize;
  return std::clamp<std::uint32_t>(*limit, 1, kMaxPageSize);
}

Result<std::string> list_query(const LingjiListInput& input, const ListQueryCodes& codes) {
  if (input.last_id && *input.last_id < 1) return err(std::string(codes.cursor));
  if (input.status && (*input.status < -1 || *input.status > 2)) return err(std::string(codes.status));
  std::optional<std::string> start, end;
  if (input.start_date) {
    auto date = api::validate_iso_date(*input.start_date, codes.filter_date);
    if (!date) return err(date.error());
    start = std::move(*date);
  }
  if (input.end_date) {
    auto date = api::validate_iso_date(*input.end_date, codes.filter_date);
    if (!date) return err(date.error());
    end = std::move(*date);
  }
  if (start && end && *start > *end) return err(std::string(codes.filter_range));

  // Every value is digits, a sign or a date key: nothing to escape.
  std::string query = "?limit=" + std::to_string(page_size(input.limit));
  if (input.last_id) query += "&lastId=" + std::to_string(*input.last_id);
  if (input.status) query += "&status=" + std::to_string(*input.status);
  if (start) query += "&startDate=" + *start;
  if (end) query += "&endDate=" + *end;
  return query;
}

Result<std::string> kline_list_query(const KlineListInput& input, const ListQueryCodes& codes) {
  if (input.last_id && *input.last_id < 1) return err(std::string(codes.cursor));
  auto status = api::normalize_status_filter(input.status, codes.status);
  if (!status) return err(status.error());
  std::string query = "?limit=" + std::to_string(page_size(input.limit));
  if (input.last_id) query += "&lastId=" + std::to_string(*input.last_id);
  if (*status) query += "&status=" + **status;
  return query;
}

bool is_valid_id_list(const std::vector<std::int64_t>& ids) {
  if (ids.empty() || ids.size() > kMaxDeleteIds) return false;
  for (const auto id : ids)
    if (id < 1) return false;
  return std::set<std::int64_t>(ids.begin(), ids.end()).size() == ids.size();
}

Result<RawRecordPage> split_record_page(const json& body, std::string_view load_failure_code,
                                        std::string_view invalid_code) {
  if (auto error = api::json_first_i64(body, {"error"}); error && *error != 0) {
    auto message = api::json_first_string(body, {"message"}, api::kServerMessageCap);
    return err(message ? std::move(*message) : std::string(load_failure_code));
  }
  // An answer that keeps no list where a list answer keeps one (no object, a
  // failure flag that is no number, data that is neither a list nor holds
  // one) is unreadable: read as an empty page it would tell the user they
  // have no records when the server has failed.
  const Error unreadable = err(std::string(invalid_code));
  if (!body.is_object()) return unreadable;
  if (const json* error = api::json_first_key(body, {"error"});
      error && !error->is_null() && !api::json_first_i64(body, {"error"}))
    return unreadable;
  const json* data_member = api::json_first_key(body, {"data"});
  const json& data = data_member ? *data_member : body;
  const json* list = data.is_array() ? &data : api::json_first_key(data, {"items", "list", "records"});
  if (!list || !list->is_array()) return unreadable;
  RawRecordPage page;
  for (const auto& item : *list) page.items.push_back(&item);
  if (const json* top = api::json_first_key(body, {"pagination"}))
    page.info = top;
  else if (const json* inner = api::json_first_key(data, {"pagination"}))
    page.info = inner;
  else
    page.info = &data;
  return page;
}

PageNumbers page_numbers(const json* info, std::uint32_t requested, std::size_t raw_count,
                         std::size_t converted_count, std::optional<std::int64_t> lowest_id) {
  static const json kNothing;
  const json& page = info ? *info : kNothing;
  PageNumbers out;
  std::int64_t limit = requested;
  if (auto given = api::json_first_i64(page, {"limit"}); given && *given >= 0 && *given <= kMaxServerLimit)
    limit = *given;
  out.limit = std::clamp<std::int64_t>(limit, 1, kMaxPageSize);
  const auto given_total = api::json_first_i64(page, {"total"});
  out.total = given_total && *given_total >= 0 ? *given_total : static_cast<std::int64_t>(converted_count);
  if (auto given = api::json_first_i64(page, {"lastId", "last_id"}); given && *given > 0)
    out.last_id = given;
  else
    out.last_id = lowest_id;
  const json* flag = page.is_object() ? api::json_first_key(page, {"hasMore", "has_more"}) : nullptr;
  out.has_more =
      flag && flag->is_boolean() ? flag->get<bool>() : static_cast<std::int64_t>(raw_count) == out.limit;
  return out;
}

}  // namespace kestrane::lingji
