// The checks, bodies and converters of the lucky-number, dream and life
// k-line readings, and the list and id-list rules they share: pure
// functions, as tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../core/repeat_text.hpp"
#include "core/record_io.hpp"
#include "lingji/reading_rules.hpp"
#include "lingji/record_page.hpp"
#include "luck_periods.hpp"

namespace kestrane::lingji {
namespace {

using testing::luck_periods;

template <class T>
T in(const json& value) {
  auto record = read_record<T>(value);
  if (!record) throw std::runtime_error(record.error());
  return std::move(*record);
}

template <class T>
std::string out(const T& value) {
  return dump_json(to_answer(value));
}

using kestrane::testing::repeat;

// ---- lucky numbers ----

TEST(PhoneNumberRule, AcceptsAndRefuses) {
  struct Case {
    std::string given;
    std::string answer;  // the trimmed number, or the error
  };
  const std::vector<Case> cases = {
      {" +86 (138) 0013-8000 ", "+86 (138) 0013-8000"},
      {"1234567", "1234567"},
      {"123456", "INVALID_HAOMA_NUMBER"},
      {"123456789012345", "123456789012345"},
      {"1234567890123456", "INVALID_HAOMA_NUMBER"},
      {"138.0013.8000", "INVALID_HAOMA_NUMBER"},
      {"１３８００１３８０００", "INVALID_HAOMA_NUMBER"},  // full-width digits
      {"138\t0013\t8000", "INVALID_HAOMA_NUMBER"},         // only the ASCII space inside
      {"138\u00a00013", "INVALID_HAOMA_NUMBER"},
      {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 - - - - - -", "INVALID_HAOMA_NUMBER"},  // 41 characters
      {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 - - - - - ", "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 - - - - -"},
      {"   ", "INVALID_HAOMA_NUMBER"},
      {"13800a38000", "INVALID_HAOMA_NUMBER"},
  };
  for (const auto& c : cases) {
    auto r = validate_phone_number(c.given);
    EXPECT_EQ(r ? *r : r.error(), c.answer) << c.given;
  }
}

TEST(HaomaSaveInput, ChecksInOrder) {
  const json person = {{"bazi", "甲子 乙丑 丙寅 丁卯"},
                       {"birthTime", "1990-01-01T00:00:00.000Z"},
                       {"gender", "male"},
                       {"nickname", "  小明 "}};
  const auto with = [&](const char* key, json value) {
    json p = person;
    p[key] = std::move(value);
    return json{{"personInfo", p}, {"phoneNumbers", json::array({"13800138000"})}};
  };
  struct Case {
    const char* what;
    json input;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"no numbers", {{"phoneNumbers", json::array()}}, "INVALID_HAOMA_NUMBERS"},
      {"four numbers",
       {{"phoneNumbers", {"1234567", "2234567", "3234567", "4234567"}}},
       "INVALID_HAOMA_NUMBERS"},
      {"a bad number before a duplicate",
       {{"phoneNumbers", {"1234567", "1234567", "12"}}},
       "INVALID_HAOMA_NUMBER"},
      {"the same number twice (after trimming)",
       {{"phoneNumbers", {"1234567", " 1234567"}}},
       "INVALID_HAOMA_NUMBERS"},
      {"number faults before person faults",
       {{"personInfo", {{"bazi", ""}, {"birthTime", ""}, {"gender", ""}, {"nickname", ""}}},
        {"phoneNumbers", json::array({"1"})}},
       "INVALID_HAOMA_NUMBER"},
      {"nickname of spaces", with("nickname", "   "), "INVALID_HAOMA_PROFILE"},
      {"nickname of 81", with("nickname", repeat("a", 81)), "INVALID_HAOMA_PROFILE"},
      {"nickname with a tab", with("nickname", "a\tb"), "INVALID_HAOMA_PROFILE"},
      {"seven pillar characters", with("bazi", "甲子乙丑丙寅丁"), "INVALID_HAOMA_PROFILE"},
      {"gender Male", with("gender", "Male"), "INVALID_HAOMA_PROFILE"},
      {"birth time without milliseconds", with("birthTime", "1990-01-01T00:00:00Z"), "INVALID_HAOMA_PROFILE"},
      {"birth time with a space", with("birthTime", " 1990-01-01T00:00:00.000Z"), "INVALID_HAOMA_PROFILE"},
      {"baziId 0", with("baziId", 0), "INVALID_HAOMA_PROFILE"},
  };
  for (const auto& c : cases) {
    auto r = validate_haoma_save_input(in<HaomaSaveInput>(c.input));
    EXPECT_EQ(r ? std::string("accepted") : r.error(), c.answer) << c.what;
  }
  // Same digits with and without inner spaces are two numbers.
  EXPECT_TRUE(
      validate_haoma_save_input(in<HaomaSaveInput>({{"phoneNumbers", {"1380013 8000", "13800138000"}}})));
}

TEST(HaomaSaveInput, BodiesInByteOrder) {
  struct Case {
    json input;
    std::string body;
  };
  const std::vector<Case> cases = {
      {{{"personInfo", nullptr}, {"phoneNumbers", {" 13800138000 ", "+1 (555) 010-9999"}}},
       R"({"personInfo":{},"phoneNumbers":["13800138000","+1 (555) 010-9999"]})"},
      {{{"personInfo",
         {{"bazi", "甲子 乙丑 丙寅 丁卯"},
          {"baziId", 12},
          {"birthTime", "1990-01-01T00:00:00.000Z"},
          {"gender", "female"},
          {"nickname", " 小红 "}}},
        {"phoneNumbers", json::array({"13800138000"})}},
       R"({"personInfo":{"bazi":"甲子乙丑丙寅丁卯","bazi_id":12,"birthTime":"1990-01-01T00:00:00.000Z",)"
       R"("gender":"female","nickname":"小红"},"phoneNumbers":["13800138000"]})"},
      // The array form: person, then numbers; no baziId leaves bazi_id out.
      {json::array({json::array({"甲子乙丑丙寅丁卯", nullptr, "1990-01-01T00:00:00.000Z", "male", "甲"}),
                    json::array({"13800138000"})}),
       R"({"personInfo":{"bazi":"甲子乙丑丙寅丁卯","birthTime":"1990-01-01T00:00:00.000Z","gender":"male",)"
       R"("nickname":"甲"},"phoneNumbers":["13800138000"]})"},
  };
  for (const auto& c : cases) {
    auto checked = validate_haoma_save_input(in<HaomaSaveInput>(c.input));
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_EQ(build_haoma_save_body(*checked).dump(), c.body);
  }
  auto none = validate_haoma_save_input(in<HaomaSaveInput>({{"phoneNumbers", json::array({"13800138000"})}}));
  EXPECT_EQ(
      out(build_haoma_record_from_input(77, *none)),
      R"({"baziId":null,"baziInfo":null,"birthTime":null,"createdAt":"","estimatedEndTime":null,)"
      R"("gender":null,"id":77,"nickname":null,"phoneNumbers":["13800138000"],"status":0,"updatedAt":null})");
}

TEST(HaomaRecord, ConverterReadsTheStoredForms) {
  struct Case {
    const char* what;
    json stored;
    bool report;
    std::string answer;  // the record's JSON, or "" when refused
  };
  const std::string nulls = R"("baziId":null,"baziInfo":null,"birthTime":null,"createdAt":"",)"
                            R"("estimatedEndTime":null,"gender":null,)";
  const std::vector<Case> cases = {
      {"numbers in a text, three separators",
       {{"id", 1}, {"phoneNumbers", "13800138000，hello、1234567"}},
       false,
       "{" + nulls +
           R"("id":1,"nickname":null,"phoneNumbers":["13800138000","1234567"],"status":0,"updatedAt":null})"},
      {"numbers as JSON text",
       {{"id", "2"}, {"phone_numbers", R"(["1234567"])"}},
       false,
       "{" + nulls + R"("id":2,"nickname":null,"phoneNumbers":["1234567"],"status":0,"updatedAt":null})"},
      {"the first three of five",
       {{"id", 3}, {"phoneNumbers", {"1111111", 5, "2222222", "x", "3333333", "4444444"}}, {"status", "2"}},
       false,
       "{" + nulls +
           R"("id":3,"nickname":null,"phoneNumbers":["1111111","2222222","3333333"],"status":2,)"
           R"("updatedAt":null})"},
      {"every number fails", {{"id", 4}, {"phoneNumbers", {"12", "abc"}}}, false, ""},
      {"id 0", {{"id", 0}, {"phoneNumbers", json::array({"1234567"})}}, false, ""},
      {"not an object", json::array({1}), false, ""},
      {"status 3 and the person as JSON text",
       {{"id", 5},
        {"phoneNumbers", json::array({"1234567"})},
        {"status", 3},
        {"personInfo", R"({"bazi":"甲子乙丑丙寅丁卯","nickname":"阿明","gender":"FEMALE","baziId":9})"}},
       false,
       R"({"baziId":9,"baziInfo":"甲子乙丑丙寅丁卯","birthTime":null,"createdAt":"","estimatedEndTime":null,)"
       R"("gender":null,"id":5,"nickname":"阿明","phoneNumbers":["1234567"],"status":0,"updatedAt":null})"},
      {"a record gender that is wrong does not fall back; a record baziId 0 neither",
       {{"id", 6},
        {"phoneNumbers", json::array({"1234567"})},
        {"gender", "x"},
        {"baziId", 0},
        {"personInfo", {{"gender", "male"}, {"baziId", 4}}}},
       false,
       "{" + nulls + R"("id":6,"nickname":null,"phoneNumbers":["1234567"],"status":0,"updatedAt":null})"},
      {"without the report, no report keys",
       {{"id", 7},
        {"phoneNumbers", json::array({"1234567"})},
        {"answerContent", "text"},
        {"analysisResult", {{"a", 1}}}},
       false,
       "{" + nulls + R"("id":7,"nickname":null,"phoneNumbers":["1234567"],"status":0,"updatedAt":null})"},
      {"with the report, report stands in for answerContent",
       {{"id", 8},
        {"phoneNumbers", json::array({"1234567"})},
        {"report", "text"},
        {"analysis_result", {{"a", 1}}}},
       true,
       R"({"analysisResult":{"a":1},"answerContent":"text",)" + nulls +
           R"("id":8,"nickname":null,"phoneNumbers":["1234567"],"status":0,"updatedAt":null})"},
  };
  for (const auto& c : cases) {
    auto r = normalize_haoma_record(c.stored, c.report);
    EXPECT_EQ(r ? out(*r) : "", c.answer) << c.what;
  }
  EXPECT_EQ(split_by_separators("a,,b，"), (std::vector<std::string>{"a", "", "b", ""}));
}

// ---- dreams ----

TEST(DreamSaveInput, BoundsAndCharacters) {
  const std::string date = "2024-02-29T23:59:59.999Z";
  const std::string astral = "\U0001F319";  // two UTF-16 units
  struct Case {
    const char* what;
    std::string content;
    std::string date;
    std::string answer;  // the trimmed content, or the error
  };
  const std::vector<Case> cases = {
      {"9 after trimming", "  " + repeat("a", 9) + "\n ", date, "INVALID_DREAM_CONTENT"},
      {"10 after trimming", " \n" + repeat("a", 10) + "  ", date, repeat("a", 10)},
      {"800", repeat("梦", 800), date, repeat("梦", 800)},
      {"801", repeat("梦", 801), date, "INVALID_DREAM_CONTENT"},
      {"400 astral", repeat(astral, 400), date, repeat(astral, 400)},
      {"401 astral", repeat(astral, 401), date, "INVALID_DREAM_CONTENT"},
      {"tabs and line breaks", "我梦见\t一条河\r\n河水很清澈", date, "我梦见\t一条河\r\n河水很清澈"},
      {"U+0007", "我梦见一条河\a河水很清澈", date, "INVALID_DREAM_CONTENT"},
      {"U+000B", "我梦见一条河\v河水很清澈", date, "INVALID_DREAM_CONTENT"},
      {"U+0085", "我梦见一条河\u0085河水很清澈", date, "INVALID_DREAM_CONTENT"},
      {"no such day", repeat("a", 10), "2023-02-29T10:00:00.000Z", "INVALID_DREAM_DATE"},
      {"1799", repeat("a", 10), "1799-12-31T23:59:59.999Z", "INVALID_DREAM_DATE"},
      {"2301", repeat("a", 10), "2301-01-01T00:00:00.000Z", "INVALID_DREAM_DATE"},
      {"no milliseconds", repeat("a", 10), "2024-01-01T00:00:00Z", "INVALID_DREAM_DATE"},
      {"an offset", repeat("a", 10), "2024-01-01T08:00:00.000+08:00", "INVALID_DREAM_DATE"},
      {"the date before the content", "abc", "2024-13-01T00:00:00.000Z", "INVALID_DREAM_DATE"},
  };
  for (const auto& c : cases) {
    auto r = validate_dream_save_input(DreamSaveInput{c.content, c.date});
    EXPECT_EQ(r ? r->dream_content : r.error(), c.answer) << c.what;
  }
  auto spaced = validate_dream_save_input(DreamSaveInput{repeat("a", 10), " " + date + " "});
  ASSERT_TRUE(spaced);
  EXPECT_EQ(build_dream_save_body(*spaced).dump(),
            R"({"dreamContent":"aaaaaaaaaa","dreamDate":")" + date + "\"}");
  EXPECT_EQ(
      out(build_dream_record_from_input(42, *spaced)),
      R"({"createdAt":")" + date +
          R"(","dreamContent":"aaaaaaaaaa","estimatedEndTime":null,"id":42,"status":0,"updatedAt":null})");
}

