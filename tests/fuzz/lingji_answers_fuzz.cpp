// libFuzzer target: arbitrary bytes as the server's answers to the Lingji
// tools: the records of naming, peach blossom, marriage match, partnership,
// lucky numbers, dreams, the life k-line and its report, the palm and face
// records and their report progress, and the record pages every tool shares.
// None may crash or throw; what each answers the page is valid JSON text and
// keeps the promises the page relies on (ids of at least 1, a page highest id
// first with its numbers in range, progress within 0..100, a failure that is
// a code or a short message).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "api/json_readers.hpp"
#include "api/response.hpp"
#include "core/text.hpp"
#include "fuzz_support.hpp"
#include "lingji/biometric.hpp"
#include "lingji/hehun.hpp"
#include "lingji/hehuo.hpp"
#include "lingji/lingji_family.hpp"
#include "lingji/qiming.hpp"
#include "lingji/reading_rules.hpp"
#include "lingji/record_page.hpp"
#include "lingji/taohua.hpp"

namespace {

using namespace kestrane;
using api::json;

constexpr const char* kLoadFailed = "LOAD_FAILED";
constexpr const char* kUnreadable = "INVALID_RESPONSE";

void valid_text(const AnswerJson& answer, const char* what) {
  try {
    (void)answer.dump();
  } catch (const std::exception& e) {
    FUZZ_CHECK(false, std::string(what) + " is valid JSON text: " + e.what());
  }
}

// One tool: its record reader on the value (a report's record inside it, with
// and without the reading), and its page of the value as a list answer.
template <class Record, class Read>
void fuzz_tool(const json& value, const char* what, Read read) {
  for (const json* record :
       {&value, &lingji::report_record_of(value), &lingji::unwrap_record_object(value)}) {
    for (bool with_report : {false, true}) {
      if (auto r = read(*record, with_report)) {
        FUZZ_CHECK(r->id >= 1, std::string(what) + ": a record's id is at least 1");
        valid_text(to_answer(*r), what);
      }
    }
  }
  for (std::uint32_t requested : {1u, 30u}) {
    auto page = lingji::shape_record_page<Record>(value, requested, read, kLoadFailed, kUnreadable);
    if (!page) {
      const std::string& failure = page.error();
      FUZZ_CHECK(failure == kLoadFailed ||
                     (scalar_count(failure) <= api::kServerMessageCap && !trim_white_space(failure).empty()),
                 std::string(what) + ": a failed page is its code or a short message: " + failure);
      continue;
    }
    valid_text(to_answer(*page), what);
    FUZZ_CHECK(page->limit >= 1 && page->limit <= lingji::kMaxPageSize, "a page's limit is within 1..50");
    FUZZ_CHECK(page->total >= 0, "a page's total is not negative");
    FUZZ_CHECK(!page->last_id || *page->last_id >= 1, "a page's last id is at least 1");
    for (std::size_t i = 0; i < page->items.size(); ++i) {
      FUZZ_CHECK(page->items[i].id >= 1, "a page's record has an id of at least 1");
      if (i > 0) FUZZ_CHECK(page->items[i - 1].id >= page->items[i].id, "a page is highest id first");
    }
  }
}

void fuzz_biometric(const json& value) {
  fuzz_tool<BiometricRecordData>(value, "a palm or face record", &lingji::normalize_biometric_record);
  if (auto progress = lingji::read_biometric_progress(value, 7)) {
    FUZZ_CHECK(progress->record_id == 7, "progress is of the record asked about");
    FUZZ_CHECK(progress->status >= -2 && progress->status <= 3, "a progress status is within -2..3");
    FUZZ_CHECK(std::isfinite(progress->progress) && progress->progress >= 0 && progress->progress <= 100,
               "progress is within 0..100");
    valid_text(to_answer(*progress), "report progress");
  }
}

void fuzz_kline_report(const json& value) {
  if (auto report = lingji::normalize_kline_report(value, 7)) {
    FUZZ_CHECK(report->record_id == 7, "a k-line report is of the record asked about");
    FUZZ_CHECK(report->status >= -1 && report->status <= 2, "a k-line report's status is within -1..2");
    valid_text(to_answer(*report), "a k-line report");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const auto body = fuzzing::as_text(bytes, size);
  auto value = api::decode_json_value(body);
  if (!value) return 0;
  // The data of an envelope, as the record and report commands read it; the
  // whole body, as the list commands do.
  const json& whole = *value;
  const json* data = whole.is_object() ? api::json_first_key(whole, {"data"}) : nullptr;
  for (const json* v : {&whole, data}) {
    if (!v) continue;
    fuzz_tool<QimingRecordData>(*v, "a naming record", &lingji::normalize_qiming_record);
    fuzz_tool<TaohuaRecordData>(*v, "a peach blossom record", &lingji::normalize_taohua_record);
    fuzz_tool<HehunRecordData>(*v, "a marriage match record", &lingji::normalize_hehun_record);
    fuzz_tool<HehuoRecordData>(*v, "a partnership record", &lingji::normalize_hehuo_record);
    fuzz_tool<HaomaRecordData>(*v, "a lucky number record", &lingji::normalize_haoma_record);
    fuzz_tool<DreamRecordData>(*v, "a dream record", &lingji::normalize_dream_record);
    fuzz_tool<KlineRecordData>(*v, "a life k-line record", &lingji::normalize_kline_record);
    fuzz_kline_report(*v);
    fuzz_biometric(*v);
  }
  return 0;
}
