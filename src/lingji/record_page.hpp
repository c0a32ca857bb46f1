// What the Lingji record lists and deletions share: the checks of a list
// query (cursor, status, dates, page size) and of an id list, and the shaping
// of a list answer into one page of records, highest id first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/command_records.hpp"
#include "core/result.hpp"

namespace kestrane::lingji {

using nlohmann::json;

inline constexpr std::uint32_t kDefaultPageSize = 30;
inline constexpr std::uint32_t kMaxPageSize = 50;
inline constexpr std::size_t kMaxDeleteIds = 100;

// The codes a family's query checks answer.
struct ListQueryCodes {
  std::string_view cursor;
  std::string_view status;
  std::string_view filter_date;
  std::string_view filter_range;
};

// Absent: 30; 0: 1; 50 or more: 50.
std::uint32_t page_size(std::optional<std::uint32_t> limit);

// The checks in their order, then the query string sent: "?limit=N", then
// "lastId", "status", "startDate" and "endDate" when given (dates trimmed).
Result<std::string> list_query(const LingjiListInput& input, const ListQueryCodes& codes);
// The k-line's: "?limit=N", then "lastId" and the normalised status list.
Result<std::string> kline_list_query(const KlineListInput& input, const ListQueryCodes& codes);

// 1 to 100 ids, each at least 1, none twice.
bool is_valid_id_list(const std::vector<std::int64_t>& ids);

// An answer body split into its raw items and its page information, or the
// server's failure (its message, trimmed and at most 240 characters, else
// `load_failure_code`), or `invalid_code` for an answer that keeps no list.
struct RawRecordPage {
  std::vector<const json*> items;
  const json* info = nullptr;  // the page information (may be anything)
};
Result<RawRecordPage> split_record_page(const json& body, std::string_view load_failure_code,
                                        std::string_view invalid_code);

// The page's numbers from the page information: `limit` (the server's,
// else the requested size; 1..50), `total`, `lastId` and `hasMore`.
// `hasMore`, when the server gives no boolean, compares the number of items
// the server sent (not those that survived conversion) with the page size: a
// full page whose items were partly refused still has a next page.
struct PageNumbers {
  std::int64_t limit = 1;
  std::int64_t total = 0;
  std::optional<std::int64_t> last_id;
  bool has_more = false;
};
PageNumbers page_numbers(const json* info, std::uint32_t requested, std::size_t raw_count,
                         std::size_t converted_count, std::optional<std::int64_t> lowest_id);

// Every record kept.
struct KeepAll {
  template <class Record>
  bool operator()(const Record&) const {
    return true;
  }
};

// The page of a list answer, for every Lingji family: each item through the
// family's converter (`convert(item, false)`, an optional record; refused
// items dropped), then through `keep` (a family's own filter), sorted by id,
// highest first, keeping the server's order among equal ids.
template <class Record, class Convert, class Keep = KeepAll>
Result<LingjiRecordPageData<Record>> shape_record_page(const json& body, std::uint32_t requested,
                                                       Convert convert, std::string_view load_failure_code,
                                                       std::string_view invalid_code, Keep keep = {}) {
  auto raw = split_record_page(body, load_failure_code, invalid_code);
  if (!raw) return err(raw.error());
  LingjiRecordPageData<Record> page;
  for (const json* item : raw->items) {
    std::optional<Record> record = convert(*item, false);
    if (record && keep(*record)) page.items.push_back(std::move(*record));
  }
  std::stable_sort(page.items.begin(), page.items.end(),
                   [](const Record& a, const Record& b) { return a.id > b.id; });
  const std::optional<std::int64_t> lowest =
      page.items.empty() ? std::nullopt : std::optional<std::int64_t>(page.items.back().id);
  const PageNumbers numbers =
      page_numbers(raw->info, requested, raw->items.size(), page.items.size(), lowest);
  page.has_more = numbers.has_more;
  page.last_id = numbers.last_id;
  page.limit = numbers.limit;
  page.total = numbers.total;
  return page;
}

}  // namespace kestrane::lingji