TEST(DreamRecord, ConverterReadsTheStoredForms) {
  struct Case {
    const char* what;
    json stored;
    bool report;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"content under content, dream_date as createdAt, status text",
       {{"id", "42"}, {"content", " 梦 "}, {"dream_date", "2024-01-01"}, {"status", "2"}},
       false,
       R"({"createdAt":"2024-01-01","dreamContent":"梦","estimatedEndTime":null,"id":42,"status":2,"updatedAt":null})"},
      {"createdAt null hides created_at; status -2",
       {{"id", 1}, {"dreamContent", "d"}, {"createdAt", nullptr}, {"created_at", "x"}, {"status", -2}},
       false,
       R"({"createdAt":"","dreamContent":"d","estimatedEndTime":null,"id":1,"status":0,"updatedAt":null})"},
      {"801 characters", {{"id", 1}, {"dreamContent", repeat("梦", 801)}}, false, ""},
      {"report null hides answerContent",
       {{"id", 1}, {"dreamContent", "d"}, {"report", nullptr}, {"answerContent", "t"}},
       true,
       R"({"createdAt":"","dreamContent":"d","estimatedEndTime":null,"id":1,"status":0,"updatedAt":null})"},
      {"result alone",
       {{"id", 1}, {"dreamContent", "d"}, {"result", {{"a", 1}}}},
       true,
       R"({"answerContent":{"a":1},"createdAt":"","dreamContent":"d","estimatedEndTime":null,"id":1,"status":0,)"
       R"("updatedAt":null})"},
  };
  for (const auto& c : cases) {
    auto r = normalize_dream_record(c.stored, c.report);
    EXPECT_EQ(r ? out(*r) : "", c.answer) << c.what;
  }
}

