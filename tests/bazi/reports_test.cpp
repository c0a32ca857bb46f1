// Report records without a server: the tolerant readers of report entries
// and progress, list shaping and paging, and the order snapshot's reading,
// checks and normal forms.
#include <gtest/gtest.h>

#include "bazi/bazi_reports.hpp"
#include "bazi/bazi_reports_generation.hpp"

namespace kestrane::bazi {
namespace {

std::string dumped(const AnswerJson& v) {
  return v.dump();
}

TEST(BaziReportEntry, ReadsTheFirstPresentSpellings) {
  auto r = normalize_bazi_report(
      json{{"reportId", "15"}, {"report_type", "dayun_analysis"}, {"reportIndex", "甲子"}}, 7, std::nullopt);
  ASSERT_TRUE(r);
  EXPECT_EQ(dumped(to_answer(*r)),
            R"({"baziId":7,"baziName":null,"createdAt":null,"estimatedEndTime":null,"id":15,)"
            R"("reportIndex":"甲子","reportType":"dayun_analysis","status":0,"title":null})");
}

TEST(BaziReportEntry, UnusableIdsAndTypes) {
  const std::vector<json> refused = {
      {{"id", 0}, {"reportType", "bazi_analysis"}},
      {{"id", -1}, {"reportType", "bazi_analysis"}},
      {{"id", 1.5}, {"reportType", "bazi_analysis"}},
      {{"id", true}, {"reportType", "bazi_analysis"}},
      {{"id", "x1"}, {"reportType", "bazi_analysis"}},
      // a null id hides the reportId beside it
      {{"id", nullptr}, {"reportId", 5}, {"reportType", "bazi_analysis"}},
      {{"id", 3}, {"reportType", "Bazi_analysis"}},
      {{"id", 3}, {"reportType", "ziwei_analysis"}},
      {{"id", 3}, {"type", "natal"}},
      json::array({1, 2}),
  };
  for (const auto& entry : refused) {
    EXPECT_FALSE(normalize_bazi_report(entry, 0, "bazi_analysis")) << entry.dump();
  }
  EXPECT_FALSE(normalize_bazi_report(json{{"id", 3}}, 0, std::nullopt));
  EXPECT_FALSE(normalize_bazi_report(json{{"id", 3}}, 0, std::string("ziwei_analysis")));
}

TEST(BaziReportEntry, FieldRules) {
  struct Case {
    json entry;
    std::int64_t fallback_id;
    std::optional<std::string> fallback_type;
    const char* key;
    json expected;
  };
  const std::vector<Case> cases = {
      {{{"id", 3}, {"report_date", "2024-5-1"}}, 9, std::nullopt, "reportType", "liuri_analysis"},
      {{{"id", 3}, {"report_date", "2024-5-1"}}, 9, std::nullopt, "reportIndex", "2024-5-1"},
      {{{"id", 3}, {"report_date", "2024-5-1"}}, 9, std::nullopt, "baziId", 0},
      {{{"id", 3}}, 0, "liuri_analysis", "reportIndex", "0"},
      {{{"id", 3}, {"reportType", "  "}}, 0, "bazi_analysis", "reportType", "bazi_analysis"},
      {{{"id", 3}, {"reportIndex", nullptr}, {"reportDate", "2024-5-1"}},
       0,
       "bazi_analysis",
       "reportIndex",
       "0"},
      {{{"id", 3}, {"reportIndex", 2024}}, 0, "liunian_analysis", "reportIndex", "2024"},
      {{{"id", 3}, {"baziName", " "}, {"baziInfo", {{"name", "张三"}}}},
       0,
       "bazi_analysis",
       "baziName",
       "张三"},
      {{{"id", 3}, {"baziInfo", "张三"}}, 0, "bazi_analysis", "baziName", nullptr},
      {{{"id", 3}, {"baziId", -4}}, 8, "bazi_analysis", "baziId", 0},
      {{{"id", 3}, {"baziId", "12"}}, 8, "bazi_analysis", "baziId", 12},
      {{{"id", 3}}, 8, "bazi_analysis", "baziId", 8},
      {{{"id", 3}, {"baziId", 12}}, 8, "liuri_analysis", "baziId", 0},
      {{{"id", 3}, {"status", 4}}, 0, "bazi_analysis", "status", 0},
      {{{"id", 3}, {"status", nullptr}}, 0, "bazi_analysis", "status", 0},
      {{{"id", 3}, {"status", "busy"}}, 0, "bazi_analysis", "status", 0},
      {{{"id", 3}, {"status", "-1"}}, 0, "bazi_analysis", "status", -1},
      {{{"id", 3}, {"status", 3}}, 0, "bazi_analysis", "status", 3},
      {{{"id", 3}, {"title", std::string(201, 'a')}}, 0, "bazi_analysis", "title", nullptr},
      {{{"id", 3}, {"start_time", " 2025-01-01 "}}, 0, "bazi_analysis", "createdAt", "2025-01-01"},
      {{{"id", 3}, {"end_time", "soon"}}, 0, "bazi_analysis", "estimatedEndTime", "soon"},
  };
  for (const auto& c : cases) {
    auto r = normalize_bazi_report(c.entry, c.fallback_id, c.fallback_type);
    ASSERT_TRUE(r) << c.entry.dump();
    EXPECT_EQ(json::parse(to_answer(*r).dump())[c.key], c.expected) << c.entry.dump();
  }
}

TEST(BaziReportProgress, Table) {
  struct Case {
    json data;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {{{"status", 2}},
       R"({"elapsedSeconds":null,"estimatedEndTime":null,"progressPercentage":100,"remainingSeconds":null,"status":2})"},
      {{{"status", 1}, {"progress", 57.5}},
       R"({"elapsedSeconds":null,"estimatedEndTime":null,"progressPercentage":58,"remainingSeconds":null,"status":1})"},
      {{{"status", 1}, {"progressPercentage", 49.5}},
       R"({"elapsedSeconds":null,"estimatedEndTime":null,"progressPercentage":50,"remainingSeconds":null,"status":1})"},
      {{{"status", 1}, {"progressPercentage", "37.5"}},
       R"({"elapsedSeconds":null,"estimatedEndTime":null,"progressPercentage":38,"remainingSeconds":null,"status":1})"},
      {{{"progressPercentage", 250}},
       R"({"elapsedSeconds":null,"estimatedEndTime":null,"progressPercentage":100,"remainingSeconds":null,"status":0})"},
      {{{"progress_percentage", -5}},
       R"({"elapsedSeconds":null,"estimatedEndTime":null,"progressPercentage":0,"remainingSeconds":null,"status":0})"},
      {{{"status", 3}},
       R"({"elapsedSeconds":null,"estimatedEndTime":null,"progressPercentage":0,"remainingSeconds":null,"status":0})"},
      {{{"status", -1}, {"progress", 40}},
       R"({"elapsedSeconds":null,"estimatedEndTime":null,"progressPercentage":40,"remainingSeconds":null,"status":-1})"},
      {{{"elapsedSeconds", -2}, {"remainingSeconds", "30"}, {"estimated_end_time", " 12:00 "}},
       R"({"elapsedSeconds":null,"estimatedEndTime":"12:00","progressPercentage":0,"remainingSeconds":30,"status":0})"},
      {{{"progressPercentage", nullptr}, {"progress", 40}, {"status", 1}},
       R"({"elapsedSeconds":null,"estimatedEndTime":null,"progressPercentage":0,"remainingSeconds":null,"status":1})"},
      {json::array({1}),
       R"({"elapsedSeconds":null,"estimatedEndTime":null,"progressPercentage":0,"remainingSeconds":null,"status":0})"},
      {json("text"),
       R"({"elapsedSeconds":null,"estimatedEndTime":null,"progressPercentage":0,"remainingSeconds":null,"status":0})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dumped(to_answer(normalize_bazi_report_progress(c.data))), c.expected) << c.data.dump();
  }
}

TEST(BaziReportDetail, ContentComesFirstAndPassesAsGiven) {
  ReportDetailData r;
  r.id = 4;
  r.report_type = "bazi_analysis";
  r.answer_content = json(R"({"a":1})");
  EXPECT_EQ(dumped(to_answer(r)).substr(0, 29), R"({"answerContent":"{\"a\":1}",)");
  r.answer_content = nullptr;
  EXPECT_EQ(dumped(to_answer(r)).substr(0, 22), R"({"answerContent":null,)");
}

TEST(BaziReportLists, ItemsAndOrder) {
  EXPECT_EQ(collect_report_items(json{{"reports", {{{"id", 1}}}}})->size(), 1u);
  EXPECT_EQ(collect_report_items(json::array({1, 2}))->size(), 2u);
  EXPECT_EQ(collect_report_items(json{{"list", nullptr}, {"items", {1}}})->size(), 0u);
  EXPECT_EQ(collect_report_items(std::nullopt)->size(), 0u);
  EXPECT_EQ(collect_report_items(json(nullptr))->size(), 0u);
  // Data that holds no list cannot be read; it is not an empty list.
  EXPECT_FALSE(collect_report_items(json("junk")));
  EXPECT_FALSE(collect_report_items(json{{"list", 5}}));
  EXPECT_FALSE(collect_report_items(json{{"other", json::array()}}));

  std::vector<ReportSummaryData> reports(4);
  reports[0].id = 5;
  reports[1].id = 9;
  reports[1].title = "first 9";
  reports[2].id = 7;
  reports[3].id = 9;
  reports[3].title = "second 9";
  sort_reports_newest_first(reports);
  EXPECT_EQ(reports[0].title, "first 9");
  EXPECT_EQ(reports[1].title, "second 9");
  EXPECT_EQ(reports[2].id, 7);
  EXPECT_EQ(reports[3].id, 5);
}

TEST(BaziReportLists, PageRequestBounds) {
  struct Case {
    std::optional<std::uint64_t> limit, page;
    std::uint32_t want_limit, want_page;
  };
  for (const auto& c : std::vector<Case>{{std::nullopt, std::nullopt, 30, 1},
                                         {0, 0, 1, 1},
                                         {50, 3, 50, 3},
                                         {51, 1, 50, 1},
                                         {80, 4294967295u, 50, 4294967295u}}) {
    auto r = normalize_report_page_request(c.limit, c.page);
    EXPECT_EQ(r.limit, c.want_limit);
    EXPECT_EQ(r.page, c.want_page);
  }
}

TEST(BaziReportLists, PagingFields) {
  std::vector<ReportSummaryData> four(4);
  struct Case {
    json data;
    ReportPageRequest request;
    const char* expected;  // limit, page, total, totalPages
  };
  const std::vector<Case> cases = {
      {{{"total", 45}}, {20, 1}, "20 1 45 3"},
      {{{"total", 0}}, {20, 1}, "20 1 0 0"},
      {{{"total", -3}}, {20, 1}, "20 1 4 1"},
      {{{"pagination", {{"limit", 100}, {"total", 120}}}}, {20, 1}, "50 1 120 3"},
      {{{"pagination", nullptr}, {"total", 99}}, {10, 2}, "10 2 4 1"},
      {{{"limit", 0}, {"page", 0}, {"totalPages", 0}, {"total", 7}}, {20, 5}, "1 1 7 0"},
      {{{"total", 9223372036854775807LL}}, {1, 1}, "1 1 9223372036854775807 4294967295"},
  };
  for (const auto& c : cases) {
    auto page = json::parse(to_answer(bazi_report_page(c.data, four, c.request)).dump());
    const std::string got = std::to_string(page["limit"].get<std::uint64_t>()) + " " +
                            std::to_string(page["page"].get<std::uint64_t>()) + " " +
                            std::to_string(page["total"].get<std::uint64_t>()) + " " +
                            std::to_string(page["totalPages"].get<std::uint64_t>());
    EXPECT_EQ(got, c.expected) << c.data.dump();
  }
}

// ---- The order snapshot ----------------------------------------------------

json order_snapshot() {
  return {{"bazi", "甲子 乙丑 丙寅 丁卯"},
          {"birthTime", "1990-07-15 08:30"},
          {"currentDayun", {{"endYear", 2027}, {"ganZhi", "戊辰"}, {"startAge", 29}, {"startYear", 2018}}},
          {"currentLiuNian", {{"ganZhi", "乙巳"}, {"year", 2025}}},
          {"currentLiuRi", json::array({5, 3, 2025, "甲子"})},
          {"currentLiuYue", {{"dateTime", "2025-3-5T12:00"}, {"ganZhi", "己卯"}, {"name", " 惊蛰 "}}},
          {"daYunArray", {{{"endYear", 2027}, {"ganZhi", "戊辰"}, {"startAge", 29}, {"startYear", 2018}}}},
          {"gender", "male"},
          {"isSolarTime", false},
          {"nickName", " 张三 "}};
}

json order(const std::string& type, const std::string& index, json user = order_snapshot()) {
  return {{"baziId", 0}, {"reportIndex", index}, {"reportType", type}, {"user", user}, {"locale", "x"}};
}

std::string check_report(const json& input) {
  auto read = read_record<BaziGenerateReportInput>(input);
  if (!read) return "read: " + read.error();
  auto clean = validate_bazi_report_input(std::move(*read));
  return clean ? "ok" : clean.error();
}

TEST(BaziReportSnapshot, ReadingErrors) {
  json both = order_snapshot();
  both["birth_time"] = "1990-07-15 08:30";
  EXPECT_EQ(read_record<BaziReportUserSnapshotInput>(both).error(), "duplicate field `birth_time`");
  json neither = order_snapshot();
  neither.erase("birthTime");
  EXPECT_EQ(read_record<BaziReportUserSnapshotInput>(neither).error(), "missing field `birth_time`");
  EXPECT_EQ(read_record<BaziReportLiuRiInput>(json::array({5, 3, 2025})).error(),
            "invalid length 3, expected struct BaziReportLiuRiInput with 4 elements");
  EXPECT_EQ(read_record<BaziReportLiuRiInput>(json::array({5, 3, 2025, "甲子", 1})).error(),
            "invalid length 5, expected fewer elements in array");
  auto day = read_record<BaziReportLiuRiInput>(json::array({5, 3, 2025, "甲子"}));
  ASSERT_TRUE(day);
  EXPECT_EQ(day->day, 5);
  EXPECT_EQ(day->zhu, "甲子");
  EXPECT_EQ(read_record<BaziReportLiuRiInput>(json::array({256, 3, 2025, "甲子"}))
                .error()
                .rfind("invalid value:", 0),
            0u);
  EXPECT_EQ(read_record<BaziReportLiuRiInput>(json::array({5, 3, 2025.0, "甲子"}))
                .error()
                .rfind("invalid type:", 0),
            0u);
  EXPECT_EQ(read_record<BaziReportLiuRiInput>(json::array({5, 3, "2025", "甲子"}))
                .error()
                .rfind("invalid type:", 0),
            0u);
  json solar = order_snapshot();
  solar["isSolarTime"] = 1;
  EXPECT_EQ(read_record<BaziReportUserSnapshotInput>(solar).error().rfind("invalid type:", 0), 0u);
  json nested = order_snapshot();
  nested["currentDayun"] = "戊辰";
  EXPECT_NE(read_record<BaziReportUserSnapshotInput>(nested).error().find("struct BaziReportDaYunInput"),
            std::string::npos);
  json big = order("bazi_analysis", "0");
  big["baziId"] = 9223372036854775808ULL;
  EXPECT_EQ(read_record<BaziGenerateReportInput>(big).error().rfind("invalid value:", 0), 0u);
  big["baziId"] = -3;
  EXPECT_TRUE(read_record<BaziGenerateReportInput>(big));
}

TEST(BaziReportSnapshot, ChecksInOrder) {
  auto with = [](const char* key, json value) {
    json u = order_snapshot();
    u[key] = std::move(value);
    return u;
  };
  auto period = [](int start, int end, int age, const char* gz = "戊辰") {
    return json{{"endYear", end}, {"ganZhi", gz}, {"startAge", age}, {"startYear", start}};
  };
  json twenty = json::array(), twenty_one = json::array();
  for (int i = 0; i < 20; ++i) twenty.push_back(period(2000, 2009, 10));
  twenty_one = twenty;
  twenty_one.push_back(period(2000, 2009, 10));
  json bad_negative = order("bazi_analysis", "0");
  bad_negative["baziId"] = -1;
  bad_negative["reportType"] = "nothing";
  struct Case {
    json input;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {order("bazi_analysis", "0"), "ok"},
      {bad_negative, "INVALID_BAZI_REPORT_ID"},
      {order("  dayun_analysis", "戊辰"), "ok"},
      {order("Bazi_analysis", "0"), "INVALID_BAZI_REPORT_TYPE"},
      {order("liuri_analysis", "0"), "INVALID_BAZI_REPORT_TYPE"},
      {order("nothing", "0", with("bazi", "甲")), "INVALID_BAZI_REPORT_TYPE"},
      {order("bazi_analysis", "9", with("bazi", "甲")), "INVALID_BAZI_REPORT_USER"},
      {order("bazi_analysis", "0 "), "ok"},
      {order("bazi_analysis", "00"), "INVALID_BAZI_REPORT_INDEX"},
      {order("liunian_analysis", "2025"), "ok"},
      {order("liunian_analysis", "+2025"), "INVALID_BAZI_REPORT_INDEX"},
      {order("liunian_analysis", "02025"), "INVALID_BAZI_REPORT_INDEX"},
      {order("liuyue_analysis", "2025-03-05 12:00:00"), "ok"},
      {order("liuyue_analysis", "2025-03-05"), "INVALID_BAZI_REPORT_INDEX"},
      {order("bazi_analysis", "0", with("birthTime", "1990-07-15")), "INVALID_BAZI_REPORT_DATE_TIME"},
      {order("bazi_analysis", "0", with("birthTime", "1990-07-15 24:00")), "INVALID_BAZI_REPORT_DATE_TIME"},
      {order("bazi_analysis", "0", with("birthTime", "1990-02-30 08:00")), "INVALID_BAZI_REPORT_DATE_TIME"},
      {order("bazi_analysis", "0", with("birthTime", "1899-12-31 23:00")), "INVALID_BAZI_REPORT_DATE_TIME"},
      {order("bazi_analysis", "0", with("bazi", "甲丑乙子丙寅丁卯")), "ok"},
      {order("bazi_analysis", "0", with("bazi", "甲子乙丑丙寅丁")), "INVALID_BAZI_REPORT_USER"},
      {order("bazi_analysis", "0", with("nickName", std::string(80, 'a'))), "ok"},
      {order("bazi_analysis", "0", with("nickName", std::string(81, 'a'))), "INVALID_BAZI_REPORT_USER"},
      {order("bazi_analysis", "0", with("nickName", "a\tb")), "INVALID_BAZI_REPORT_USER"},
      {order("bazi_analysis", "0", with("nickName", "   ")), "INVALID_BAZI_REPORT_USER"},
      {order("bazi_analysis", "0", with("gender", "Male")), "INVALID_BAZI_REPORT_USER"},
      {order("bazi_analysis", "0", with("gender", "male ")), "INVALID_BAZI_REPORT_USER"},
      {order("bazi_analysis", "0", with("daYunArray", twenty)), "ok"},
      {order("bazi_analysis", "0", with("daYunArray", twenty_one)), "INVALID_BAZI_REPORT_USER"},
      {order("bazi_analysis", "0", with("daYunArray", json::array())), "INVALID_BAZI_REPORT_USER"},
      {order("bazi_analysis", "0", with("currentDayun", period(2300, 2300, 0))), "ok"},
      {order("bazi_analysis", "0", with("currentDayun", period(2300, 2301, 0))), "INVALID_BAZI_REPORT_DAYUN"},
      {order("bazi_analysis", "0", with("currentDayun", period(1799, 1800, 0))), "INVALID_BAZI_REPORT_DAYUN"},
      {order("bazi_analysis", "0", with("currentDayun", period(2001, 2000, 0))), "INVALID_BAZI_REPORT_DAYUN"},
      {order("bazi_analysis", "0", with("currentDayun", period(2000, 2009, 201))),
       "INVALID_BAZI_REPORT_DAYUN"},
      {order("bazi_analysis", "0", with("currentDayun", period(2000, 2009, -1))),
       "INVALID_BAZI_REPORT_DAYUN"},
      {order("bazi_analysis", "0", with("currentDayun", period(2000, 2009, 1, "甲"))),
       "INVALID_BAZI_REPORT_GANZHI"},
      {order("bazi_analysis", "0", with("currentLiuNian", {{"ganZhi", "乙巳"}, {"year", 2200}})), "ok"},
      {order("bazi_analysis", "0", with("currentLiuNian", {{"ganZhi", "乙巳"}, {"year", 2201}})),
       "INVALID_BAZI_REPORT_LIUNIAN"},
      {order("bazi_analysis", "0",
             with("currentLiuYue", {{"dateTime", "2025-3-5 12:00"}, {"ganZhi", "己卯"}, {"name", ""}})),
       "ok"},
      {order("bazi_analysis", "0",
             with("currentLiuYue",
                  {{"dateTime", "2025-3-5 12:00"}, {"ganZhi", "己卯"}, {"name", std::string(41, 'a')}})),
       "INVALID_BAZI_REPORT_LIUYUE"},
      {order("bazi_analysis", "0", with("currentLiuRi", json::array({29, 2, 2024, "甲子"}))), "ok"},
      {order("bazi_analysis", "0", with("currentLiuRi", json::array({29, 2, 2023, "甲子"}))),
       "INVALID_BAZI_REPORT_LIURI"},
  };
  for (const auto& c : cases) EXPECT_EQ(check_report(c.input), c.expected) << c.input.dump();
}

TEST(BaziReportSnapshot, DateNormalForms) {
  const std::vector<std::pair<const char*, const char*>> dates = {{"2025-03-05", "2025-3-5"},
                                                                  {"2025-3-5", "2025-3-5"},
                                                                  {" +2025-03-05 ", "2025-3-5"},
                                                                  {"2025/03/05", "INVALID_BAZI_REPORT_DATE"},
                                                                  {"2025-3", "INVALID_BAZI_REPORT_DATE"},
                                                                  {"2025--5", "INVALID_BAZI_REPORT_DATE"},
                                                                  {"2201-1-1", "INVALID_BAZI_REPORT_DATE"},
                                                                  {"2023-2-29", "INVALID_BAZI_REPORT_DATE"},
                                                                  {"2025-256-1", "INVALID_BAZI_REPORT_DATE"},
                                                                  {"2025--3-5", "INVALID_BAZI_REPORT_DATE"}};
  for (const auto& [in, want] : dates) {
    auto got = normalize_bazi_report_date(in);
    EXPECT_EQ(got ? *got : got.error(), want) << in;
  }
  const std::vector<std::pair<const char*, const char*>> times = {
      {"2025-3-5T7:08", "2025-03-05 07:08:00"},
      {"1990-07-15 08:30", "1990-07-15 08:30:00"},
      {"1990-07-15 08:30:59", "1990-07-15 08:30:59"},
      {"1990-07-15 08:60", "INVALID_BAZI_REPORT_DATE_TIME"},
      {"1990-07-15 08", "INVALID_BAZI_REPORT_DATE_TIME"},
      {"1990-07-15 08:30:00:00", "INVALID_BAZI_REPORT_DATE_TIME"},
      {"1990-07-15", "INVALID_BAZI_REPORT_DATE_TIME"},
      {"1990/07/15 08:30", "INVALID_BAZI_REPORT_DATE_TIME"}};
  for (const auto& [in, want] : times) {
    auto got = normalize_bazi_report_date_time(in);
    EXPECT_EQ(got ? *got : got.error(), want) << in;
  }
}

TEST(BaziReportSnapshot, DailyChecks) {
  auto daily = [](const char* gz, const char* date) {
    return json{{"ganZhi", gz}, {"reportDate", date}, {"user", order_snapshot()}};
  };
  auto run = [](const json& input) {
    auto read = read_record<BaziGenerateDailyReportInput>(input);
    if (!read) return read.error();
    auto clean = validate_bazi_daily_report_input(std::move(*read));
    return clean ? clean->report_date : clean.error();
  };
  EXPECT_EQ(run(daily(" 甲子 ", "2025-03-05")), "2025-3-5");
  EXPECT_EQ(run(daily("乙丑", "2025-03-05")), "INVALID_BAZI_DAILY_REPORT_CONTEXT");
  EXPECT_EQ(run(daily("甲子", "2025-03-06")), "INVALID_BAZI_DAILY_REPORT_CONTEXT");
  EXPECT_EQ(run(daily("甲子", "2025/03/05")), "INVALID_BAZI_REPORT_DATE");
  EXPECT_EQ(run(daily("甲", "2025/03/05")), "INVALID_BAZI_REPORT_GANZHI");
}

TEST(BaziReportOrder, BodiesInKeyOrder) {
  auto clean = validate_bazi_report_input(
      *read_record<BaziGenerateReportInput>(order("liuyue_analysis", "2025-3-5T12:00")));
  ASSERT_TRUE(clean);
  const std::string body = bazi_report_order_body(*clean).dump();
  EXPECT_EQ(
      body.rfind(
          R"({"bazi_id":0,"message":"","report_index":"2025-03-05 12:00:00","report_type":"liuyue_analysis","user)",
          0),
      0u);
  EXPECT_NE(body.find(R"(},"version":4})"), std::string::npos);
  EXPECT_EQ(serialize_bazi_report_user(clean->user).dump(),
            R"({"bazi":"甲子乙丑丙寅丁卯","birth_time":"1990-07-15 08:30:00",)"
            R"("currentDayun":{"endYear":2027,"ganZhi":"戊辰","startAge":29,"startYear":2018},)"
            R"("currentLiuNian":{"ganZhi":"乙巳","year":2025},)"
            R"("currentLiuRi":{"day":5,"month":3,"year":2025,"zhu":"甲子"},)"
            R"("currentLiuYue":{"dateTime":"2025-03-05 12:00:00","ganZhi":"己卯","name":"惊蛰"},)"
            R"("daYunArray":[{"endYear":2027,"ganZhi":"戊辰","startAge":29,"startYear":2018}],)"
            R"("gender":"male","is_solar_time":false,"nick_name":"张三"})");
  auto daily = validate_bazi_daily_report_input(*read_record<BaziGenerateDailyReportInput>(
      json{{"ganZhi", "甲子"}, {"reportDate", "2025-03-05"}, {"user", order_snapshot()}}));
  ASSERT_TRUE(daily);
  const std::string daily_body = bazi_daily_report_order_body(*daily).dump();
  EXPECT_EQ(daily_body.rfind(R"({"ganzhi":"甲子","message":"","report_date":"2025-3-5","user)", 0), 0u);
  EXPECT_NE(daily_body.find(R"(},"version":3})"), std::string::npos);
}

TEST(BaziReportOrder, GenerationAnswer) {
  struct Case {
    json data;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {{{"report_id", "42"}}, R"({"estimatedEndTime":null,"reportId":42})"},
      {{{"reportId", nullptr}, {"id", 7}}, "none"},
      {{{"id", 0}}, "none"},
      {{{"id", 3}, {"estimatedEndTime", std::string(129, 'a')}}, R"({"estimatedEndTime":null,"reportId":3})"},
      {{{"id", 3}, {"estimatedEndTime", "   "}}, R"({"estimatedEndTime":null,"reportId":3})"},
      {{{"id", 3}, {"estimated_end_time", " 12:00 "}}, R"({"estimatedEndTime":"12:00","reportId":3})"},
  };
  for (const auto& c : cases) {
    auto g = read_report_generation(c.data);
    EXPECT_EQ(g ? to_answer(*g).dump() : "none", c.expected) << c.data.dump();
  }
}

}  // namespace
}  // namespace kestrane::bazi
