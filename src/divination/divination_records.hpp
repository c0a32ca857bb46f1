// What the record tools of the divination area share: the text and time
// checks of their save inputs, the tolerant pieces of their record readers,
// the shape of their list pages and delete answers, and how they configure
// the record-family road of src/api (meihua, qimen and xiao liu ren alike;
// liuyao with a status filter and answers of its own).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/auth_state.hpp"
#include "api/record_family.hpp"
#include "api/road.hpp"
#include "core/answer.hpp"
#include "core/async.hpp"
#include "core/command_records.hpp"
#include "core/result.hpp"

namespace kestrane::platform {
struct Services;
}

namespace kestrane::divination {

using nlohmann::json;

inline constexpr std::string_view kInvalidQikeTime = "INVALID_LIUYAO_QIKE_TIME";
inline constexpr std::string_view kInvalidCursor = "INVALID_DIVINATION_CURSOR";
inline constexpr std::string_view kInvalidRecordId = "INVALID_DIVINATION_RECORD_ID";
inline constexpr std::size_t kRecordBodyLimit = 4'194'304;
inline constexpr std::size_t kDeleteBodyLimit = 1'048'576;
inline constexpr std::size_t kAnswerContentLimit = 4'194'304;
inline constexpr std::size_t kMaxDeleteIds = 50;
inline constexpr std::uint32_t kDefaultPageSize = 20;
inline constexpr std::uint32_t kMaxPageSize = 50;
inline constexpr std::chrono::milliseconds kRecordTimeout{20000};
inline constexpr std::chrono::milliseconds kReportTimeout{60000};

// ---- checks of what the page sends ----

bool is_divination_category(std::string_view text);
std::optional<std::string> keep_known_category(const std::optional<std::string>& text);
// 1..max scalar values, no control character (tab, LF and CR allowed in a
// multi-line text). Callers trim first.
bool check_divination_text(std::string_view text, std::size_t max, bool multi_line);
// "YYYY-MM-DDTHH:MM:SS.sssZ", years 1800..2300, a real date and time; answers
// the trimmed text.
Result<std::string> validate_qike_time(std::string_view text);
std::string trimmed(std::string_view text);

// ---- readers of server records ----

// The member "answerContent" (else "answer_content"), null included, when
// enabled and its JSON text has at most 4 MiB.
std::optional<json> read_answer_content(const json& record, bool enabled);
// The JSON integers above 0 of an array, in order, at most n.
std::vector<std::int64_t> collect_positive_ids(const json* array, std::size_t n);

// ---- the requests ----

// An action of a divination tool on the record-family road: the reads and
// the save with a 4 MiB limit, the deletion with 1 MiB, the report order with
// 4 MiB and a minute.
api::RecordAction read_action(std::string path, std::string_view label, std::string_view network_code,
                              std::string_view failure_code, std::string_view invalid_code = {});
api::RecordAction delete_action(std::string path, std::string_view label, std::string_view network_code,
                                std::string_view failure_code, std::string_view invalid_code);
api::RecordAction report_order_action(std::string path, std::string_view label, std::string_view network_code,
                                      std::string_view failure_code, std::string_view invalid_code);

// Absent gives 20; then 0 gives 1 and above 50 gives 50.
std::uint32_t requested_limit(std::optional<std::uint32_t> limit);

// The whole answer of a list request, checked (`api::check_list_answer`):
// "?limit=N", then "&lastId=" when a cursor is given (one below 1 is
// refused before anything is sent), then `more` as it is.
Async<Result<json>> fetch_divination_list(api::AuthState& auth, platform::Services* services,
                                          api::RecordAction list, std::optional<std::int64_t> last_id,
                                          std::uint32_t limit, std::optional<std::string> locale,
                                          std::string more = {});
Async<Result<DivinationDeleteResult>> delete_divination_remote(api::AuthState& auth,
                                                               platform::Services* services,
                                                               api::RecordAction remove,
                                                               std::int64_t record_id,
                                                               std::optional<std::string> locale);
Async<Result<RecordReportGenerationData>> request_divination_report(api::AuthState& auth,
                                                                    platform::Services* services,
                                                                    api::RecordAction generate,
                                                                    std::int64_t record_id,
                                                                    std::optional<std::string> locale);

// ---- list shaping ----

struct ListParts {
  std::vector<json> items;
  json page_info;
  bool has_items = false;  // a list was found where the answer keeps one
};
// The shared tools: items under data.items, data's own "data" array, or the
// answer's "data" array; page info from either "pagination" or the container.
ListParts split_list_answer(const json& answer);
// Liuyao: only data.items (or the answer's own "items"), page info from the
// container's "pagination" or the container.
ListParts split_liuyao_list_answer(const json& answer);

// The counts of a page from the answer's page info, given the records kept
// (at most `limit`, newest first), whether more were cut off, and the id of
// the last one kept.
struct ListPageCounts {
  bool has_more = false;
  std::optional<std::int64_t> last_id;
  std::int64_t limit = 0;
  std::int64_t total = 0;
};
ListPageCounts list_page_counts(const json& page_info, std::uint32_t limit, std::size_t kept, bool cut,
                                std::optional<std::int64_t> last_kept_id);

// Sorts the records by id, highest first (stable), and makes the page. A
// page never holds more than was asked for: a server that sends thousands
// would otherwise have the page draw them all; the next page then starts
// after the last one kept.
template <class Record>
DivinationListPage<Record> build_list_page(std::vector<Record> records, const json& page_info,
                                           std::uint32_t limit) {
  std::stable_sort(records.begin(), records.end(),
                   [](const Record& a, const Record& b) { return a.id > b.id; });
  const bool cut = records.size() > limit;
  if (cut) records.resize(limit);
  std::optional<std::int64_t> last_kept;
  if (!records.empty()) last_kept = records.back().id;
  const auto counts = list_page_counts(page_info, limit, records.size(), cut, last_kept);
  return DivinationListPage<Record>{counts.has_more, std::move(records), counts.last_id, counts.limit,
                                    counts.total};
}

// The decoded delete data as the four lists.
DivinationDeleteResult delete_result_from(const json& data);

// A converter of one server record; nothing when it is refused.
template <class Record>
using RecordConverter = std::optional<Record> (*)(const json& value, bool include_answer);

template <class Record>
Async<Result<DivinationListPage<Record>>> list_records(api::AuthState& auth, platform::Services* services,
                                                       api::RecordAction list,
                                                       RecordConverter<Record> convert,
                                                       std::optional<std::int64_t> last_id,
                                                       std::optional<std::uint32_t> limit,
                                                       std::optional<std::string> locale) {
  const std::uint32_t requested = requested_limit(limit);
  const std::string invalid = api::invalid_answer(list);
  auto answer =
      co_await fetch_divination_list(auth, services, std::move(list), last_id, requested, std::move(locale));
  if (!answer) co_return err(answer.error());
  auto parts = split_list_answer(*answer);
  if (!parts.has_items) co_return err(invalid);
  std::vector<Record> records;
  for (const auto& item : parts.items) {
    if (auto record = convert(item, false)) records.push_back(std::move(*record));
  }
  co_return build_list_page(std::move(records), parts.page_info, requested);
}

// One record by id: "<get path><id>", converted with or without its answer.
template <class Record>
Async<Result<Record>> get_record(api::AuthState& auth, platform::Services* services, api::RecordAction get,
                                 std::string_view id_code, RecordConverter<Record> convert,
                                 bool include_answer, std::int64_t record_id,
                                 std::optional<std::string> locale) {
  if (record_id < 1) co_return err(std::string(id_code));
  std::string suffix = std::to_string(record_id);
  auto read = [convert, include_answer](const json& data) { return convert(data, include_answer); };
  co_return co_await api::get_record<Record>(auth, services, std::move(get), std::move(suffix),
                                             std::move(locale), read);
}

// A save of the shared tools: one POST, the server's message passed on when
// usable, the record converted with the answer content off.
template <class Record>
Async<Result<Record>> save_record(api::AuthState& auth, platform::Services* services, api::RecordAction save,
                                  RecordConverter<Record> convert, json body,
                                  std::optional<std::string> locale) {
  auto read = [convert](const json& data) { return convert(data, false); };
  co_return co_await api::save_record<Record>(auth, services, std::move(save), std::move(body),
                                              std::move(locale), read);
}

}  // namespace kestrane::divination
