// The lucky-number, dream and life k-line commands against the stand-in,
// through the router: save, list, generate, the report written over time and
// delete per family; the session rules, the retry of reads only, the body
// limits and each fault's answer. One stand-in serves the suite; each test
// signs in as a user of its own.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../api/memory_secret_store.hpp"
#include "../api/standin_fixture.hpp"
#include "../local/local_fixture.hpp"
#include "../local/standin_user.hpp"
#include "api/session.hpp"
#include "lingji/readings.hpp"
#include "luck_periods.hpp"

namespace kestrane::lingji {
namespace {

using testing::luck_periods;

// One family's commands, paths and texts.
struct Family {
  std::string name;  // as in the command names
  std::string word;  // the path word
  std::string prefix;
  std::string save_label, generate_label, report_label, list_label, delete_label;
  json input;
};

const std::vector<Family>& families() {
  static const std::vector<Family> list = {
      {"haoma",
       "haoma",
       "HAOMA",
       "号码保存",
       "号码报告生成",
       "号码报告",
       "号码历史",
       "号码删除",
       {{"personInfo",
         {{"bazi", "庚午 戊寅 甲子 丙寅"},
          {"baziId", 12},
          {"birthTime", "1990-02-10T02:00:00.000Z"},
          {"gender", "male"},
          {"nickname", " 阿明 "}}},
        {"phoneNumbers", {" 13800138000 ", "+86 (139) 8888-6666"}}}},
      {"dream",
       "jiemeng",
       "DREAM",
       "梦境保存",
       "解梦报告生成",
       "解梦报告",
       "解梦历史",
       "梦境删除",
       {{"dreamContent", "  我梦见自己在清澈的河水里游泳，还看见一条鱼。 "},
        {"dreamDate", " 2024-05-01T10:30:00.000Z "}}},
      {"kline",
       "kline",
       "KLINE",
       "人生K线保存",
       "人生K线报告生成",
       "人生K线报告",
       "人生K线历史",
       "人生K线删除",
       {{"dayunList", luck_periods()},
        {"personInfo",
         {{"bazi", "庚午 戊寅 甲子 丙寅"},
          {"birthTime", "1990-02-10T02:00:00.000Z"},
          {"gender", "male"},
          {"isSolarTime", false},
          {"mingGong", "丁亥"},
          {"nickname", "阿明"}}}}},
  };
  return list;
}

struct ReadingsOnStandin : local::testing::SignedInOnStandin<ReadingsOnStandin> {
  ReadingsOnStandin() : SignedInOnStandin("lingji-reading-test-token-user-", 700) {
    register_reading_commands(app.bodies);
    server->control("DELETE", "/__standin/report-jobs");
  }
  ~ReadingsOnStandin() override { server->control("DELETE", "/__standin/report-jobs"); }