// ---- the life k-line ----

json kline_person() {
  return {{"bazi", "庚午 戊寅 甲子 丙寅"},
          {"birthTime", "1990-02-10T02:00:00.000Z"},
          {"gender", "male"},
          {"isSolarTime", false},
          {"mingGong", "丁 亥"},
          {"nickname", " 阿明 "}};
}

TEST(KlineSaveInput, PeriodRules) {
  struct Case {
    const char* what;
    std::function<void(json& periods, json& person)> change;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"as built", [](json&, json&) {}, true},
      {"nine periods", [](json& p, json&) { p.erase(p.end() - 1); }, false},
      {"eleven periods", [](json& p, json&) { p.push_back(p.back()); }, false},
      {"a year missing", [](json& p, json&) { p[2]["liuNianList"].erase(p[2]["liuNianList"].end() - 1); },
       false},
      {"a year skipped", [](json& p, json&) { p[2]["liuNianList"][3]["year"] = 2000; }, false},
      {"an empty xiaoYun", [](json& p, json&) { p[1]["liuNianList"][0]["xiaoYun"] = ""; }, false},
      {"a second period two years after the first",
       [](json& p, json&) {
         p[0]["endYear"] = 1991;
         p[0]["liuNianList"].erase(p[0]["liuNianList"].end() - 1);
       },
       false},
      {"age 0", [](json& p, json&) { p[3]["age"] = 0; }, false},
      {"age 121", [](json& p, json&) { p[3]["age"] = 121; }, false},
      {"a later period without a pillar", [](json& p, json&) { p[4]["ganZhi"] = ""; }, false},
      {"nickname of spaces", [](json&, json& q) { q["nickname"] = "  "; }, false},
      {"nickname of 81", [](json&, json& q) { q["nickname"] = repeat("a", 81); }, false},
      {"birth time with a leading space",
       [](json&, json& q) { q["birthTime"] = " 1990-02-10T02:00:00.000Z"; }, false},
      {"baziId 0", [](json&, json& q) { q["baziId"] = 0; }, false},
      {"mingGong a stem alone", [](json&, json& q) { q["mingGong"] = "丁"; }, false},
  };
  for (const auto& c : cases) {
    json periods = luck_periods(), person = kline_person();
    c.change(periods, person);
    auto r = validate_kline_save_input(in<KlineSaveInput>({{"dayunList", periods}, {"personInfo", person}}));
    EXPECT_EQ(static_cast<bool>(r), c.accepted) << c.what;
    if (!r) {
      EXPECT_EQ(r.error(), "INVALID_KLINE_PROFILE") << c.what;
    }
  }
  // The array form is the list first, then the person.
  EXPECT_FALSE(read_record<KlineSaveInput>(json::array({kline_person(), luck_periods()})));
  // A number that is not a 32-bit integer is the reader's refusal.
  json big = luck_periods();
  big[0]["age"] = 4'294'967'296LL;
  EXPECT_FALSE(read_record<KlineSaveInput>({{"dayunList", big}, {"personInfo", kline_person()}}));
}

