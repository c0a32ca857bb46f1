// The first-half Lingji commands (naming, peach blossom, marriage match,
// partnership) against the stand-in: through the router to SQLite and back,
// reports written over time, the checks in their order, the readers'
// fallbacks, list paging, the session rules, retries and body limits.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "../api/memory_secret_store.hpp"
#include "../api/standin_fixture.hpp"
#include "../local/local_fixture.hpp"
#include "../local/standin_user.hpp"
#include "api/session.hpp"
#include "lingji/hehun.hpp"
#include "lingji/hehuo.hpp"
#include "lingji/lingji_commands.hpp"
#include "lingji/qiming.hpp"
#include "lingji/taohua.hpp"

namespace kestrane::lingji {
namespace {

const char* kBirth = "1990-05-01T02:30:00.000Z";

json person(const std::string& name, const std::string& bazi, const std::string& gender, json extra = {}) {
  json p = {{"bazi", bazi},         {"birthTime", kBirth}, {"gender", gender},
            {"isSolarTime", false}, {"mingGong", "丙寅"},  {"nickname", name}};
  if (extra.is_object()) p.update(extra);
  return p;
}

// Ten luck periods of ten years from 1990 with the years' stem-branches.
json dayun_list() {
  static const char* stems[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
  static const char* branches[] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
  json list = json::array();
  for (int i = 0; i < 10; ++i) {
    const int start = 1990 + i * 10;
    json years = json::array();
    for (int y = start; y < start + 10; ++y) {
      const int k = ((y - 1984) % 60 + 60) % 60;
      const std::string gz = std::string(stems[k % 10]) + branches[k % 12];
      years.push_back({{"ganZhi", gz}, {"xiaoYun", gz}, {"year", y}});
    }
    list.push_back({{"age", 1 + i * 10},
                    {"endYear", start + 9},
                    {"ganZhi", i == 0 ? "" : "丙寅"},
                    {"liuNianList", years},
                    {"startYear", start},
                    {"year", start}});
  }
  return list;
}

struct Tool {
  std::string name;   // in the command names
  std::string word;   // the path word
  std::string code;   // the code word
  std::string label;  // the Chinese name in the labels
  json input;
};

const std::vector<Tool>& tools() {
  static const std::vector<Tool> list = {
      {"qiming",
       "qiming",
       "QIMING",
       "起名",
       {{"avoidChars", {"火"}},
        {"brandValues", json::array()},
        {"nameType", " double "},
        {"namingType", "personal"},
        {"needRecommendation", true},
        {"personInfo",
         {{"bazi", "庚午 辛巳 壬子 辛亥"},
          {"baziId", 12},
          {"birthTime", kBirth},
          {"gender", "male"},
          {"nickname", " 小明 "}}},
        {"positioning", json::array()},
        {"surname", "李"},
        {"userNames", {" 乔木 ", "思远"}}}},
      {"taohua",
       "taohua",
       "TAOHUA",
       "桃花",
       {{"dayunList", dayun_list()},
        {"personInfo", person(" 小红 ", "庚午 辛巳 壬子 辛亥", "female")},
        {"userMessage", "  何时遇到良缘？ "}}},
      {"hehun",
       "heyuan",
       "HEHUN",
       "合婚",
       {{"person1", person("阿甲", "庚午辛巳壬子辛亥", "male", {{"baziId", 3}})},
        {"person2", person("阿乙", "辛未庚寅丁丑甲辰", "female")}}},
      {"hehuo",
       "hehuo",
       "HEHUO",
       "合伙求财",
       {{"partnershipType", " 合伙求财 "},
        {"persons",
         {person("甲方", "庚午辛巳壬子辛亥", "male",
                 {{"birthLocation", " 杭州 "}, {"birthTimezone", "Asia/Shanghai"}}),
          person("乙方", "辛未庚寅丁丑甲辰", "female"), person("丙方", "壬申壬寅戊午丙辰", "male")}}}},
  };
  return list;
}

json envelope(const json& data, int error = 0, const json& message = nullptr) {
  return {{"data", data}, {"error", error}, {"message", message}};
}

struct LingjiOnStandin : local::testing::SignedInOnStandin<LingjiOnStandin> {
  LingjiOnStandin() : SignedInOnStandin("lingji-test-token-user-", 700) {
    register_commands(app.bodies);
    server->control("DELETE", "/__standin/report-jobs");
  }
  ~LingjiOnStandin() override { server->control("DELETE", "/__standin/report-jobs"); }

  void sign_in() {
    store.put(api::encode_stored_session(api::StoredSession{4'000'000'000, token, 1}));
    app.auth.session_cache.with([](auto& cache) { cache.reset(); });
  }
  void fault(const std::string& path, json f) {
    f["path"] = path;
    server->fault(f);
  }
  void reports(const json& settings) { server->control("POST", "/__standin/report-jobs", settings); }
  json save(const Tool& t, const std::string& locale = "zh-Hans") {
    return app.ok("save_" + t.name + "_record", {{"input", t.input}, {"locale", locale}});
  }
  json list(const Tool& t, json query = json::object()) {
    return app.ok("list_" + t.name + "_records", {{"query", std::move(query)}});
  }
  json requests(const std::string& path) { return server->requests_to(path); }
};

TEST_F(LingjiOnStandin, SaveListReportAndDeleteEachTool) {
  for (const auto& t : tools()) {
    SCOPED_TRACE(t.name);
    reports({{"durationMs", 600000}});
    const json saved = save(t, "en");
    const std::int64_t id = saved["id"];
    EXPECT_EQ(saved["status"], 0);
    EXPECT_FALSE(saved.contains("answerContent"));
    const json page = list(t);
    ASSERT_EQ(page["items"].size(), 1u);
    EXPECT_EQ(page["items"][0], saved);
    EXPECT_EQ(page["lastId"], id);
    EXPECT_EQ(page["hasMore"], false);

    const json ordered = app.ok("generate_" + t.name + "_report", {{"recordId", id}, {"locale", "en"}});
    EXPECT_EQ(ordered["recordId"], id);
    EXPECT_EQ(ordered["status"], 1);
    EXPECT_TRUE(ordered["estimatedEndTime"].is_string());
    EXPECT_EQ(requests("/v1/" + t.word + "/generate-report").back()["body"],
              R"({"id":)" + std::to_string(id) + "}");
    json got = app.ok("get_" + t.name + "_report", {{"recordId", id}});
    EXPECT_EQ(got["status"], 1);
    EXPECT_FALSE(got.contains("answerContent"));
    EXPECT_EQ(list(t, {{"status", t.name == "hehun" || t.name == "hehuo" ? json("1, 2") : json(1)}})["items"]
                  .size(),
              1u);

    reports({{"durationMs", 0}});
    got = app.ok("get_" + t.name + "_report", {{"recordId", id}, {"locale", "en"}});
    EXPECT_EQ(got["status"], 2);
    ASSERT_TRUE(got["answerContent"].is_string());
    const json doc = json::parse(got["answerContent"].get<std::string>());
    EXPECT_NE(doc["disclaimer"].get<std::string>().find("sample"), std::string::npos);
    EXPECT_NE(doc["title"].get<std::string>().find("sample"), std::string::npos);

    EXPECT_EQ(app.ok("delete_" + t.name + "_records", {{"ids", {id}}}), nullptr);
    EXPECT_EQ(requests("/v1/" + t.word).back()["body"], R"({"ids":[)" + std::to_string(id) + "]}");
    EXPECT_EQ(app.error("get_" + t.name + "_report", {{"recordId", id}}), "记录不存在");
    EXPECT_EQ(list(t)["items"].size(), 0u);
  }
}

TEST_F(LingjiOnStandin, SampleReadingsUseTheRecordsInputs) {
  reports({{"durationMs", 0}});
  const auto report = [&](const Tool& t, const std::string& locale) {
    const std::int64_t id = save(t)["id"];
    app.ok("generate_" + t.name + "_report", {{"recordId", id}, {"locale", locale}});
    return app.ok("get_" + t.name + "_report", {{"recordId", id}})["answerContent"].get<std::string>();
  };
  const std::string naming = report(tools()[0], "zh-Hans");
  EXPECT_NE(naming.find("李乔木"), std::string::npos);
  EXPECT_NE(naming.find("庚午辛巳壬子辛亥"), std::string::npos);
  const std::string peach = report(tools()[1], "en");
  EXPECT_NE(peach.find("peach blossom falls on"), std::string::npos);
  const std::string match = report(tools()[2], "zh-Hant");
  EXPECT_NE(match.find("阿甲"), std::string::npos);
  EXPECT_NE(match.find("阿乙"), std::string::npos);
  const std::string partners = report(tools()[3], "ja");
  EXPECT_NE(partners.find("丙方"), std::string::npos);
  EXPECT_NE(partners.find("Partner by partner"), std::string::npos);
  // A finished match carries its score.
  const json listed = list(tools()[2]);
  EXPECT_TRUE(listed["items"][0]["matchScore"].is_number());
}

TEST_F(LingjiOnStandin, FailedReportsAndReorders) {
  for (const auto& t : tools()) {
    SCOPED_TRACE(t.name);
    reports({{"durationMs", 600000}, {"failNext", 1}});
    const std::int64_t id = save(t)["id"];
    EXPECT_EQ(app.ok("generate_" + t.name + "_report", {{"recordId", id}})["status"], 1);
    reports({{"durationMs", 0}});
    EXPECT_EQ(app.ok("get_" + t.name + "_report", {{"recordId", id}})["status"], -1);
    EXPECT_EQ(app.ok("generate_" + t.name + "_report", {{"recordId", id}})["status"], 2);
  }
}

TEST_F(LingjiOnStandin, SaveBodiesAreSortedWithoutAbsentMembers) {
  const auto body_of = [&](const Tool& t) {
    save(t);
    return requests("/v1/" + t.word).back()["body"].get<std::string>();
  };
  EXPECT_EQ(body_of(tools()[0]),
            R"({"avoidChars":["火"],"nameType":"double","namingType":"personal","needRecommendation":true,)"
            R"("personInfo":{"bazi":"庚午辛巳壬子辛亥","bazi_id":12,"birthTime":"1990-05-01T02:30:00.000Z",)"
            R"("gender":"male","nickname":"小明"},"surname":"李","userNames":["乔木","思远"]})");
  EXPECT_EQ(
      body_of(tools()[2]).substr(0, 120),
      std::string(
          R"({"person1":{"bazi":"庚午辛巳壬子辛亥","bazi_id":3,"birthTime":"1990-05-01T02:30:00.000Z",)"
          R"("gender":"male","isSolarTime":false,"mingGong":"丙寅","nickname":"阿甲"},"person2":{"bazi":)")
          .substr(0, 120));
  const std::string partners = body_of(tools()[3]);
  EXPECT_EQ(
      partners.rfind(
          R"({"partnershipType":"合伙求财","persons":[{"bazi":"庚午辛巳壬子辛亥","birthLocation":"杭州",)",
          0),
      0u);
  const std::string peach = body_of(tools()[1]);
  EXPECT_EQ(
      peach.rfind(R"({"dayunList":[{"age":1,"endYear":1999,"ganZhi":"","liuNianList":[{"ganZhi":"庚午",)", 0),
      0u);
  EXPECT_NE(peach.find(R"("personInfo":{"bazi":"庚午辛巳壬子辛亥","birthTime":)"), std::string::npos);
  EXPECT_NE(peach.find(R"("userMessage":"何时遇到良缘？"})"), std::string::npos);
}

// Refused arguments answer their code before the session is read; nothing is sent.
TEST_F(LingjiOnStandin, ChecksComeFirstInTheirOrder) {
  store.put(std::nullopt);
  app.auth.session_cache.with([](auto& cache) { cache.reset(); });
  server->control("DELETE", "/__standin/requests");
  const auto with = [](const Tool& t, const std::string& key, const json& value) {
    json in = t.input;
    in[key] = value;
    return json{{"input", in}};
  };
  json product = tools()[0].input;
  product["namingType"] = "product";
  product["productCategory"] = "茶饮";
  product["targetAudience"] = " ";
  json bad_person = tools()[2].input;
  bad_person["person2"]["mingGong"] = "";
  json same = tools()[2].input;
  same["person2"]["baziId"] = 3;
  json ten = tools()[3].input;
  for (int i = 0; i < 7; ++i) ten["persons"].push_back(ten["persons"][0]);
  json dup = tools()[3].input;
  dup["persons"][2]["baziId"] = 9;
  dup["persons"][0]["baziId"] = 9;
  json bad_zone = tools()[3].input;
  bad_zone["persons"][0]["birthTimezone"] = "UTC+08:00";
  json invalid_then_dup = dup;
  invalid_then_dup["persons"][1]["gender"] = "Male";
  json nine_days = tools()[1].input;
  nine_days["dayunList"].erase(9);
  json gap = tools()[1].input;
  gap["dayunList"][1]["startYear"] = 2001;
  json bad_and_long = tools()[1].input;
  bad_and_long["personInfo"]["gender"] = "Male";
  bad_and_long["userMessage"] = std::string(201 * 3, 'x');
  const std::vector<std::tuple<std::string, json, std::string>> cases = {
      {"save_qiming_record", with(tools()[0], "namingType", "Personal"), "INVALID_QIMING_TYPE"},
      {"save_qiming_record", with(tools()[0], "userNames", json::array()), "INVALID_QIMING_NAMES"},
      {"save_qiming_record", with(tools()[0], "userNames", {"乔木", " 乔木 "}), "INVALID_QIMING_NAMES"},
      {"save_qiming_record", with(tools()[0], "avoidChars", {"一二三四五六"}), "INVALID_QIMING_AVOID_CHARS"},
      {"save_qiming_record", with(tools()[0], "surname", "   "), "INVALID_QIMING_SURNAME"},
      {"save_qiming_record", with(tools()[0], "nameType", "Double"), "INVALID_QIMING_NAME_TYPE"},
      {"save_qiming_record", with(tools()[0], "personInfo", nullptr), "INVALID_QIMING_PROFILE"},
      {"save_qiming_record", {{"input", product}}, "INVALID_QIMING_PRODUCT"},
      {"save_taohua_record", {{"input", nine_days}}, "INVALID_TAOHUA_PROFILE"},
      {"save_taohua_record", {{"input", gap}}, "INVALID_TAOHUA_PROFILE"},
      {"save_taohua_record", {{"input", bad_and_long}}, "INVALID_TAOHUA_PROFILE"},
      {"save_taohua_record", with(tools()[1], "userMessage", std::string(201, 'x')),
       "INVALID_TAOHUA_MESSAGE"},
      {"save_hehun_record", {{"input", bad_person}}, "INVALID_HEHUN_PROFILE"},
      {"save_hehun_record", {{"input", same}}, "INVALID_HEHUN_SAME_PROFILE"},
      {"save_hehuo_record", {{"input", ten}}, "INVALID_HEHUO_PERSON_COUNT"},
      {"save_hehuo_record", {{"input", dup}}, "INVALID_HEHUO_DUPLICATE_PROFILE"},
      {"save_hehuo_record", {{"input", invalid_then_dup}}, "INVALID_HEHUO_PROFILE"},
      {"save_hehuo_record", {{"input", bad_zone}}, "INVALID_HEHUO_PROFILE"},
      {"save_hehuo_record", with(tools()[3], "partnershipType", "合伙"), "INVALID_HEHUO_PARTNERSHIP_TYPE"},
      {"list_qiming_records", {{"query", {{"lastId", 0}, {"startDate", "x"}}}}, "INVALID_QIMING_CURSOR"},
      {"list_qiming_records", {{"query", {{"status", 3}}}}, "INVALID_QIMING_STATUS"},
      {"list_qiming_records", {{"query", {{"namingType", "Company"}}}}, "INVALID_QIMING_TYPE"},
      {"list_taohua_records", {{"query", {{"startDate", ""}}}}, "INVALID_TAOHUA_FILTER_DATE"},
      {"list_taohua_records", {{"query", {{"startDate", "2024-02-30"}}}}, "INVALID_TAOHUA_FILTER_DATE"},
      {"list_hehun_records", {{"query", {{"status", "1,1"}}}}, "INVALID_HEHUN_STATUS"},
      {"list_hehuo_records", {{"query", {{"status", "1,,2"}}}}, "INVALID_HEHUO_STATUS"},
      {"list_hehuo_records",
       {{"query", {{"startDate", "2024-05-02"}, {"endDate", "2024-05-01"}}}},
       "INVALID_HEHUO_FILTER_RANGE"},
      {"get_hehun_report", {{"recordId", 0}}, "INVALID_HEHUN_RECORD_ID"},
      {"generate_hehuo_report", {{"recordId", -3}}, "INVALID_HEHUO_RECORD_ID"},
      {"delete_qiming_records", {{"ids", json::array()}}, "INVALID_QIMING_RECORD_IDS"},
      {"delete_taohua_records", {{"ids", {8, 8}}}, "INVALID_TAOHUA_RECORD_IDS"},
      {"delete_hehun_records", {{"ids", {3, 0}}}, "INVALID_HEHUN_RECORD_IDS"},
      {"list_hehun_records",
       {{"query", json::array({nullptr, nullptr, nullptr, nullptr})}},
       "invalid args `query` for command `list_hehun_records`: invalid length 4, expected struct "
       "HehunListInput "
       "with 5 elements"},
      {"save_hehun_record", {{"input", tools()[2].input}}, "AUTH_REQUIRED"},
      {"list_hehuo_records", {{"query", {{"status", " 2, +1 "}}}}, "AUTH_REQUIRED"},
  };
  for (const auto& [name, args, expected] : cases)
    EXPECT_EQ(app.error(name, args), expected) << name << " " << args.dump();
  std::vector<std::int64_t> hundred_and_one(101);
  for (std::size_t i = 0; i < hundred_and_one.size(); ++i)
    hundred_and_one[i] = static_cast<std::int64_t>(i + 1);
  EXPECT_EQ(app.error("delete_hehuo_records", {{"ids", hundred_and_one}}), "INVALID_HEHUO_RECORD_IDS");
  EXPECT_EQ(server->requests().size(), 0u);
}

TEST_F(LingjiOnStandin, ListQueriesInTheirOrder) {
  const std::vector<std::tuple<std::string, json, std::string>> cases = {
      {"qiming", json::object(), "/v1/qiming?limit=30"},
      {"qiming",
       {{"limit", 0}, {"status", -1}, {"namingType", " company "}},
       "/v1/qiming?limit=1&status=-1&namingType=company"},
      {"taohua",
       {{"limit", 51}, {"lastId", 7}, {"startDate", " 2024-02-29 "}, {"endDate", "2024-02-29"}},
       "/v1/taohua?limit=50&lastId=7&startDate=2024-02-29&endDate=2024-02-29"},
      {"hehun",
       {{"lastId", 9}, {"status", " 2, +1 "}},
       "/v1/heyuan?limit=30&matchType=archive&lastId=9&status=2%2C1"},
      {"hehuo", {{"status", "  "}}, "/v1/hehuo?limit=30"},
  };
  for (const auto& [name, query, target] : cases) {
    const std::string word = name == "hehun" ? "heyuan" : name;
    app.ok("list_" + name + "_records", {{"query", query}});
    EXPECT_EQ(requests("/v1/" + word).back()["target"], target);
  }
}

// Three pages of a server whose first page holds a record the reader drops:
// the count rule reads the raw items, so paging goes on.
TEST_F(LingjiOnStandin, PagingAcrossThreePagesWithADroppedItem) {
  const Tool& t = tools()[3];
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(save(t)["id"]);
  // Page one as the server would send it, with one item the reader refuses.
  json raw = json::array();
  raw.push_back({{"id", 0}});
  raw.push_back(list(t, {{"limit", 1}})["items"][0]);
  fault("/v1/hehuo", {{"method", "GET"}, {"body", envelope({{"items", raw}}).dump()}});
  json page = list(t, {{"limit", 2}});
  EXPECT_EQ(page["items"].size(), 1u);
  EXPECT_EQ(page["hasMore"], true);
  EXPECT_EQ(page["lastId"], ids[4]);
  page = list(t, {{"limit", 2}, {"lastId", page["lastId"]}});
  EXPECT_EQ(page["items"].size(), 2u);
  EXPECT_EQ(page["hasMore"], true);
  page = list(t, {{"limit", 2}, {"lastId", page["lastId"]}});
  EXPECT_EQ(page["items"].size(), 2u);
  EXPECT_EQ(page["items"][1]["id"], ids[0]);
  EXPECT_EQ(page["hasMore"], false);
}

TEST_F(LingjiOnStandin, ListAnswersInTheirForms) {
  const json a = tools()[2].input["person1"];
  const auto record = [&](int id, const char* type = "archive") {
    return json{{"id", id}, {"matchType", type}, {"person1", a}, {"person2", tools()[2].input["person2"]}};
  };
  const auto answer = [&](const json& body, json query = json::object()) {
    fault("/v1/heyuan", {{"method", "GET"}, {"body", body.dump()}});
    return list(tools()[2], std::move(query));
  };
  json page = answer(envelope({record(5), record(9), record(7, "pool")}));
  EXPECT_EQ(page["items"].size(), 2u);
  EXPECT_EQ(page["items"][0]["id"], 9);
  EXPECT_EQ(page["lastId"], 5);
  EXPECT_EQ(page["total"], 2);
  page = answer(envelope(json::array()));
  EXPECT_EQ(page.dump(), R"({"hasMore":false,"items":[],"lastId":null,"limit":30,"total":0})");
  // An answer that keeps no list where a list answer keeps one (no object,
  // no data, a list key that holds no list) is unreadable, never a page
  // without records.
  for (const json& unreadable :
       {json::array({record(4)}), envelope(nullptr), envelope({{"items", nullptr}, {"list", {record(4)}}})}) {
    fault("/v1/heyuan", {{"method", "GET"}, {"body", unreadable.dump()}});
    EXPECT_EQ(app.error("list_hehun_records", {{"query", json::object()}}), "HEHUN_RECORDS_INVALID_RESPONSE")
        << unreadable.dump();
  }
  page = answer({{"data", {{"list", {record(4)}}}},
                 {"pagination", {{"total", 80}, {"lastId", "120"}, {"limit", 200}}}});
  EXPECT_EQ(page["total"], 80);
  EXPECT_EQ(page["lastId"], 120);
  EXPECT_EQ(page["limit"], 50);
  page = answer(envelope({{"items", {record(4)}}, {"pagination", {{"hasMore", "true"}, {"has_more", true}}}}),
                {{"limit", 1}});
  EXPECT_EQ(page["hasMore"], true);
}

TEST_F(LingjiOnStandin, ServerRefusalsAndFaultsOnEachRoute) {
  for (const auto& t : tools()) {
    SCOPED_TRACE(t.name);
    const std::string base = "/v1/" + t.word;
    fault(base, {{"method", "GET"}, {"body", envelope(nullptr, 1, "  busy ").dump()}});
    EXPECT_EQ(app.error("list_" + t.name + "_records", {{"query", json::object()}}), "busy");
    fault(base, {{"method", "GET"}, {"body", envelope(nullptr, 1).dump()}});
    EXPECT_EQ(app.error("list_" + t.name + "_records", {{"query", json::object()}}),
              t.code + "_RECORDS_LOAD_FAILED");
    fault(base, {{"method", "POST"}, {"body", envelope(nullptr, 1, std::string(241, 'x')).dump()}});
    EXPECT_EQ(app.error("save_" + t.name + "_record", {{"input", t.input}}), t.code + "_SAVE_FAILED");
    fault(base, {{"method", "POST"}, {"body", envelope(nullptr, 1, std::string(240, 'x')).dump()}});
    EXPECT_EQ(app.error("save_" + t.name + "_record", {{"input", t.input}}), std::string(240, 'x'));
    fault(base, {{"method", "POST"}, {"body", envelope({{"id", 0}}).dump()}});
    EXPECT_EQ(app.error("save_" + t.name + "_record", {{"input", t.input}}),
              t.code + "_SAVE_INVALID_RESPONSE");
    fault(base + "/report/5", {{"body", envelope(nullptr, 1, " ").dump()}});
    EXPECT_EQ(app.error("get_" + t.name + "_report", {{"recordId", 5}}), t.code + "_REPORT_LOAD_FAILED");
    fault(base + "/report/5", {{"body", envelope({{"record", {{"id", 0}}}}).dump()}});
    EXPECT_EQ(app.error("get_" + t.name + "_report", {{"recordId", 5}}), t.code + "_REPORT_INVALID_RESPONSE");
    fault(base + "/generate-report", {{"body", envelope(nullptr, 1).dump()}});
    EXPECT_EQ(app.error("generate_" + t.name + "_report", {{"recordId", 5}}), t.code + "_GENERATE_FAILED");
    fault(base + "/generate-report", {{"body", envelope({{"status", 3}}).dump()}});
    EXPECT_EQ(app.ok("generate_" + t.name + "_report", {{"recordId", 5}}).dump(),
              R"({"estimatedEndTime":null,"recordId":5,"status":1})");
    fault(base + "/generate-report", {{"status", 502}, {"malformed", true}});
    EXPECT_EQ(app.error("generate_" + t.name + "_report", {{"recordId", 5}}),
              t.label + "报告生成暂不可用（502）");
    fault(base, {{"method", "DELETE"}, {"body", envelope(nullptr, 1).dump()}});
    EXPECT_EQ(app.error("delete_" + t.name + "_records", {{"ids", {5}}}), t.code + "_DELETE_FAILED");
    fault(base, {{"method", "DELETE"}, {"status", 500}, {"malformed", true}});
    EXPECT_EQ(app.error("delete_" + t.name + "_records", {{"ids", {5}}}), t.label + "删除暂不可用（500）");
    fault(base, {{"method", "GET"}, {"status", 200}, {"malformed", true}});
    EXPECT_EQ(app.error("list_" + t.name + "_records", {{"query", json::object()}}),
              t.label + "历史返回了无法识别的结果");
  }
}

// Every route of every tool against each kind of failure: no answer at all,
// a 5xx, an answer that is no envelope, and the server refusing the request
// with or without a usable message.
TEST_F(LingjiOnStandin, EachFaultOnEachRoute) {
  const std::string m240(240, 'm');
  const std::string m241(241, 'm');
  for (const auto& t : tools()) {
    SCOPED_TRACE(t.name);
    const std::string base = "/v1/" + t.word;
    struct Route {
      std::string command;
      json args;
      std::string path, method, label, network, failed;
    };
    const std::vector<Route> routes = {
        {"save_" + t.name + "_record",
         {{"input", t.input}},
         base,
         "POST",
         t.label + "保存",
         t.code + "_SAVE_NETWORK_ERROR",
         t.code + "_SAVE_FAILED"},
        {"list_" + t.name + "_records",
         {{"query", json::object()}},
         base,
         "GET",
         t.label + "历史",
         t.code + "_RECORDS_NETWORK_ERROR",
         t.code + "_RECORDS_LOAD_FAILED"},
        {"get_" + t.name + "_report",
         {{"recordId", 3}},
         base + "/report/3",
         "GET",
         t.label + "报告",
         t.code + "_REPORT_NETWORK_ERROR",
         t.code + "_REPORT_LOAD_FAILED"},
        {"generate_" + t.name + "_report",
         {{"recordId", 3}},
         base + "/generate-report",
         "POST",
         t.label + "报告生成",
         t.code + "_GENERATE_NETWORK_ERROR",
         t.code + "_GENERATE_FAILED"},
        {"delete_" + t.name + "_records",
         {{"ids", json::array({3})}},
         base,
         "DELETE",
         t.label + "删除",
         t.code + "_DELETE_NETWORK_ERROR",
         t.code + "_DELETE_FAILED"},
    };
    for (const auto& r : routes) {
      SCOPED_TRACE(r.command);
      const auto with = [&](json fault_body) {
        fault_body["method"] = r.method;
        fault_body["times"] = 2;  // a read asks twice
        fault(r.path, fault_body);
        const std::string answer = app.error(r.command, r.args);
        server->control("DELETE", "/__standin/faults");
        return answer;
      };
      // A read waits before its second try: the retried faults of the reads
      // are asked of one tool only.
      if (r.method != "GET" || t.name == "taohua") {
        EXPECT_EQ(with({{"drop", "before_head"}}), r.network);
        EXPECT_EQ(with({{"status", 503}, {"body", "busy"}}), r.label + "暂不可用（503）");
        EXPECT_EQ(with({{"status", 500}, {"malformed", true}}), r.label + "暂不可用（500）");
      }
      EXPECT_EQ(with({{"malformed", true}}), r.label + "返回了无法识别的结果");
      // A bare array is a list's items; on any other route it is no answer.
      if (r.command.rfind("list_", 0) != 0) {
        EXPECT_EQ(with({{"body", "[1,2]"}}), r.label + "返回了无法识别的结果");
      }
      EXPECT_EQ(with({{"body", envelope(nullptr, 1, m240).dump()}}), m240);
      EXPECT_EQ(with({{"body", envelope(nullptr, 1, m241).dump()}}), r.failed);
      EXPECT_EQ(with({{"body", envelope(nullptr, 2, "  ").dump()}}), r.failed);
    }
  }
}

TEST_F(LingjiOnStandin, SavesAnsweredWithAnIdAloneAreRebuilt) {
  fault("/v1/heyuan", {{"method", "POST"}, {"body", envelope({{"id", 77}}).dump()}});
  json r = app.ok("save_hehun_record", {{"input", tools()[2].input}});
  EXPECT_EQ(r["id"], 77);
  EXPECT_EQ(r["matchType"], "archive");
  EXPECT_EQ(r["compatibilityType"], "八字合婚");
  EXPECT_EQ(r["person1"]["baziId"], 3);
  EXPECT_EQ(r["createdAt"], "");
  fault("/v1/qiming",
        {{"method", "POST"}, {"body", envelope({{"id", "42"}, {"selectedNames", json::array()}}).dump()}});
  r = app.ok("save_qiming_record", {{"input", tools()[0].input}});
  EXPECT_EQ(r["id"], 42);
  EXPECT_EQ(r["selectedNames"], json({"乔木", "思远"}));
  EXPECT_EQ(r["nickname"], "小明");
  fault("/v1/hehuo", {{"method", "POST"}, {"body", envelope({{"id", 8}}).dump()}});
  r = app.ok("save_hehuo_record", {{"input", tools()[3].input}});
  EXPECT_EQ(r["persons"].size(), 3u);
  EXPECT_EQ(r["persons"][0]["birthLocation"], "杭州");
  EXPECT_EQ(r["partnershipType"], "合伙求财");
  fault("/v1/taohua", {{"method", "POST"}, {"body", envelope({{"id", 9}}).dump()}});
  r = app.ok("save_taohua_record", {{"input", tools()[1].input}});
  EXPECT_EQ(r["personBazi"].size(), 8u);
  EXPECT_EQ(r["userMessage"], "何时遇到良缘？");
  EXPECT_EQ(r["dayunList"].size(), 10u);
}

TEST_F(LingjiOnStandin, UnauthorizedOnTheCurrentAndAStaleSession) {
  for (const auto& t : tools()) {
    SCOPED_TRACE(t.name);
    fault("/v1/" + t.word, {{"unauthorized", true}, {"method", "GET"}});
    EXPECT_EQ(app.error("list_" + t.name + "_records", {{"query", json::object()}}), "AUTH_EXPIRED");
    EXPECT_FALSE(store.peek().has_value());
    sign_in();
  }
  server->control("DELETE", "/__standin/requests");
  fault("/v1/qiming/report/4", {{"unauthorized", true}, {"delayMs", 3000}, {"times", 1}});
  std::optional<CommandAnswer> answer;
  std::thread call([&] { answer = app.call("get_qiming_report", {{"recordId", 4}}); });
  while (requests("/v1/qiming/report/4").empty()) std::this_thread::yield();
  const std::string newer = token + "-newer";
  app.auth.store_lock.with([&] {
    store.put(api::encode_stored_session(api::StoredSession{4'000'000'000, newer, 1}));
    app.auth.session_cache.with([](auto& cache) { cache.reset(); });
    app.auth.session_generation.fetch_add(1);
  });
  call.join();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->ok() ? answer->value().dump() : answer->error(), "AUTH_SESSION_CHANGED");
  ASSERT_TRUE(store.peek().has_value());
  EXPECT_NE(store.peek()->find(newer), std::string::npos);
  sign_in();
}

TEST_F(LingjiOnStandin, OnlyReadingRequestsAreRetried) {
  const std::int64_t id = save(tools()[0])["id"];
  server->control("DELETE", "/__standin/requests");
  const std::string report = "/v1/qiming/report/" + std::to_string(id);
  fault(report, {{"status", 503}, {"times", 1}});
  EXPECT_EQ(app.ok("get_qiming_report", {{"recordId", id}})["id"], id);
  EXPECT_EQ(requests(report).size(), 2u);
  fault("/v1/qiming/generate-report", {{"status", 503}, {"times", 1}});
  EXPECT_EQ(app.error("generate_qiming_report", {{"recordId", id}}), "起名报告生成暂不可用（503）");
  EXPECT_EQ(requests("/v1/qiming/generate-report").size(), 1u);
  fault("/v1/qiming", {{"drop", "before_head"}, {"times", 1}, {"method", "POST"}});
  EXPECT_EQ(app.error("save_qiming_record", {{"input", tools()[0].input}}), "QIMING_SAVE_NETWORK_ERROR");
  fault("/v1/qiming", {{"drop", "before_head"}, {"times", 1}, {"method", "DELETE"}});
  EXPECT_EQ(app.error("delete_qiming_records", {{"ids", {id}}}), "QIMING_DELETE_NETWORK_ERROR");
  EXPECT_EQ(requests("/v1/qiming").size(), 2u);
}

TEST_F(LingjiOnStandin, BodyLimitsAtNAndNPlusOne) {
  const std::vector<std::tuple<std::string, std::string, json, long long, std::string>> cases = {
      {"get_hehun_report", "/v1/heyuan/report/3", {{"recordId", 3}}, 4'194'304, "合婚报告"},
      {"list_taohua_records", "/v1/taohua", {{"query", json::object()}}, 4'194'304, "桃花历史"},
      {"generate_hehuo_report",
       "/v1/hehuo/generate-report",
       {{"recordId", 3}},
       1'048'576,
       "合伙求财报告生成"},
      {"delete_qiming_records", "/v1/qiming", {{"ids", {3}}}, 1'048'576, "起名删除"},
  };
  for (const auto& [name, path, args, limit, label] : cases) {
    SCOPED_TRACE(name);
    fault(path, {{"bodySize", limit}});
    auto answer = app.call(name, args);
    // At the limit the body is read whole (its data may be no record).
    if (answer.ok())
      SUCCEED();
    else
      EXPECT_NE(answer.error(), label + "返回内容异常");
    fault(path, {{"bodySize", limit + 1}});
    EXPECT_EQ(app.error(name, args), label + "返回内容异常");
    fault(path, {{"bodySize", limit + 1}, {"chunked", true}});
    EXPECT_EQ(app.error(name, args), label + "返回内容异常");
  }
}

// ---- the record readers' fallbacks ----

TEST(LingjiReaders, NamingRecordFallbacks) {
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"id", "42"},
        {"status", "2"},
        {"naming_type", "product"},
        {"extraData", R"({"productInfo":{"category":"茶","positioning":["高端"]}})"}},
       R"("category":"茶")"},
      {{{"id", 1},
        {"namingType", "Company"},
        {"brandValues", json::array()},
        {"extraData", {{"companyInfo", R"({"brandValues":["诚信"],"industry":"科技"})"}}}},
       R"("brandValues":["诚信"],"category":null)"},
      {{{"id", 1}, {"selectedNames", {"一", 5, "二\n三", std::string(41, 'a'), "四", "四"}}},
       R"("selectedNames":["一","四","四"])"},
      {{{"id", 1}, {"recommendEnabled", "false"}}, R"("recommendEnabled":true)"},
      {{{"id", 1}, {"need_recommendation", 0}}, R"("recommendEnabled":false)"},
      {{{"id", 1}, {"baziId", 0}, {"personInfo", {{"baziId", 12}}}}, R"("baziId":null)"},
      {{{"id", 1}, {"personInfo", {{"baziId", 12}, {"gender", " male "}, {"bazi", "甲子乙丑丙寅丁卯"}}}},
       R"("baziId":12,"baziInfo":"甲子乙丑丙寅丁卯")"},
  };
  for (const auto& [value, expected] : cases) {
    auto r = normalize_qiming_record(value, false);
    ASSERT_TRUE(r) << value.dump();
    EXPECT_NE(to_answer(*r).dump().find(expected), std::string::npos) << to_answer(*r).dump();
  }
  EXPECT_FALSE(normalize_qiming_record({{"id", 0}}, false));
  auto with = normalize_qiming_record(
      {{"id", 1}, {"answerContent", nullptr}, {"report", "正文"}, {"result", "x"}}, true);
  EXPECT_EQ(with->answer_content, json("正文"));
  with = normalize_qiming_record({{"id", 1}, {"answerContent", nullptr}, {"result", "x"}}, true);
  EXPECT_FALSE(with->answer_content);
}

TEST(LingjiReaders, PeachBlossomRecordFallbacks) {
  const json base = {
      {"id", 3},
      {"personName", ""},
      {"personInfo", R"({"nickname":"小红","bazi":"甲子乙丑丙寅丁卯","gender":"female","birthTime":"t"})"}};
  auto r = normalize_taohua_record(base, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->person_name, "小红");
  EXPECT_EQ(r->person_bazi.size(), 8u);
  EXPECT_TRUE(r->dayun_list.empty());
  json arrayed = base;
  arrayed["personBazi"] = {"甲子", "乙丑", "丙寅", "丁卯"};
  EXPECT_TRUE(normalize_taohua_record(arrayed, false));
  json first_key = base;
  first_key["personBazi"] = nullptr;
  first_key["person_bazi"] = "甲子乙丑丙寅丁卯";
  EXPECT_FALSE(normalize_taohua_record(first_key, false));
  json periods = base;
  periods["dayunList"] = dayun_list().dump();
  EXPECT_EQ(normalize_taohua_record(periods, false)->dayun_list.size(), 10u);
  periods["dayunList"] = [] {
    json l = dayun_list();
    l.erase(9);
    return l;
  }();
  EXPECT_TRUE(normalize_taohua_record(periods, false)->dayun_list.empty());
  json embedded_array = base;
  embedded_array["personInfo"] = "[1,2]";
  EXPECT_FALSE(normalize_taohua_record(embedded_array, false));
}

TEST(LingjiReaders, MatchRecordFallbacks) {
  const json p1 = {{"nickname", "甲"}, {"bazi", "甲子 乙丑 丙寅 丁卯"}, {"gender", 0}, {"birthTime", "t"}};
  const json flat = {{"id", "7"},
                     {"person1", p1.dump()},
                     {"person2Name", "乙"},
                     {"person2_bazi", {"戊辰", "己巳", "庚午", "辛未"}},
                     {"person2Sex", "1"},
                     {"person2Birthday", "u"},
                     {"person2IsSolarTime", true},
                     {"matchScore", "100"},
                     {"scoreAlgoVersion", 21},
                     {"matchType", "Pool"},
                     {"answerJson", R"({"a":1})"}};
  auto r = normalize_hehun_record(flat, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id, 7);
  EXPECT_EQ(r->person1.bazi, "甲子乙丑丙寅丁卯");
  EXPECT_EQ(r->person1.gender, "male");
  EXPECT_EQ(r->person2.gender, "female");
  EXPECT_TRUE(r->person2.is_solar_time);
  EXPECT_EQ(r->match_score, 100.0);
  EXPECT_FALSE(r->score_algo_version);
  EXPECT_EQ(r->match_type, "archive");
  EXPECT_EQ(r->analysis_result, json({{"a", 1}}));
  EXPECT_FALSE(normalize_hehun_record(flat, false)->analysis_result);
  json blank_name = flat;
  blank_name["person1"] = {
      {"nickname", " "}, {"name", "x"}, {"bazi", "甲子乙丑丙寅丁卯"}, {"gender", "male"}, {"birthTime", "t"}};
  EXPECT_FALSE(normalize_hehun_record(blank_name, false));
  json nested_zero = flat;
  nested_zero["person1"] = p1;
  nested_zero["person1"]["baziId"] = 0;
  nested_zero["person1BaziId"] = 7;
  EXPECT_FALSE(normalize_hehun_record(nested_zero, false)->person1.bazi_id);

  const json partner = {
      {"bazi", "甲子乙丑丙寅丁卯"}, {"gender", 1}, {"birthTime", "t"}, {"birthTimezone", "UTC+8:00"}};
  json hehuo = {{"id", 4},
                {"partner_infos", json::array({partner, partner, partner}).dump()},
                {"analysisResult", "{\"a\":1}"}};
  auto h = normalize_hehuo_record(hehuo, true);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->persons.size(), 3u);
  EXPECT_EQ(h->persons[2].nickname, "#3");
  EXPECT_EQ(h->persons[0].gender, "female");
  EXPECT_EQ(h->persons[0].birth_timezone, "UTC+8:00");
  EXPECT_EQ(h->analysis_result, json("{\"a\":1}"));
  EXPECT_EQ(h->partnership_type, "合伙求财");
  json null_first = hehuo;
  null_first["persons"] = nullptr;
  EXPECT_FALSE(normalize_hehuo_record(null_first, false));
  json one = {{"id", 4}, {"persons", {partner}}};
  EXPECT_FALSE(normalize_hehuo_record(one, false));
  // Embedded JSON deeper than the strict reader allows reads as nothing.
  json deep = {{"id", 4}, {"persons", std::string(200, '[') + std::string(200, ']')}};
  EXPECT_FALSE(normalize_hehuo_record(deep, false));
}

}  // namespace
}  // namespace kestrane::lingji
