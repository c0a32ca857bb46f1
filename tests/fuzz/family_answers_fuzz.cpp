// libFuzzer target: arbitrary bytes as the answer of every server family
// whose readers came after the first targets: chart records and their list
// page, bazi reports and their progress, prediction notes, regions, report
// chat, the divination records and their list pages, ziwei reports, hexagram
// content, feedback tickets and their messages, the academy's and the news'
// records and paging, and the installation id read from its file. None may
// crash or throw; what each answers the page is valid JSON text and keeps the
// promises the page relies on (a list page never longer than asked for,
// statuses and ids within their ranges, pictures only from the content host).
#include <cstddef>
#include <cstdint>
#include <string>

#include "academy/academy_common.hpp"
#include "academy/academy_urls.hpp"
#include "academy/library.hpp"
#include "academy/news.hpp"
#include "api/json_readers.hpp"
#include "api/request_headers.hpp"
#include "api/response.hpp"
#include "bazi/bazi_records.hpp"
#include "bazi/bazi_reports.hpp"
#include "bazi/prediction_notes.hpp"
#include "chat/report_chat.hpp"
#include "core/json_strict.hpp"
#include "core/record_io.hpp"
#include "core/text.hpp"
#include "divination/divination_records.hpp"
#include "divination/hexagram_content.hpp"
#include "divination/liuyao_records.hpp"
#include "divination/meihua_records.hpp"
#include "divination/qimen_records.hpp"
#include "divination/xiaoliuren_records.hpp"
#include "feedback/feedback.hpp"
#include "fuzz_support.hpp"
#include "regions/regions.hpp"
#include "ziwei/ziwei_reports.hpp"