TEST(KlineSaveInput, BodyAndFallbackRecord) {
  json person = kline_person();
  person["baziId"] = 17;
  auto checked =
      validate_kline_save_input(in<KlineSaveInput>({{"dayunList", luck_periods()}, {"personInfo", person}}));
  ASSERT_TRUE(checked) << checked.error();
  const json body = build_kline_save_body(*checked);
  const std::string text = body.dump();
  EXPECT_EQ(text.rfind(R"({"dayunList":[{"age":1,"endYear":1992,"ganZhi":"","liuNianList":[{"ganZhi":")", 0),
            0u);
  EXPECT_NE(
      text.find(
          R"(],"personInfo":{"bazi":"庚午戊寅甲子丙寅","bazi_id":17,"birthTime":"1990-02-10T02:00:00.000Z",)"
          R"("gender":"male","isSolarTime":false,"mingGong":"丁亥","nickname":"阿明"}})"),
      std::string::npos);
  EXPECT_EQ(body["dayunList"], luck_periods());

  const json record = json::parse(out(build_kline_record_from_input(9, *checked)));
  EXPECT_EQ(record["id"], 9);
  EXPECT_EQ(record["personBazi"], json({"庚", "午", "戊", "寅", "甲", "子", "丙", "寅"}));
  EXPECT_EQ(record["personName"], "阿明");
  EXPECT_EQ(record["personMingGong"], "丁亥");
  EXPECT_EQ(record["baziId"], 17);
  EXPECT_EQ(record["createdAt"], "");
  EXPECT_EQ(record["dayunList"], luck_periods());
  EXPECT_EQ(record["estimatedEndTime"], nullptr);
  EXPECT_FALSE(record.contains("answerContent"));

  person.erase("baziId");
  auto plain =
      validate_kline_save_input(in<KlineSaveInput>({{"dayunList", luck_periods()}, {"personInfo", person}}));
  EXPECT_EQ(build_kline_save_body(*plain)["personInfo"].count("bazi_id"), 0u);
}

