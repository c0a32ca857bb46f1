// libFuzzer target: arbitrary bytes as what the notifications read from
// outside: the paging cursor the page hands back, a category's page of the
// server and the merge of the four pages, the unread counts, a read mark's
// uuid and the server's times. None may crash or throw. A cursor the shell
// takes writes back as itself; a page the shell answers holds no more than
// was asked for, with a next cursor that the same request takes again; the
// counts add up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "api/response.hpp"
#include "api/validators.hpp"
#include "fuzz_support.hpp"
#include "notifications/notifications.hpp"

namespace {

using namespace kestrane;
using namespace kestrane::notifications;
using api::json;

const std::vector<std::string> kAll(std::begin(kCategories), std::end(kCategories));

void valid_text(const AnswerJson& answer, const char* what) {
  try {
    (void)answer.dump();
  } catch (const std::exception& e) {
    FUZZ_CHECK(false, std::string(what) + " is valid JSON text: " + e.what());
  }
}

// The cursor as the page sends it back, for each kind of request.
void fuzz_cursor(const std::string& text) {
  for (const auto& [categories, all] :
       {std::pair{kAll, true}, std::pair{std::vector<std::string>{"like"}, false}})
    for (bool unread : {false, true}) {
      auto cursor = decode_notification_cursor(text, categories, all, unread);
      if (!cursor) {
        FUZZ_CHECK(cursor.error() == "INVALID_NOTIFICATION_CURSOR", "a cursor is refused with its code");
        continue;
      }
      FUZZ_CHECK(cursor->positions.size() == categories.size(), "a cursor has one position per category");
      const std::string written = encode_notification_cursor(*cursor);
      FUZZ_CHECK(written.size() <= kMaxCursorBytes, "a written cursor is taken back: " + written);
      auto again = decode_notification_cursor(written, categories, all, unread);
      FUZZ_CHECK(again && encode_notification_cursor(*again) == written, "a cursor writes back as itself");
    }
}

void check_item(const NotificationItemData& item, std::string_view category) {
  FUZZ_CHECK(item.category == category, "an item keeps its category");
  FUZZ_CHECK(item.uuid == item.category + ":" + item.id, "an item's uuid is its category and id");
  auto target = parse_notification_uuid(item.uuid);
  FUZZ_CHECK(target && std::to_string(target->id) == item.id, "an item's uuid reads back: " + item.uuid);
  FUZZ_CHECK(api::is_iso_utc_timestamp(item.created_at), "an item's time is ISO UTC: " + item.created_at);
  FUZZ_CHECK(item.action_kind == "none" || item.action_kind == "report" || item.action_kind == "feedback",
             "an item's action is none, report or feedback");
  FUZZ_CHECK((item.action_kind == "none") != item.action_ref_id.has_value(), "an action has its id");
}

// One value as every category's page, alone and merged.
void fuzz_pages(const json& data) {
  for (const auto& category : kAll) {
    if (auto item = parse_notification_item(category, data)) check_item(*item, category);
  }
  constexpr std::size_t kLimit = 3;
  std::vector<NotificationPage> pages;
  for (const auto& category : kAll) {
    for (std::optional<std::uint64_t> last_id :
         {std::optional<std::uint64_t>(), std::optional<std::uint64_t>(50)}) {
      auto page = parse_notification_list(category, data, kLimit, last_id);
      if (!page) {
        FUZZ_CHECK(page.error() == "NOTIFICATIONS_INVALID_RESPONSE", "a page is refused with its code");
        continue;
      }
      FUZZ_CHECK(page->items.size() <= kLimit, "a page holds no more than was asked for");
      FUZZ_CHECK(!page->has_more || !page->items.empty(), "a page with more to come is not empty");
      for (const auto& item : page->items) {
        check_item(item, category);
        if (last_id) FUZZ_CHECK(std::stoull(item.id) < *last_id, "a later page holds older ids");
      }
      if (!last_id) pages.push_back(std::move(*page));
    }
  }
  if (pages.empty()) return;
  for (bool unread : {false, true}) {
    auto cursor = decode_notification_cursor(std::nullopt, kAll, true, unread);
    FUZZ_CHECK(cursor.ok(), "a first request has its cursor");
    for (std::size_t limit : {std::size_t{1}, kLimit}) {
      auto merged = merge_notification_pages(*cursor, pages, limit);
      FUZZ_CHECK(merged.ok(), "pages of the cursor's categories merge");
      valid_text(to_answer(*merged), "a merged page");
      FUZZ_CHECK(merged->items.size() <= limit, "a merged page holds no more than was asked for");
      if (unread)
        for (const auto& item : merged->items) FUZZ_CHECK(!item.is_read, "an unread page holds no read item");
      FUZZ_CHECK(merged->has_more == merged->cursor.has_value(), "more to come has its cursor");
      if (merged->cursor) {
        auto next = decode_notification_cursor(*merged->cursor, kAll, true, unread);
        FUZZ_CHECK(next.ok(), "the next cursor is taken by the same request: " + *merged->cursor);
      }
    }
  }
}

void fuzz_counts(const json& data) {
  auto counts = parse_unread_counts(data);
  if (!counts) {
    FUZZ_CHECK(counts.error() == "NOTIFICATION_COUNTS_INVALID_RESPONSE",
               "counts are refused with their code");
    return;
  }
  FUZZ_CHECK(counts->by_category.size() == 4, "the counts have the four categories");
  std::uint64_t sum = 0;
  for (const auto& [category, count] : counts->by_category) sum += count;
  FUZZ_CHECK(sum == counts->total, "the total is the sum of the categories");
  valid_text(to_answer(*counts), "the counts");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string text(fuzzing::as_text(bytes, size));
  fuzz_cursor(text);
  if (auto target = parse_notification_uuid(text))
    FUZZ_CHECK(target->id >= 1 && target->id <= kMaxNotificationId, "a uuid's id is in range");
  if (auto time = normalize_notification_time(text)) {
    FUZZ_CHECK(api::is_iso_utc_timestamp(*time), "a server time becomes ISO UTC: " + *time);
    FUZZ_CHECK(normalize_notification_time(*time) == time, "an ISO time stays as it is: " + *time);
  }
  (void)map_notification_ref_type(text);

  // The body as the server's envelope, and its data alone.
  if (auto envelope = api::decode_api_envelope(text); envelope && envelope->data) {
    fuzz_pages(*envelope->data);
    fuzz_counts(*envelope->data);
  }
  if (auto value = api::decode_json_value(text)) {
    fuzz_pages(*value);
    fuzz_counts(*value);
  }
  return 0;
}