namespace {

using namespace kestrane;
using api::json;

void valid_text(const AnswerJson& answer, const char* what) {
  try {
    (void)answer.dump();
  } catch (const std::exception& e) {
    FUZZ_CHECK(false, std::string(what) + " is valid JSON text: " + e.what());
  }
}

void fuzz_chart_records(std::string_view body) {
  auto envelope = bazi::decode_record_list_envelope(body);
  if (!envelope || !envelope->data) return;
  for (std::uint32_t limit : {1u, 20u}) {
    const AnswerJson page = to_answer(bazi::bazi_record_page(*envelope->data, limit, 1));
    valid_text(page, "a record page");
    FUZZ_CHECK(page["items"].size() <= limit, "a record page holds no more than was asked for");
    for (const auto& item : page["items"])
      FUZZ_CHECK(item["name"].is_string() && !item["id"].get<std::string>().empty(),
                 "a record has a name and id");
  }
}

void fuzz_bazi_reports(const json& data) {
  if (auto items = bazi::collect_report_items(data)) {
    for (const auto& entry : *items) {
      auto report = bazi::normalize_bazi_report(entry, 0, std::nullopt);
      if (!report) continue;
      FUZZ_CHECK(report->status >= -1 && report->status <= 3, "a report status is within -1..3");
      valid_text(to_answer(*report), "a report summary");
    }
  }
  const auto progress = bazi::normalize_bazi_report_progress(data);
  FUZZ_CHECK(progress.progress_percentage <= 100, "progress is at most 100");
  valid_text(to_answer(progress), "report progress");
}

void fuzz_notes(const json& data) {
  if (auto note = bazi::normalize_prediction_note(data)) valid_text(to_answer(*note), "a note");
  const AnswerJson page = to_answer(bazi::prediction_note_page(data, 20));
  valid_text(page, "a note page");
}

void fuzz_regions(std::string_view body) {
  if (auto countries = regions::read_region_countries_answer(200, body))
    valid_text(to_answer(*countries), "the countries");
  if (auto cities = regions::read_region_cities_answer(200, body))
    valid_text(to_answer(*cities), "the cities");
}

void fuzz_chat(const json& data) {
  (void)chat::normalize_report_chat_session(data, std::nullopt, std::nullopt);
  (void)chat::normalize_report_chat_message(data);
}

void fuzz_divination(const json& answer) {
  const json* data = answer.is_object() ? api::json_first_key(answer, {"data"}) : nullptr;
  const json& record = data ? *data : answer;
  for (bool with_answer : {false, true}) {
    if (auto r = divination::normalize_liuyao_record(record, with_answer))
      valid_text(to_answer(*r), "a liuyao record");
    if (auto r = divination::normalize_meihua_record(record, with_answer))
      valid_text(to_answer(*r), "a meihua record");
    if (auto r = divination::normalize_qimen_record(record, with_answer))
      valid_text(to_answer(*r), "a qimen record");
    if (auto r = divination::normalize_xiao_liu_ren_record(record, with_answer))
      valid_text(to_answer(*r), "a xiao liu ren record");
  }
  for (auto parts : {divination::split_list_answer(answer), divination::split_liuyao_list_answer(answer)}) {
    std::vector<MeihuaRecordData> kept;
    for (const auto& item : parts.items)
      if (auto r = divination::normalize_meihua_record(item, false)) kept.push_back(std::move(*r));
    const AnswerJson page = to_answer(divination::build_list_page(std::move(kept), parts.page_info, 3));
    valid_text(page, "a divination page");
    FUZZ_CHECK(page["items"].size() <= 3, "a divination page holds no more than was asked for");
  }
  valid_text(to_answer(divination::delete_result_from(record)), "a delete answer");
}

void fuzz_ziwei(const json& data) {
  (void)ziwei::normalize_ziwei_report(data, std::string("ziwei_analysis"));
  valid_text(to_answer(ziwei::read_report_progress(data)), "ziwei progress");
  (void)ziwei::read_report_generation(data);
  valid_text(to_answer(ziwei::ziwei_report_page(data, "ziwei_analysis", 1, 20)), "a ziwei page");
}

void fuzz_hexagram(const json& data) {
  if (auto content = divination::decode_hexagram_content(data, 1, "https://docs.example"))
    valid_text(to_answer(*content), "hexagram content");
  if (auto analysis = divination::decode_daily_hexagram_analysis(data))
    valid_text(to_answer(*analysis), "a daily analysis");
}

void fuzz_feedback(const json& data) {
  if (auto ticket = feedback::normalize_feedback(data)) {
    FUZZ_CHECK(ticket->id >= 1, "a ticket's id is at least 1");
    FUZZ_CHECK(feedback::parse_feedback_type(ticket->feedback_type) == ticket->feedback_type,
               "a ticket's type is one of the page's");
    FUZZ_CHECK(ticket->status >= 0 && ticket->status <= 3, "a ticket's status is within 0..3");
    FUZZ_CHECK(ticket->screenshot_count >= 0 && ticket->screenshot_count <= 5,
               "a ticket has 0..5 screenshots");
    valid_text(to_answer(*ticket), "a feedback ticket");
  }
  if (auto message = feedback::normalize_feedback_message(data)) {
    FUZZ_CHECK(message->id >= 1, "a message's id is at least 1");
    valid_text(to_answer(*message), "a feedback message");
  }
}

// The academy's and the news' records, with pictures on one content host.
void fuzz_academy(const json& data) {
  static const academy::ContentHost content{"docs.kestrane.app", std::nullopt};
  const auto check_id = [](std::int64_t id, const char* what) {
    FUZZ_CHECK(id >= 1 && id <= academy::kMaxAcademyId, std::string(what) + "'s id is within 1..10,000,000");
  };
  const auto check_picture = [](const std::optional<std::string>& address) {
    if (address)
      FUZZ_CHECK(address->starts_with("https://docs.kestrane.app/"),
                 "a picture lies on the content host: " + *address);
  };
  if (auto r = academy::read_book_category(data)) valid_text(to_answer(*r), "a book category");
  if (auto r = academy::read_book(data, content)) {
    check_id(r->id, "a book");
    check_picture(r->cover_image);
    valid_text(to_answer(*r), "a book");
  }
  if (auto r = academy::read_chapter(data)) {
    check_id(r->id, "a chapter");
    valid_text(to_answer(*r), "a chapter");
  }
  if (auto r = academy::read_course_category(data)) valid_text(to_answer(*r), "a course category");
  if (auto r = academy::read_course(data, content)) {
    check_id(r->id, "a course");
    check_picture(r->cover_image);
    valid_text(to_answer(*r), "a course");
  }
  if (auto r = academy::read_lesson(data, content)) {
    check_id(r->id, "a lesson");
    check_picture(r->thumbnail_url);
    valid_text(to_answer(*r), "a lesson");
  }
  if (auto r = academy::read_news_category(data)) valid_text(to_answer(*r), "a news category");
  if (auto r = academy::read_news_article(data, content)) {
    check_id(r->id, "an article");
    check_picture(r->cover_image);
    valid_text(to_answer(*r), "an article");
  }
  const auto paging = academy::read_paging(data, "lastId", academy::kMaxAcademyId);
  FUZZ_CHECK(!paging.cursor || (*paging.cursor >= 1 && *paging.cursor <= academy::kMaxAcademyId),
             "a page's cursor is within its range");
  FUZZ_CHECK(!paging.total || (*paging.total >= 0 && *paging.total <= 4'294'967'295),
             "a page's total is within 0..4,294,967,295");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const auto body = fuzzing::as_text(bytes, size);

  // Marking lone surrogates changes nothing in a text the strict reader takes.
  const std::string marked = api::mark_lone_surrogates(body);
  if (parse_strict(body)) FUZZ_CHECK(marked == body, "a readable text is left as it is");

  fuzz_chart_records(body);
  fuzz_regions(body);
  if (auto envelope = api::decode_api_envelope(body)) {
    auto data = feedback::check_feedback_envelope(*envelope, "FAILED");
    if (!data)
      FUZZ_CHECK(data.error() == "FAILED" || data.error() == "FEEDBACK_INVALID_RESPONSE" ||
                     (scalar_count(data.error()) <= api::kServerMessageCap &&
                      !trim_white_space(data.error()).empty()),
                 "a feedback failure is a code or a short message: " + data.error());
  }
  if (auto id = api::parse_installation_id(body)) {
    FUZZ_CHECK(id->size() == 36, "an installation id is 36 characters");
    FUZZ_CHECK(api::parse_installation_id(*id) == id, "an installation id reads back as itself");
  }
  if (auto value = api::decode_json_value(body)) {
    const json* data = value->is_object() ? api::json_first_key(*value, {"data"}) : nullptr;
    const json& inner = data ? *data : *value;
    fuzz_bazi_reports(inner);
    fuzz_notes(inner);
    fuzz_chat(inner);
    fuzz_divination(*value);
    fuzz_ziwei(inner);
    fuzz_hexagram(inner);
    fuzz_feedback(inner);
    fuzz_academy(inner);
  }
  return 0;
}