TEST(KlineRecord, ConverterAndReport) {
  const json person_text = R"({"nickname":"阿明","gender":"male","birthTime":"1990-02-10T02:00:00.000Z",)"
                           R"("bazi":"庚午 戊寅 甲子 丙寅","mingGong":"丁"})";
  json nine = luck_periods();
  nine.erase(nine.end() - 1);
  auto r = normalize_kline_record(
      {{"id", 9}, {"personInfo", person_text}, {"dayunList", nine}, {"status", 3}}, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->person_name, "阿明");
  EXPECT_TRUE(r->dayun_list.empty());
  EXPECT_FALSE(r->person_ming_gong);
  EXPECT_EQ(r->status, 0);
  auto full = normalize_kline_record({{"id", 9},
                                      {"personInfo", person_text},
                                      {"dayun_list", luck_periods().dump()},
                                      {"analysisResult", "a"}},
                                     true);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->dayun_list.size(), 10u);
  EXPECT_EQ(full->answer_content, json("a"));
  EXPECT_FALSE(normalize_kline_record({{"id", 9}, {"personName", "a"}, {"personBazi", "甲子"}}, false));

  struct Case {
    const char* what;
    json data;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"record with status 2 and content",
       {{"record", {{"id", 99}, {"status", 2}, {"answerContent", {{"x", 1}}}}}},
       R"({"answerContent":{"x":1},"estimatedEndTime":null,"recordId":5,"status":2})"},
      {"status from data when the record has none",
       {{"record", {{"id", 99}}}, {"status", 1}, {"estimatedEndTime", " soon "}},
       R"({"estimatedEndTime":"soon","recordId":5,"status":1})"},
      {"status 3", {{"status", 3}}, ""},
      {"no status", {{"record", json::object()}}, ""},
      {"status as text", {{"status", "1"}}, R"({"estimatedEndTime":null,"recordId":5,"status":1})"},
      {"a report object without record",
       {{"status", 2}, {"report", {{"y", 2}}}},
       R"({"answerContent":{"y":2},"estimatedEndTime":null,"recordId":5,"status":2})"},
  };
  for (const auto& c : cases) {
    auto report = normalize_kline_report(c.data, 5);
    EXPECT_EQ(report ? out(*report) : "", c.answer) << c.what;
  }
}