  void sign_in() {
    store.put(api::encode_stored_session(api::StoredSession{4'000'000'000, token, 1}));
    app.auth.session_cache.with([](auto& cache) { cache.reset(); });
  }
  void fault(const std::string& path, json f) {
    f["path"] = path;
    server->fault(f);
  }
  void reports(const json& settings) { server->control("POST", "/__standin/report-jobs", settings); }
  json save(const Family& f, const std::string& locale = "zh-Hans") {
    return app.ok("save_" + f.name + "_record", {{"input", f.input}, {"locale", locale}});
  }
  json requests(const std::string& path) { return server->requests_to(path); }
};

TEST_F(ReadingsOnStandin, SaveListGenerateReportAndDeleteEachFamily) {
  reports({{"durationMs", 0}});
  for (const auto& f : families()) {
    SCOPED_TRACE(f.name);
    const json saved = save(f);
    const std::int64_t id = saved["id"];
    EXPECT_EQ(saved["status"], 0);
    EXPECT_FALSE(saved.contains("answerContent"));
    const json sent = requests("/v1/" + f.word).back();
    EXPECT_EQ(sent["method"], "POST");

    const json page = app.ok("list_" + f.name + "_records", {{"query", json::object()}});
    ASSERT_EQ(page["items"].size(), 1u);
    EXPECT_EQ(page["items"][0], saved);
    EXPECT_EQ(page["hasMore"], false);
    EXPECT_EQ(page["lastId"], id);
    EXPECT_EQ(page["total"], 1);
    EXPECT_EQ(requests("/v1/" + f.word).back()["target"], "/v1/" + f.word + "?limit=30");

    const json ordered = app.ok("generate_" + f.name + "_report", {{"recordId", id}, {"locale", "en"}});
    EXPECT_EQ(ordered["recordId"], id);
    EXPECT_EQ(requests("/v1/" + f.word + "/generate-report").back()["body"],
              R"({"id":)" + std::to_string(id) + "}");
    const json report = app.ok("get_" + f.name + "_report", {{"recordId", id}, {"locale", "en"}});
    EXPECT_EQ(report["status"], 2);
    ASSERT_TRUE(report.contains("answerContent"));

    EXPECT_EQ(app.ok("delete_" + f.name + "_records", {{"ids", json::array({id})}}), nullptr);
    EXPECT_EQ(requests("/v1/" + f.word).back()["body"], R"({"ids":[)" + std::to_string(id) + "]}");
    EXPECT_EQ(app.ok("list_" + f.name + "_records", {{"query", json::object()}})["items"].size(), 0u);
    EXPECT_EQ(app.error("get_" + f.name + "_report", {{"recordId", id}, {"locale", "en"}}),
              "The reading does not exist.");
  }
}

TEST_F(ReadingsOnStandin, SavedRecordsAndBodies) {
  const json haoma = save(families()[0]);
  EXPECT_EQ(requests("/v1/haoma").back()["body"],
            R"({"personInfo":{"bazi":"庚午戊寅甲子丙寅","bazi_id":12,"birthTime":"1990-02-10T02:00:00.000Z",)"
            R"("gender":"male","nickname":"阿明"},"phoneNumbers":["13800138000","+86 (139) 8888-6666"]})");
  EXPECT_EQ(haoma["phoneNumbers"], json({"13800138000", "+86 (139) 8888-6666"}));
  EXPECT_EQ(haoma["baziInfo"], "庚午戊寅甲子丙寅");
  EXPECT_EQ(haoma["baziId"], 12);
  EXPECT_EQ(haoma["nickname"], "阿明");

  const json dream = save(families()[1]);
  EXPECT_EQ(
      requests("/v1/jiemeng").back()["body"],
      R"({"dreamContent":"我梦见自己在清澈的河水里游泳，还看见一条鱼。","dreamDate":"2024-05-01T10:30:00.000Z"})");
  EXPECT_EQ(dream["dreamContent"], "我梦见自己在清澈的河水里游泳，还看见一条鱼。");

  const json kline = save(families()[2]);
  EXPECT_EQ(kline["personBazi"], json({"庚", "午", "戊", "寅", "甲", "子", "丙", "寅"}));
  EXPECT_EQ(kline["dayunList"], luck_periods());
  EXPECT_EQ(kline["personMingGong"], "丁亥");
  EXPECT_EQ(kline["baziId"], nullptr);

  // An answer that carries only the id: the record built from the request.
  fault("/v1/jiemeng", {{"body", json({{"data", {{"id", 42}}}, {"error", 0}}).dump()}, {"method", "POST"}});
  EXPECT_EQ(
      app.ok("save_dream_record", {{"input", families()[1].input}}).dump(),
      R"({"createdAt":"2024-05-01T10:30:00.000Z","dreamContent":"我梦见自己在清澈的河水里游泳，还看见一条鱼。",)"
      R"("estimatedEndTime":null,"id":42,"status":0,"updatedAt":null})");
  fault("/v1/haoma", {{"body", json({{"data", {{"id", 0}}}, {"error", 0}}).dump()}, {"method", "POST"}});
  EXPECT_EQ(app.error("save_haoma_record", {{"input", families()[0].input}}), "HAOMA_SAVE_INVALID_RESPONSE");
  fault("/v1/kline", {{"body", json({{"data", nullptr}, {"error", 0}}).dump()}, {"method", "POST"}});
  EXPECT_EQ(app.error("save_kline_record", {{"input", families()[2].input}}), "KLINE_SAVE_INVALID_RESPONSE");
}

TEST_F(ReadingsOnStandin, ReportsInTheRequestsLanguage) {
  reports({{"durationMs", 0}});
  // Lucky numbers: the analysis the view reads, for each number.
  const std::int64_t haoma = save(families()[0])["id"];
  app.ok("generate_haoma_report", {{"recordId", haoma}, {"locale", "zh-Hans"}});
  const json read = app.ok("get_haoma_report", {{"recordId", haoma}});
  const json& phones = read["analysisResult"]["phoneNumbersAnalysis"];
  ASSERT_EQ(phones.size(), 2u);
  EXPECT_EQ(read["analysisResult"]["hasBaziInfo"], true);
  for (const char* dimension :
       {"shuli", "wuxing", "baziMatch", "harmonyMeaning", "energyField", "yijingHexagram", "overallFortune"})
    EXPECT_TRUE(phones[0][dimension]["score"].is_number_integer()) << dimension;
  // 13800138000 holds the digits of wood (3, 8) four times, water (1) twice,
  // earth (0) five times.
  EXPECT_EQ(phones[0]["wuxing"]["distribution"],
            json({{"earth", 5}, {"fire", 0}, {"metal", 0}, {"water", 2}, {"wood", 4}}));
  EXPECT_EQ(phones[0]["wuxing"]["dominantElement"], "土");
  EXPECT_EQ(read["analysisResult"]["comparison"]["rankings"].size(), 2u);
  EXPECT_NE(read["answerContent"].get<std::string>().find("样例"), std::string::npos);

  const std::int64_t dream = save(families()[1])["id"];
  app.ok("generate_dream_report", {{"recordId", dream}, {"locale", "en"}});
  const json reading = app.ok("get_dream_report", {{"recordId", dream}})["answerContent"];
  EXPECT_EQ(reading["title"], "Dream reading (sample)");
  EXPECT_NE(reading["symbols"]["items"].dump().find("Fish"), std::string::npos);
  EXPECT_NE(reading["disclaimer"].get<std::string>().find("sample"), std::string::npos);

  const std::int64_t kline = save(families()[2])["id"];
  app.ok("generate_kline_report", {{"recordId", kline}, {"locale", "ja"}});
  const json k = app.ok("get_kline_report", {{"recordId", kline}});
  EXPECT_EQ(k["recordId"], kline);
  EXPECT_EQ(k["status"], 2);
  const json& periods = k["answerContent"]["dayunList"];
  ASSERT_EQ(periods.size(), 10u);
  EXPECT_EQ(periods[0]["ganZhi"], "Pre-luck");  // English for the languages without texts of their own
  EXPECT_EQ(periods[1]["liunianList"].size(), 10u);
  for (const auto& year : periods[1]["liunianList"]) {
    EXPECT_GE(year["high"].get<double>(), std::max(year["open"].get<double>(), year["close"].get<double>()));
    EXPECT_LE(year["low"].get<double>(), std::min(year["open"].get<double>(), year["close"].get<double>()));
  }
  EXPECT_NE(k["answerContent"]["disclaimer"].get<std::string>().find("sample"), std::string::npos);
}

TEST_F(ReadingsOnStandin, ReportsAreWrittenOverTimeOrFail) {
  reports({{"durationMs", 600000}});
  const std::int64_t id = save(families()[2])["id"];
  const json ordered = app.ok("generate_kline_report", {{"recordId", id}});
  EXPECT_EQ(ordered["status"], 1);
  EXPECT_TRUE(ordered["estimatedEndTime"].is_string());
  json report = app.ok("get_kline_report", {{"recordId", id}});
  EXPECT_EQ(report["status"], 1);
  EXPECT_FALSE(report.contains("answerContent"));
  EXPECT_EQ(app.ok("list_kline_records", {{"query", {{"status", "1"}}}})["items"].size(), 1u);
  EXPECT_EQ(app.ok("list_kline_records", {{"query", {{"status", "0, 2"}}}})["items"].size(), 0u);
  EXPECT_EQ(requests("/v1/kline").back()["target"], "/v1/kline?limit=30&status=0,2");

  reports({{"failNext", 1}, {"durationMs", 0}});
  const std::int64_t failing = save(families()[1])["id"];
  app.ok("generate_dream_report", {{"recordId", failing}});
  EXPECT_EQ(app.ok("get_dream_report", {{"recordId", failing}})["status"], -1);
  // A failed report may be ordered again.
  app.ok("generate_dream_report", {{"recordId", failing}});
  EXPECT_EQ(app.ok("get_dream_report", {{"recordId", failing}})["status"], 2);
}

TEST_F(ReadingsOnStandin, ListPagingNewestFirstWithFilters) {
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(save(families()[0])["id"]);
  json first = app.ok("list_haoma_records", {{"query", {{"limit", 2}}}});
  ASSERT_EQ(first["items"].size(), 2u);
  EXPECT_EQ(first["items"][0]["id"], ids[2]);
  EXPECT_EQ(first["hasMore"], true);
  EXPECT_EQ(first["total"], 3);
  json second = app.ok("list_haoma_records", {{"query", {{"limit", 2}, {"lastId", first["lastId"]}}}});
  ASSERT_EQ(second["items"].size(), 1u);
  EXPECT_EQ(second["items"][0]["id"], ids[0]);
  EXPECT_EQ(second["hasMore"], false);

  const std::string today = first["items"][0]["createdAt"].get<std::string>().substr(0, 10);
  EXPECT_EQ(app.ok("list_haoma_records",
                   {{"query", {{"startDate", today}, {"endDate", today}, {"status", 0}}}})["total"],
            3);
  EXPECT_EQ(requests("/v1/haoma").back()["target"],
            "/v1/haoma?limit=30&status=0&startDate=" + today + "&endDate=" + today);
  EXPECT_EQ(app.ok("list_haoma_records",
                   {{"query", {{"startDate", "2000-01-01"}, {"endDate", "2000-01-02"}}}})["total"],
            0);
  EXPECT_EQ(app.ok("list_haoma_records", {{"query", {{"status", -1}}}})["total"], 0);
}

TEST_F(ReadingsOnStandin, InputChecksComeFirstAndSendNothing) {
  store.put(std::nullopt);
  app.auth.session_cache.with([](auto& cache) { cache.reset(); });
  const std::vector<std::tuple<std::string, json, std::string>> cases = {
      {"save_haoma_record", {{"input", {{"phoneNumbers", json::array()}}}}, "INVALID_HAOMA_NUMBERS"},
      {"save_dream_record", {{"input", {"short", "2024-05-01T10:30:00.000Z"}}}, "INVALID_DREAM_CONTENT"},
      {"save_kline_record",
       {{"input", {{"dayunList", json::array()}, {"personInfo", families()[2].input["personInfo"]}}}},
       "INVALID_KLINE_PROFILE"},
      {"generate_dream_report", {{"recordId", 0}}, "INVALID_DREAM_RECORD_ID"},
      {"get_kline_report", {{"recordId", -3}}, "INVALID_KLINE_RECORD_ID"},
      {"list_dream_records", {{"query", {{"lastId", 0}, {"status", 5}}}}, "INVALID_DREAM_CURSOR"},
      {"list_kline_records", {{"query", {{"status", "1,1"}}}}, "INVALID_KLINE_STATUS"},
      {"delete_haoma_records", {{"ids", json::array({5, 9, 5})}}, "INVALID_HAOMA_RECORD_IDS"},
      {"delete_kline_records", {{"ids", json::array()}}, "INVALID_KLINE_RECORD_IDS"},
      // Well-formed, but nobody is signed in.
      {"delete_dream_records", {{"ids", json::array({1})}}, "AUTH_REQUIRED"},
      {"list_haoma_records", {{"query", json::object()}}, "AUTH_REQUIRED"},
  };
  for (const auto& [name, args, answer] : cases) EXPECT_EQ(app.error(name, args), answer) << name;
  EXPECT_EQ(requests("/v1/haoma").size() + requests("/v1/jiemeng").size() + requests("/v1/kline").size(), 0u);
  // The router refuses what does not read.
  EXPECT_NE(app.error("generate_haoma_report", {{"recordId", 3.0}}).find("invalid args `recordId`"),
            std::string::npos);
  EXPECT_NE(app.error("delete_dream_records", {{"ids", json::array({"7"})}}).find("invalid args `ids`"),
            std::string::npos);
  EXPECT_NE(app.error("list_haoma_records", {{"query", {{"limit", -1}}}}).find("invalid args `query`"),
            std::string::npos);
}

TEST_F(ReadingsOnStandin, UnauthorizedOnTheCurrentSession) {
  for (const auto& f : families()) {
    SCOPED_TRACE(f.name);
    fault("/v1/" + f.word, {{"unauthorized", true}, {"method", "GET"}});
    EXPECT_EQ(app.error("list_" + f.name + "_records", {{"query", json::object()}}), "AUTH_EXPIRED");
    EXPECT_EQ(requests("/v1/" + f.word).size(), 1u);  // a 401 is not repeated
    EXPECT_FALSE(store.peek().has_value());
    EXPECT_EQ(app.error("delete_" + f.name + "_records", {{"ids", json::array({1})}}), "AUTH_REQUIRED");
    sign_in();
    fault("/v1/" + f.word + "/generate-report", {{"unauthorized", true}});
    EXPECT_EQ(app.error("generate_" + f.name + "_report", {{"recordId", 1}}), "AUTH_EXPIRED");
    sign_in();
    server->control("DELETE", "/__standin/requests");
  }
}

TEST_F(ReadingsOnStandin, UnauthorizedAfterTheSessionChanged) {
  const std::vector<std::tuple<std::string, json, std::string>> calls = {
      {"get_haoma_report", {{"recordId", 5}}, "/v1/haoma/report/5"},
      {"save_dream_record", {{"input", families()[1].input}}, "/v1/jiemeng"},
  };
  for (const auto& [name, args, path] : calls) {
    SCOPED_TRACE(name);
    server->control("DELETE", "/__standin/requests");
    // The answer is held back until the test has seen the request arrive and
    // signed in anew.
    fault(path, {{"unauthorized", true}, {"delayMs", 3000}, {"times", 1}});
    std::optional<CommandAnswer> answer;
    std::thread call([&, name = name, args = args] { answer = app.call(name, args); });
    while (requests(path).empty()) std::this_thread::yield();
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
}

TEST_F(ReadingsOnStandin, OnlyReadsAreRepeated) {
  const std::int64_t id = save(families()[1])["id"];
  const std::string report = "/v1/jiemeng/report/" + std::to_string(id);
  fault(report, {{"status", 503}, {"times", 1}});
  EXPECT_EQ(app.ok("get_dream_report", {{"recordId", id}})["id"], id);
  EXPECT_EQ(requests(report).size(), 2u);
  fault(report, {{"status", 503}, {"times", 2}});
  EXPECT_EQ(app.error("get_dream_report", {{"recordId", id}}), "解梦报告暂不可用（503）");
  fault("/v1/jiemeng", {{"status", 503}, {"times", 1}, {"method", "GET"}});
  EXPECT_EQ(app.ok("list_dream_records", {{"query", json::object()}})["items"].size(), 1u);

  server->control("DELETE", "/__standin/requests");
  const std::vector<std::tuple<std::string, json, std::string, std::string, std::string>> once = {
      {"generate_dream_report",
       {{"recordId", id}},
       "/v1/jiemeng/generate-report",
       "POST",
       "DREAM_GENERATE_NETWORK_ERROR"},
      {"save_dream_record",
       {{"input", families()[1].input}},
       "/v1/jiemeng",
       "POST",
       "DREAM_SAVE_NETWORK_ERROR"},
      {"delete_dream_records",
       {{"ids", json::array({id})}},
       "/v1/jiemeng",
       "DELETE",
       "DREAM_DELETE_NETWORK_ERROR"},
  };
  for (const auto& [name, args, path, method, code] : once) {
    server->control("DELETE", "/__standin/requests");
    fault(path, {{"drop", "before_head"}, {"times", 1}, {"method", method}});
    EXPECT_EQ(app.error(name, args), code);
    EXPECT_EQ(requests(path).size(), 1u) << name;
    server->control("DELETE", "/__standin/requests");
    fault(path, {{"status", 503}, {"times", 1}, {"method", method}});
    EXPECT_NE(app.error(name, args).find("暂不可用（503）"), std::string::npos) << name;
    EXPECT_EQ(requests(path).size(), 1u) << name;
  }
}

TEST_F(ReadingsOnStandin, BodyLimitsAtNAndNPlusOne) {
  const std::vector<std::tuple<std::string, json, std::string, std::string, long long, std::string>> cases = {
      {"generate_haoma_report",
       {{"recordId", 3}},
       "/v1/haoma/generate-report",
       "POST",
       1'048'576,
       "号码报告生成"},
      {"delete_kline_records", {{"ids", json::array({3})}}, "/v1/kline", "DELETE", 1'048'576, "人生K线删除"},
      {"save_dream_record", {{"input", families()[1].input}}, "/v1/jiemeng", "POST", 1'048'576, "梦境保存"},
      {"get_kline_report", {{"recordId", 3}}, "/v1/kline/report/3", "GET", 4'194'304, "人生K线报告"},
      {"list_haoma_records", {{"query", json::object()}}, "/v1/haoma", "GET", 4'194'304, "号码历史"},
  };
  for (const auto& [name, args, path, method, limit, label] : cases) {
    SCOPED_TRACE(name);
    // At the limit the body is read (what it holds is judged after).
    fault(path, {{"bodySize", limit}, {"method", method}});
    auto answer = app.call(name, args);
    EXPECT_TRUE(answer.ok() || answer.error().find("返回内容异常") == std::string::npos)
        << (answer.ok() ? "" : answer.error());
    fault(path, {{"bodySize", limit + 1}, {"method", method}});
    EXPECT_EQ(app.error(name, args), label + "返回内容异常");
    fault(path, {{"bodySize", limit + 1}, {"chunked", true}, {"method", method}});
    EXPECT_EQ(app.error(name, args), label + "返回内容异常");
  }
}

TEST_F(ReadingsOnStandin, FaultsAnswerTheirSentences) {
  const std::string m240(240, 'm');
  const std::string m241(241, 'm');
  for (const auto& f : families()) {
    SCOPED_TRACE(f.name);
    struct Call {
      std::string command;
      json args;
      std::string path, method, label, network, failed;
    };
    const std::vector<Call> calls = {
        {"save_" + f.name + "_record",
         {{"input", f.input}},
         "/v1/" + f.word,
         "POST",
         f.save_label,
         f.prefix + "_SAVE_NETWORK_ERROR",
         f.prefix + "_SAVE_FAILED"},
        {"generate_" + f.name + "_report",
         {{"recordId", 3}},
         "/v1/" + f.word + "/generate-report",
         "POST",
         f.generate_label,
         f.prefix + "_GENERATE_NETWORK_ERROR",
         f.prefix + "_GENERATE_FAILED"},
        {"get_" + f.name + "_report",
         {{"recordId", 3}},
         "/v1/" + f.word + "/report/3",
         "GET",
         f.report_label,
         f.prefix + "_REPORT_NETWORK_ERROR",
         f.prefix + "_REPORT_LOAD_FAILED"},
        {"list_" + f.name + "_records",
         {{"query", json::object()}},
         "/v1/" + f.word,
         "GET",
         f.list_label,
         f.prefix + "_RECORDS_NETWORK_ERROR",
         f.prefix + "_RECORDS_LOAD_FAILED"},
        {"delete_" + f.name + "_records",
         {{"ids", json::array({3})}},
         "/v1/" + f.word,
         "DELETE",
         f.delete_label,
         f.prefix + "_DELETE_NETWORK_ERROR",
         f.prefix + "_DELETE_FAILED"},
    };
    for (const auto& c : calls) {
      SCOPED_TRACE(c.command);
      const auto with = [&](json fault_body) {
        fault_body["method"] = c.method;
        fault_body["times"] = 2;  // a read asks twice
        fault(c.path, fault_body);
        const std::string answer = app.error(c.command, c.args);
        server->control("DELETE", "/__standin/faults");
        return answer;
      };
      // A read waits 1 s before its second try: the retried faults of the
      // reads are asked of one family only.
      if (c.method != "GET" || f.name == "haoma") {
        EXPECT_EQ(with({{"status", 503}, {"body", "busy"}}), c.label + "暂不可用（503）");
        EXPECT_EQ(with({{"status", 500}, {"body", R"({"error":1,"message":" 维护中 "})"}}), " 维护中 ");
        EXPECT_EQ(with({{"drop", "before_head"}}), c.network);
      }
      EXPECT_EQ(with({{"malformed", true}}), c.label + "返回了无法识别的结果");
      EXPECT_EQ(with({{"body", json({{"error", 1}, {"message", m240}}).dump()}}), m240);
      EXPECT_EQ(with({{"body", json({{"error", 1}, {"message", m241}}).dump()}}), c.failed);
      EXPECT_EQ(with({{"body", json({{"error", 2}, {"message", "  "}}).dump()}}), c.failed);
    }
    // A 2xx answer that is JSON but no envelope (no `error`).
    fault("/v1/" + f.word + "/generate-report", {{"body", R"({"data":{"status":2}})"}});
    EXPECT_EQ(app.error("generate_" + f.name + "_report", {{"recordId", 3}}),
              f.generate_label + "返回了无法识别的结果");
  }
}

// A list answer that keeps no list is unreadable, never a page without
// records: the pane would show "no records yet" while the server failed.
TEST_F(ReadingsOnStandin, AListAnswerWithoutAListIsUnreadable) {
  const std::vector<std::string> junk = {R"({"data":"oops","error":"0"})",
                                         R"({"items":"nope"})",
                                         "[1,2,3]",
                                         "{}",
                                         R"({"error":0,"data":null})",
                                         R"({"error":"x","data":[]})",
                                         R"({"error":0,"data":{"list":{"id":1}}})"};
  for (const auto& f : families()) {
    SCOPED_TRACE(f.name);
    for (const auto& body : junk) {
      fault("/v1/" + f.word, {{"body", body}, {"method", "GET"}, {"times", 1}});
      EXPECT_EQ(app.error("list_" + f.name + "_records", {{"query", json::object()}}),
                f.prefix + "_RECORDS_INVALID_RESPONSE")
          << body;
    }
    // A list that is there but empty is a page without records.
    fault("/v1/" + f.word, {{"body", R"({"error":0,"data":{"list":[]}})"}, {"method", "GET"}, {"times", 1}});
    EXPECT_EQ(app.ok("list_" + f.name + "_records", {{"query", json::object()}})["items"], json::array());
  }
}

TEST_F(ReadingsOnStandin, GenerationAndReportAnswerForms) {
  const std::vector<std::pair<json, std::string>> generated = {
      {{{"status", 2}, {"estimatedEndTime", " 2030-01-01 "}},
       R"({"estimatedEndTime":"2030-01-01","recordId":3,"status":2})"},
      {{{"status", "2"}}, R"({"estimatedEndTime":null,"recordId":3,"status":2})"},
      {{{"status", 3}}, R"({"estimatedEndTime":null,"recordId":3,"status":1})"},
      {{{"status", 1.5}, {"estimatedEndTime", nullptr}, {"estimated_end_time", "x"}},
       R"({"estimatedEndTime":null,"recordId":3,"status":1})"},
      {{{"estimated_end_time", 1700000000}}, R"({"estimatedEndTime":"1700000000","recordId":3,"status":1})"},
      {json::array(), R"({"estimatedEndTime":null,"recordId":3,"status":1})"},
      {nullptr, R"({"estimatedEndTime":null,"recordId":3,"status":1})"},
  };
  for (const auto& [data, answer] : generated) {
    fault("/v1/haoma/generate-report", {{"body", json({{"data", data}, {"error", 0}}).dump()}});
    EXPECT_EQ(app.ok("generate_haoma_report", {{"recordId", 3}}).dump(), answer) << data.dump();
  }

  const json record = {{"id", 8}, {"phoneNumbers", json::array({"1234567"})}, {"answerContent", "t"}};
  const std::vector<std::pair<json, std::string>> reports = {
      {{{"record", record}}, "8"},
      {{{"report", record}}, "8"},
      {record, "8"},
      {{{"record", "text"}, {"report", record}}, "8"},
      {nullptr, "HAOMA_REPORT_INVALID_RESPONSE"},
      {{{"id", 8}, {"phoneNumbers", json::array({"12"})}}, "HAOMA_REPORT_INVALID_RESPONSE"},
  };
  for (const auto& [data, answer] : reports) {
    fault("/v1/haoma/report/8", {{"body", json({{"data", data}, {"error", 0}}).dump()}, {"times", 1}});
    auto got = app.call("get_haoma_report", {{"recordId", 8}});
    EXPECT_EQ(got.ok() ? std::to_string((*got)["id"].get<std::int64_t>()) : got.error(), answer)
        << data.dump();
    if (got.ok()) {
      EXPECT_EQ((*got)["answerContent"], "t");
    }
  }
  EXPECT_EQ(requests("/v1/haoma/report/8").back()["target"], "/v1/haoma/report/8");
}

TEST_F(ReadingsOnStandin, LocaleHeader) {
  const std::vector<std::pair<json, std::string>> cases = {
      {nullptr, "zh-Hans"}, {"zh_CN", "zh-Hans"}, {"en", "en"}, {"abcdefghijklmnopq", "zh-Hans"}};
  for (const auto& [locale, sent] : cases) {
    app.ok("list_kline_records", {{"query", json::object()}, {"locale", locale}});
    const json headers = requests("/v1/kline").back()["headers"];
    std::string value;
    for (const auto& h : headers)
      if (h[0] == "x-custom-lang") value = h[1];
    EXPECT_EQ(value, sent) << locale.dump();
  }
}

}  // namespace
}  // namespace kestrane::lingji
