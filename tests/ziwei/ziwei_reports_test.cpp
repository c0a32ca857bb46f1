// Reading the server's ziwei report answers: the tolerant report reader with
// its first-present-key rule, progress, the generation answer and the list
// page.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ziwei/ziwei_reports.hpp"

namespace kestrane::ziwei {
namespace {

// Shortens the calls: without a second argument there is no fallback type, so the report must name
// its own.
std::optional<ReportSummaryData> read(const json& v, std::optional<std::string> fallback = std::nullopt) {
  return normalize_ziwei_report(v, fallback);
}

// A report is accepted with an id above zero and a ziwei type; a fault in either refuses the whole
// entry.
TEST(ZiweiReportReader, IdAndTypeDecideAcceptance) {
  struct Case {
    const char* what;
    json value;
    std::optional<std::string> fallback;
    std::optional<std::int64_t> id;  // none: refused
  };
  // Ids are looked for as `id`, `reportId`, then `report_id`, and the first key present decides,
  // so a null `id` hides a good `reportId`. Text such as " 4 " counts as 4, but 2.5 is refused. A
  // blank type, or one over 48 characters, goes straight to the fallback and not to the next key,
  // which is why the row with a good `report_type` is still refused. The fallback has to be a
  // ziwei type too.
  const std::vector<Case> cases = {
      {"not an object", json::array({{{"id", 1}}}), std::nullopt, std::nullopt},
      {"plain", {{"id", 3}, {"reportType", "ziwei_analysis"}}, std::nullopt, 3},
      {"id as text", {{"id", " 4 "}, {"reportType", "ziwei_analysis"}}, std::nullopt, 4},
      {"id null wins over reportId",
       {{"id", nullptr}, {"reportId", 9}, {"reportType", "ziwei_analysis"}},
       std::nullopt,
       std::nullopt},
      {"reportId when id is absent", {{"reportId", 9}, {"reportType", "ziwei_analysis"}}, std::nullopt, 9},
      {"report_id last", {{"report_id", "10"}, {"reportType", "ziwei_analysis"}}, std::nullopt, 10},
      {"id 0", {{"id", 0}, {"reportType", "ziwei_analysis"}}, std::nullopt, std::nullopt},
      {"id fraction", {{"id", 2.5}, {"reportType", "ziwei_analysis"}}, std::nullopt, std::nullopt},
      {"bazi type", {{"id", 1}, {"reportType", "bazi_analysis"}}, std::nullopt, std::nullopt},
      {"snake type", {{"id", 1}, {"report_type", "ziwei_liunian_analysis"}}, std::nullopt, 1},
      {"type key", {{"id", 1}, {"type", "ziwei_dayun_analysis"}}, std::nullopt, 1},
      {"blank type, no fallback",
       {{"id", 1}, {"reportType", " "}, {"report_type", "ziwei_analysis"}},
       std::nullopt,
       std::nullopt},
      {"blank type, fallback",
       {{"id", 1}, {"reportType", " "}, {"report_type", "x"}},
       std::string("ziwei_analysis"),
       1},
      {"no type, empty fallback", {{"id", 1}}, std::string(""), std::nullopt},
      {"fallback is checked too", {{"id", 1}}, std::string("dayun_analysis"), std::nullopt},
      {"type over 48 characters",
       {{"id", 1}, {"reportType", std::string(49, 'z')}},
       std::string("ziwei_analysis"),
       1},
  };
  for (const auto& c : cases) {
    const auto entry = read(c.value, c.fallback);
    // Turns a refusal into an empty id, so accepted and refused rows share one comparison.
    EXPECT_EQ(entry ? std::optional<std::int64_t>(entry->id) : std::nullopt, c.id) << c.what;
  }
  EXPECT_EQ(read({{"id", 1}, {"reportType", " "}}, "ziwei_analysis")->report_type, "ziwei_analysis");
  EXPECT_EQ(read({{"id", 1}, {"report_type", "ziwei_liunian_analysis"}})->report_type,
            "ziwei_liunian_analysis");
}

// Beyond id and type, a bad field never costs the report: it takes a default or stays empty.
TEST(ZiweiReportReader, OtherFields) {
  const json base = {{"id", 1}, {"reportType", "ziwei_analysis"}};
  const auto with = [&](json extra) {
    json v = base;
    // `with({})` passes a null, not an empty object, and `update` throws on anything but an
    // object, so the merge is skipped for it.
    if (extra.is_object()) v.update(extra);
    // Dereferenced unchecked: the base has a good id and type, and the extras in this test touch
    // neither.
    return *read(v);
  };
  EXPECT_EQ(with({}).report_index, "0");
  EXPECT_EQ(with({{"reportIndex", 36}}).report_index, "36");
  EXPECT_EQ(with({{"report_index", " 2025-3 "}}).report_index, "2025-3");
  // An index over 32 characters falls back to "0" and is not shortened.
  EXPECT_EQ(with({{"reportIndex", std::string(33, '1')}}).report_index, "0");
  EXPECT_EQ(with({{"reportIndex", std::string(32, '1')}}).report_index, std::string(32, '1'));
  EXPECT_EQ(with({{"reportIndex", nullptr}, {"report_index", "5"}}).report_index, "0");

  // An unlisted status such as 5 or -2 becomes 0, while -1 is a value of its own and is kept.
  EXPECT_EQ(with({{"status", 5}}).status, 0);
  EXPECT_EQ(with({{"status", "2"}}).status, 2);
  EXPECT_EQ(with({{"status", -1}}).status, -1);
  EXPECT_EQ(with({{"status", -2}}).status, 0);

  // A negative `baziId` becomes 0.
  EXPECT_EQ(with({{"baziId", -4}}).bazi_id, 0);
  EXPECT_EQ(with({{"bazi_id", "12"}}).bazi_id, 12);

  EXPECT_EQ(with({{"baziInfo", {{"name", " 李四 "}}}}).bazi_name, "李四");
  // Between the two spellings the first present one decides, so a `baziInfo` without a name hides
  // the name in `bazi_info`.
  EXPECT_EQ(with({{"baziInfo", {{"nick", "x"}}}, {"bazi_info", {{"name", "王五"}}}}).bazi_name, std::nullopt);
  EXPECT_EQ(with({{"baziInfo", "text"}, {"bazi_info", {{"name", "王五"}}}}).bazi_name, std::nullopt);
  EXPECT_EQ(with({{"bazi_info", {{"name", "王五"}}}}).bazi_name, "王五");
  // Here there is a second step: an empty `baziName` does fall through to the name inside
  // `baziInfo`.
  EXPECT_EQ(with({{"baziName", ""}, {"baziInfo", {{"name", "李四"}}}}).bazi_name, "李四");
  EXPECT_EQ(with({{"baziName", "赵六"}, {"baziInfo", {{"name", "李四"}}}}).bazi_name, "赵六");
  EXPECT_EQ(with({{"baziName", std::string(121, 'n')}}).bazi_name, std::nullopt);

  EXPECT_EQ(with({{"start_time", " 2025-01-01 "}}).created_at, "2025-01-01");
  // A number is taken as text, and its presence keeps `created_at` from being looked at.
  EXPECT_EQ(with({{"createdAt", 5}, {"created_at", "x"}}).created_at, "5");
  EXPECT_EQ(with({{"end_time", "t"}}).estimated_end_time, "t");
  // At 129 characters the value is dropped, and `endTime` is not tried in its place.
  EXPECT_EQ(with({{"estimatedEndTime", std::string(129, 't')}, {"endTime", "x"}}).estimated_end_time,
            std::nullopt);
  EXPECT_EQ(with({{"title", std::string(200, 'a')}}).title, std::string(200, 'a'));
  EXPECT_EQ(with({{"title", std::string(201, 'a')}}).title, std::nullopt);
}

TEST(ZiweiReportRecord, KeysInOrder) {
  // Fields left unset show their defaults in the output: `baziId` is 0 and the empty optionals are
  // written as null.
  ReportData e;
  e.id = 8;
  e.report_type = "ziwei_dayun_analysis";
  e.report_index = "36";
  e.status = 2;
  e.bazi_name = "张三";
  e.answer_content = json{{"b", 1}};
  EXPECT_EQ(
      dump_json(to_answer(e)),
      R"({"answerContent":{"b":1},"baziId":0,"baziName":"张三","createdAt":null,"estimatedEndTime":null,)"
      R"("id":8,"reportIndex":"36","reportType":"ziwei_dayun_analysis","status":2,"title":null})");
  // The cast picks the summary overload for the same object, so `answerContent` is left out while
  // the remaining keys keep their order.
  EXPECT_EQ(dump_json(to_answer(static_cast<const ReportSummaryData&>(e))),
            R"({"baziId":0,"baziName":"张三","createdAt":null,"estimatedEndTime":null,)"
            R"("id":8,"reportIndex":"36","reportType":"ziwei_dayun_analysis","status":2,"title":null})");
}

TEST(ZiweiProgress, FieldsAndRounding) {
  struct Case {
    json data;
    const char* expected;
  };
  // Without a percentage, status 2 counts as 100 and the others as 0. Data that is not an object
  // gives the defaults instead of a failure. In the fuller row 49.5 rounds to 50, the negative
  // elapsed time becomes null and the text "120" is read as 120.
  const std::vector<Case> cases = {
      {{{"status", 2}},
       R"({"elapsedSeconds":null,"estimatedEndTime":null,"progressPercentage":100,)"
       R"("remainingSeconds":null,"status":2})"},
      {{{"status", 1}},
       R"({"elapsedSeconds":null,"estimatedEndTime":null,"progressPercentage":0,)"
       R"("remainingSeconds":null,"status":1})"},
      {3, R"({"elapsedSeconds":null,"estimatedEndTime":null,"progressPercentage":0,)"
          R"("remainingSeconds":null,"status":0})"},
      {{{"status", 1},
        {"progress", 49.5},
        {"elapsedSeconds", -1},
        {"remainingSeconds", "120"},
        {"estimated_end_time", " 2025-01-01 10:00:00 "}},
       R"({"elapsedSeconds":null,"estimatedEndTime":"2025-01-01 10:00:00","progressPercentage":50,)"
       R"("remainingSeconds":120,"status":1})"},
      {{{"status", 7}, {"progressPercentage", 99.4}, {"elapsed_seconds", 30}},
       R"({"elapsedSeconds":30,"estimatedEndTime":null,"progressPercentage":99,)"
       R"("remainingSeconds":null,"status":0})"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump_json(to_answer(read_report_progress(c.data))), c.expected);

  struct Share {
    json value;
    int expected;
  };
  // Halves round up, 37.5 giving 38, and the result is held between 0 and 100. 1e300 does not fit
  // in an int, so the limit has to be applied while the value is still a double.
  const std::vector<Share> shares = {{49.5, 50}, {99.4, 99}, {150, 100}, {-3, 0},     {"37.5", 38},
                                     {-0.5, 0},  {0.5, 1},   {"abc", 0}, {1e300, 100}};
  for (const auto& s : shares) {
    EXPECT_EQ(read_report_progress({{"status", 1}, {"progressPercentage", s.value}}).progress_percentage,
              s.expected)
        << s.value.dump();
  }
  // The first present key decides: a null share does not fall back to `progress`.
  EXPECT_EQ(read_report_progress({{"status", 2}, {"progress_percentage", nullptr}, {"progress", 40}})
                .progress_percentage,
            100);
}

TEST(ZiweiGeneration, DataReading) {
  struct Case {
    json data;
    std::optional<std::int64_t> id;
    std::optional<std::string> end;
  };
  // The id must be above zero, and a null `reportId` hides a good `id`. The end time is optional:
  // a blank or overlong one, or a boolean, leaves it empty without refusing the answer, 128
  // characters being the longest kept. Bare text "42" is refused because an object is required.
  const std::vector<Case> cases = {
      {{{"reportId", "42"}}, 42, std::nullopt},
      {{{"id", 0}}, std::nullopt, std::nullopt},
      {{{"id", -3}}, std::nullopt, std::nullopt},
      {{{"reportId", nullptr}, {"id", 5}}, std::nullopt, std::nullopt},
      {{{"report_id", 6}, {"estimatedEndTime", " 2025-01-01 10:00 "}}, 6, "2025-01-01 10:00"},
      {{{"id", 7}, {"estimatedEndTime", std::string(129, 'e')}}, 7, std::nullopt},
      {{{"id", 7}, {"estimatedEndTime", std::string(128, 'e')}}, 7, std::string(128, 'e')},
      {{{"id", 7}, {"estimatedEndTime", "  "}, {"estimated_end_time", "x"}}, 7, std::nullopt},
      {{{"id", 7}, {"estimated_end_time", 1700000000}}, 7, "1700000000"},
      {{{"id", 7}, {"estimatedEndTime", true}}, 7, std::nullopt},
      {"42", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto g = read_report_generation(c.data);
    EXPECT_EQ(g ? std::optional<std::int64_t>(g->report_id) : std::nullopt, c.id) << c.data.dump();
    // There is no end time to compare after a refusal, so the `end` of such rows plays no part.
    if (g) {
      EXPECT_EQ(g->estimated_end_time, c.end) << c.data.dump();
    }
  }
  EXPECT_EQ(dump_json(to_answer(ReportGenerationData{std::nullopt, 42})),
            R"({"estimatedEndTime":null,"reportId":42})");
}

// The page as the page receives it.
AnswerJson page_json(const std::optional<json>& data, const std::string& type, std::uint32_t page,
                     std::uint32_t limit) {
  return to_answer(ziwei_report_page(data, type, page, limit));
}

// Has no type on purpose: the page's own type must be handed to the report reader as fallback, or
// every such item would be refused.
json report(std::int64_t id) {
  return {{"id", id}};
}

TEST(ZiweiReportPage, ItemsAndPaging) {
  const std::string type = "ziwei_analysis";
  // No data at all: an empty page of the asked size.
  EXPECT_EQ(dump_json(page_json(std::nullopt, type, 1, 50)),
            R"({"items":[],"limit":50,"page":1,"total":0,"totalPages":0})");

  // Highest id first, equal ids in their order, refused items dropped.
  json list = json::array({report(5),
                           report(9),
                           {{"id", 7}, {"title", "a"}},
                           report(0),
                           "junk",
                           {{"id", 7}, {"title", "b"}},
                           {{"id", 8}, {"reportType", "bazi_analysis"}}});
  // Of seven items, id 0, the bare text and the bazi report are dropped. The last has a type of
  // its own, so the page's type does not rescue it.
  const auto page = page_json(json{{"list", list}}, type, 1, 50);
  std::vector<std::int64_t> ids;
  for (const auto& item : page["items"]) ids.push_back(item["id"]);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{9, 7, 7, 5}));
  // The two reports with id 7 keep their order, "a" before "b", which an unstable sort would not
  // promise.
  EXPECT_EQ(page["items"][1]["title"], "a");
  EXPECT_EQ(page["items"][0]["reportType"], type);
  // The answer gives no total, so the kept items are counted: 4, not the 7 received.
  EXPECT_EQ(page["total"], 4);
  EXPECT_EQ(page["totalPages"], 1);

  // The first present list key decides, even when it is not an array.
  EXPECT_EQ(
      page_json(json{{"list", nullptr}, {"items", json::array({report(1)})}}, type, 1, 50)["items"].size(),
      0u);
  // The items may also stand under `reports`, or the data itself may be the array.
  EXPECT_EQ(page_json(json{{"reports", json::array({report(1)})}}, type, 1, 50)["items"].size(), 1u);
  EXPECT_EQ(page_json(json::array({report(1), report(2)}), type, 1, 50)["items"].size(), 2u);

  struct Case {
    json data;
    std::uint32_t page, limit;
    const char* expected;  // limit, page, total, totalPages
  };
  // Missing page counts are worked out by rounding up: 3 items at 2 a page make 2 pages. A limit
  // of 0 is raised to 1 and 500 lowered to 100, while -5 gives way to the asked 20. A given
  // `totalPages` wins when usable; 4294967296 does not fit 32 bits, so 10 at 3 a page makes 4. A
  // computed count stops at 4294967295. A null `pagination` still decides, so the outer total of
  // 10 is not seen.
  const std::vector<Case> cases = {
      {{{"list", json::array({report(1), report(2), report(3)})}}, 1, 2, "2 1 3 2"},
      {{{"pagination", {{"total", 101}, {"limit", 0}, {"page", 0}}}}, 3, 50, "1 1 101 101"},
      {{{"pagination", {{"total", "45"}, {"limit", 500}, {"page", 2}}}}, 1, 50, "100 2 45 1"},
      {{{"total", -1}, {"limit", -5}, {"page", "x"}, {"list", json::array({report(1)})}}, 4, 20, "20 4 1 1"},
      {{{"total", 10}, {"totalPages", 7}}, 1, 50, "50 1 10 7"},
      {{{"total", 10}, {"totalPages", nullptr}, {"total_pages", 9}}, 1, 50, "50 1 10 1"},
      {{{"total", 10}, {"total_pages", 9}}, 1, 50, "50 1 10 9"},
      {{{"total", 10}, {"totalPages", 4294967296LL}}, 1, 3, "3 1 10 4"},
      {{{"total", 9000000000000LL}}, 1, 1, "1 1 9000000000000 4294967295"},
      {{{"pagination", nullptr}, {"total", 10}}, 1, 50, "50 1 0 0"},
  };
  for (const auto& c : cases) {
    const auto p = page_json(c.data, type, c.page, c.limit);
    // Joins the four numbers in the order used by `expected`, so one comparison covers the paging
    // of a row.
    const std::string got =
        p["limit"].dump() + " " + p["page"].dump() + " " + p["total"].dump() + " " + p["totalPages"].dump();
    EXPECT_EQ(got, c.expected) << c.data.dump();
  }
}

}  // namespace
}  // namespace kestrane::ziwei