// ---- lists and deletions ----

TEST(ListQuery, ChecksAndTheQuerySent) {
  const ListQueryCodes codes{"INVALID_HAOMA_CURSOR", "INVALID_HAOMA_STATUS", "INVALID_HAOMA_FILTER_DATE",
                             "INVALID_HAOMA_FILTER_RANGE"};
  struct Case {
    json query;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {json::object(), "?limit=30"},
      {{{"limit", 0}}, "?limit=1"},
      {{{"limit", 51}}, "?limit=50"},
      {{{"limit", 4'294'967'295LL}}, "?limit=50"},
      {{{"lastId", 0}, {"status", 9}}, "INVALID_HAOMA_CURSOR"},
      {{{"lastId", -5}}, "INVALID_HAOMA_CURSOR"},
      {{{"status", 3}}, "INVALID_HAOMA_STATUS"},
      {{{"status", -2}}, "INVALID_HAOMA_STATUS"},
      {{{"status", -1}, {"lastId", 7}}, "?limit=30&lastId=7&status=-1"},
      {{{"startDate", "2024-02-30"}}, "INVALID_HAOMA_FILTER_DATE"},
      {{{"startDate", " 2024-02-01 "}, {"endDate", "2024-02-01"}},
       "?limit=30&startDate=2024-02-01&endDate=2024-02-01"},
      {{{"startDate", "2024-02-02"}, {"endDate", "2024-02-01"}}, "INVALID_HAOMA_FILTER_RANGE"},
      {{{"endDate", "2024-02-01"}}, "?limit=30&endDate=2024-02-01"},
  };
  for (const auto& c : cases) {
    auto r = list_query(in<HaomaListInput>(c.query), codes);
    EXPECT_EQ(r ? *r : r.error(), c.answer) << c.query.dump();
  }
  EXPECT_FALSE(read_record<HaomaListInput>({{"limit", -1}}));
  EXPECT_FALSE(read_record<HaomaListInput>({{"status", "1"}}));
  EXPECT_FALSE(read_record<KlineListInput>({{"status", 1}}));

  const ListQueryCodes kline{"INVALID_KLINE_CURSOR", "INVALID_KLINE_STATUS", {}, {}};
  const std::vector<Case> kline_cases = {
      {{{"status", "  "}}, "?limit=30"},
      {{{"status", " +2 , 1 "}}, "?limit=30&status=2,1"},
      {{{"status", "0,1,2,-1"}, {"lastId", 3}}, "?limit=30&lastId=3&status=0,1,2,-1"},
      {{{"status", "1,1"}}, "INVALID_KLINE_STATUS"},
      {{{"status", "3"}}, "INVALID_KLINE_STATUS"},
      {{{"status", "1,,2"}}, "INVALID_KLINE_STATUS"},
      {{{"status", "0,1,2,-1,0"}}, "INVALID_KLINE_STATUS"},
      {{{"lastId", 0}, {"status", "9"}}, "INVALID_KLINE_CURSOR"},
  };
  for (const auto& c : kline_cases) {
    auto r = kline_list_query(in<KlineListInput>(c.query), kline);
    EXPECT_EQ(r ? *r : r.error(), c.answer) << c.query.dump();
  }
}

TEST(IdList, OneToAHundredDistinctPositive) {
  std::vector<std::int64_t> hundred(100);
  for (std::size_t i = 0; i < hundred.size(); ++i) hundred[i] = static_cast<std::int64_t>(i) + 1;
  auto more = hundred;
  more.push_back(101);
  const std::vector<std::pair<std::vector<std::int64_t>, bool>> cases = {
      {{}, false},       {{0}, false},    {{-4}, false}, {{5, 9, 5}, false},
      {{3, 1, 2}, true}, {hundred, true}, {more, false},
  };
  for (const auto& [ids, valid] : cases) EXPECT_EQ(is_valid_id_list(ids), valid) << ids.size();
}

std::optional<DreamRecordData> dream_item(const json& value, bool report) {
  return normalize_dream_record(value, report);
}

json item(std::int64_t id, bool valid = true) {
  return {{"id", id}, {"dreamContent", valid ? "梦" : ""}};
}

TEST(ShapeRecordPage, Fallbacks) {
  const auto shape = [](const json& body, std::uint32_t requested) {
    auto page = shape_record_page<DreamRecordData>(body, requested, &dream_item, "DREAM_RECORDS_LOAD_FAILED",
                                                   "DREAM_RECORDS_INVALID_RESPONSE");
    return page ? json::parse(out(*page)) : json(page.error());
  };
  const auto ids = [](const json& page) {
    std::vector<std::int64_t> out;
    for (const auto& i : page["items"]) out.push_back(i["id"]);
    return out;
  };

  json page = shape({{"error", 0}, {"data", {item(3), item(9), item(5)}}}, 30);
  EXPECT_EQ(ids(page), (std::vector<std::int64_t>{9, 5, 3}));
  EXPECT_EQ(page["limit"], 30);
  EXPECT_EQ(page["total"], 3);
  EXPECT_EQ(page["lastId"], 3);
  EXPECT_EQ(page["hasMore"], false);
  EXPECT_EQ(shape({{"data", {item(3), item(9), item(5)}}}, 3)["hasMore"], true);

  page = shape(
      {{"data",
        {{"list", {item(1)}}, {"pagination", {{"total", "57"}, {"last_id", "120"}, {"has_more", false}}}}}},
      30);
  EXPECT_EQ(page["total"], 57);
  EXPECT_EQ(page["lastId"], 120);
  EXPECT_EQ(page["hasMore"], false);

  // The top-level pagination wins; a flag that is not a boolean is no answer.
  page = shape({{"pagination", {{"hasMore", "yes"}, {"has_more", true}, {"total", 2}}},
                {"data", {{"records", {item(1)}}, {"pagination", {{"total", 99}}}}}},
               1);
  EXPECT_EQ(page["total"], 2);
  EXPECT_EQ(page["hasMore"], true);

  page = shape(
      {{"data", {{"items", {item(4)}}, {"pagination", {{"limit", 100}, {"total", -3}, {"lastId", 0}}}}}}, 30);
  EXPECT_EQ(page["limit"], 50);
  EXPECT_EQ(page["total"], 1);
  EXPECT_EQ(page["lastId"], 4);
  EXPECT_EQ(shape({{"data", {{"items", {item(4)}}, {"pagination", {{"limit", 0}}}}}}, 30)["limit"], 1);

  // Items the converter refuses are dropped, but the page is still full: a
  // next page exists (the count is of what the server sent).
  json thirty = json::array();
  for (int i = 1; i <= 30; ++i) thirty.push_back(item(i, i > 4));
  page = shape({{"data", thirty}}, 30);
  EXPECT_EQ(page["items"].size(), 26u);
  EXPECT_EQ(page["hasMore"], true);
  EXPECT_EQ(page["total"], 26);

  // More items than the page size: all are answered and no next page is
  // assumed; a family's own filter drops records after conversion, and the
  // count stays that of what the server sent.
  json more = json::array();
  for (int i = 1; i <= 31; ++i) more.push_back(item(i));
  page = shape({{"data", more}}, 30);
  EXPECT_EQ(page["items"].size(), 31u);
  EXPECT_EQ(page["hasMore"], false);
  auto odd = shape_record_page<DreamRecordData>(json{{"data", thirty}}, 30, &dream_item,
                                                "DREAM_RECORDS_LOAD_FAILED", "DREAM_RECORDS_INVALID_RESPONSE",
                                                [](const DreamRecordData& r) { return r.id % 2 == 1; });
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->items.size(), 13u);
  EXPECT_EQ(odd->items.front().id, 29);
  EXPECT_TRUE(odd->has_more);
  EXPECT_EQ(odd->total, 13);

  page = shape({{"data", {item(1, false)}}}, 30);
  EXPECT_EQ(page.dump(), R"({"hasMore":false,"items":[],"lastId":null,"limit":30,"total":0})");
  EXPECT_EQ(shape({{"error", "0"}, {"data", {item(1)}}}, 30)["items"].size(), 1u);
  EXPECT_EQ(shape({{"error", nullptr}, {"data", json::array()}}, 30)["items"].size(), 0u);
  EXPECT_EQ(shape({{"data", {{"records", json::array()}}}}, 30)["items"].size(), 0u);
  EXPECT_EQ(shape({{"items", {item(2)}}}, 30)["items"].size(), 1u);

  // An answer that keeps no list is unreadable, never an empty page.
  for (const json& junk :
       {json::parse(R"({"data":"oops","error":"0"})"), json::parse(R"({"items":"nope"})"),
        json::parse("[1,2,3]"), json::parse("[]"), json::object(), json{{"data", nullptr}},
        json{{"data", {{"items", nullptr}}}}, json{{"error", "none"}, {"data", json::array()}},
        json{{"error", 1.5}, {"data", json::array()}}, json("text"), json(nullptr)})
    EXPECT_EQ(shape(junk, 30), json("DREAM_RECORDS_INVALID_RESPONSE")) << junk.dump();

  // Equal ids keep the server's order.
  json twins = {{"id", 2}, {"dreamContent", "second"}};
  page = shape({{"data", {item(2), twins, item(1)}}}, 30);
  EXPECT_EQ(page["items"][1]["dreamContent"], "second");

  EXPECT_EQ(shape({{"error", 1}, {"message", "  暂停  "}}, 30), json("暂停"));
  EXPECT_EQ(shape({{"error", 2}}, 30), json("DREAM_RECORDS_LOAD_FAILED"));
  EXPECT_EQ(shape({{"error", 1}, {"message", repeat("a", 241)}}, 30), json("DREAM_RECORDS_LOAD_FAILED"));
}

}  // namespace
}  // namespace kestrane::lingji
