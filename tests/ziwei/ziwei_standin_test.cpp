// The ziwei commands through the router against the stand-in server: orders
// written over time, reading, listing, palace readings, the session rules and
// every failure the server can show.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "../api/memory_secret_store.hpp"
#include "../api/standin_fixture.hpp"
#include "../core/inline_dispatcher.hpp"
#include "api/auth_state.hpp"
#include "api/session.hpp"
#include "feedback/upload_state.hpp"
#include "local/local_state.hpp"
#include "platform/services.hpp"
#include "shell/router.hpp"
#include "ziwei/ziwei_commands.hpp"

namespace kestrane::ziwei {
namespace {

using kestrane::testing::StandinProcess;

constexpr const char* kToken = "ziwei-report-test-token-0001";
constexpr const char* kOtherToken = "ziwei-report-test-token-0002";

json birth() {
  return {{"day", 15},  {"dayDivide", "forward"}, {"gender", "female"}, {"hour", 9}, {"isUnknownTime", false},
          {"month", 3}, {"name", " 张三 "},       {"year", 1990}};
}

json with(json record, const char* key, json value) {
  record[key] = std::move(value);
  return record;
}

json order(std::int64_t bazi_id, json birth_info, std::string type = "ziwei_analysis",
           std::string index = "0") {
  return {{"baziId", bazi_id},
          {"birthInfo", std::move(birth_info)},
          {"dayDivide", "forward"},
          {"reportIndex", std::move(index)},
          {"reportType", std::move(type)}};
}

std::string path_of(const std::string& command) {
  if (command == "generate_ziwei_report") return "/v1/ziwei/generateReport";
  if (command == "get_ziwei_report") return "/v1/ziwei/getReport/1";
  if (command == "get_ziwei_report_progress") return "/v1/ziwei/progress/1";
  if (command == "list_ziwei_reports") return "/v1/ziwei/getReportsByType";
  return "/v1/ziwei/palaceReading";
}

const char* const kCommands[] = {"generate_ziwei_report", "get_ziwei_report", "get_ziwei_report_progress",
                                 "list_ziwei_reports", "get_ziwei_palace_reading"};

json args_of(const std::string& command) {
  if (command == "generate_ziwei_report") return {{"input", order(3, nullptr)}};
  if (command == "get_ziwei_report" || command == "get_ziwei_report_progress") return {{"reportId", 1}};
  if (command == "list_ziwei_reports") return {{"reportType", "ziwei_analysis"}};
  return {{"input", json::array({3, nullptr, "命宫"})}};
}

struct ZiweiOnStandin : ::testing::Test {
  static inline std::unique_ptr<StandinProcess> server;
  static void SetUpTestSuite() {
    server = std::make_unique<StandinProcess>();
    server->add_session(kToken, 3);
    server->add_session(kOtherToken, 3);
  }
  static void TearDownTestSuite() { server.reset(); }

  api::MemorySecretStore store;
  api::AuthState auth;
  local::DesktopLocalState local;
  feedback::FeedbackUploadState uploads;
  InlineDispatcher dispatcher;
  BodyRegistry bodies;
  platform::Services services;

  void SetUp() override {
    server->control("DELETE", "/__standin/faults");
    server->control("DELETE", "/__standin/requests");
    server->control("DELETE", "/__standin/report-jobs");
    server->add_session(kToken, 3);
    register_commands(bodies);
    auth.server = server->settings();
    services.secrets = &store;
    sign_in(kToken);
  }

  void sign_in(const std::string& token) {
    store.put(api::encode_stored_session(api::StoredSession{4'000'000'000, token, 1}));
  }

  CommandAnswer call(const std::string& name, json payload) {
    CommandRouter router(bodies, AppStates{auth, local, uploads}, &services, dispatcher);
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<CommandAnswer> answer;
    router.dispatch(CommandMessage{name, Payload{false, std::move(payload), std::nullopt},
                                   [&](const CommandAnswer& a) {
                                     std::lock_guard lock(mutex);
                                     answer = a;
                                     answered.notify_all();
                                   },
                                   nullptr});
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return answer.has_value(); });
    return *answer;
  }
  AnswerJson ok(const std::string& name, json payload) {
    auto a = call(name, std::move(payload));
    EXPECT_TRUE(a.ok()) << name << ": " << (a.ok() ? "" : a.error());
    return a.ok() ? *a : AnswerJson();
  }
  std::string error(const std::string& name, json payload) {
    auto a = call(name, std::move(payload));
    EXPECT_FALSE(a.ok()) << name << " answered " << (a.ok() ? dump_json(*a) : "");
    return a.ok() ? std::string() : a.error();
  }

  std::size_t sent() const { return server->requests().size(); }
  static std::string header(const json& logged, const std::string& name) {
    for (const auto& h : logged["headers"])
      if (h[0] == name) return h[1];
    return {};
  }
  void jobs(const json& settings) const { server->control("POST", "/__standin/report-jobs", settings); }
};

TEST_F(ZiweiOnStandin, OrderFollowReadAndList) {
  jobs({{"hold", true}});
  const AnswerJson ordered = ok("generate_ziwei_report", {{"input", order(0, birth())}, {"locale", "en"}});
  const std::string text = dump_json(ordered);
  ASSERT_EQ(text.rfind(R"({"estimatedEndTime":)", 0), 0u) << text;
  const std::int64_t id = ordered["reportId"];
  ASSERT_GE(id, 1);
  EXPECT_TRUE(ordered["estimatedEndTime"].is_string());

  const json posted = server->requests_to("/v1/ziwei/generateReport").at(0);
  EXPECT_EQ(posted["body"],
            R"({"bazi_id":0,"birthInfo":{"day":15,"dayDivide":"forward","gender":"female","hour":9,)"
            R"("isUnknownTime":false,"longitude":null,"month":3,"name":"张三","year":1990},)"
            R"("dayDivide":"forward","report_index":"0","report_type":"ziwei_analysis","version":1})");
  EXPECT_EQ(header(posted, "x-custom-lang"), "en");
  EXPECT_EQ(header(posted, "content-type"), "application/json");

  const std::string id_text = std::to_string(id);
  AnswerJson progress = ok("get_ziwei_report_progress", {{"reportId", id}});
  EXPECT_EQ(progress["status"], 1);
  EXPECT_LT(progress["progressPercentage"].get<int>(), 100);
  const AnswerJson unfinished = ok("get_ziwei_report", {{"reportId", id}});
  EXPECT_EQ(unfinished["status"], 1);
  EXPECT_TRUE(unfinished["answerContent"].is_null());

  server->control("POST", "/__standin/report-jobs/" + id_text, {{"complete", true}});
  progress = ok("get_ziwei_report_progress", {{"reportId", id}});
  EXPECT_EQ(dump_json(progress).rfind(R"({"elapsedSeconds":)", 0), 0u);
  EXPECT_EQ(progress["status"], 2);
  EXPECT_EQ(progress["progressPercentage"], 100);

  const AnswerJson report = ok("get_ziwei_report", {{"reportId", id}, {"locale", "en"}});
  EXPECT_EQ(dump_json(report).rfind(R"({"answerContent":)", 0), 0u);
  EXPECT_EQ(report["id"], id);
  EXPECT_EQ(report["status"], 2);
  EXPECT_EQ(report["reportType"], "ziwei_analysis");
  EXPECT_EQ(report["reportIndex"], "0");
  EXPECT_EQ(report["baziName"], "张三");
  ASSERT_TRUE(report["answerContent"].is_string());
  const json doc = json::parse(report["answerContent"].get<std::string>());
  for (const char* key :
       {"basic", "scores", "geju", "benming", "daxian", "highlights", "advice", "disclaimer"})
    EXPECT_TRUE(doc.contains(key)) << key;
  for (const char* key : {"summary", "wuxingJu", "mingGong", "shenGong"})
    EXPECT_TRUE(doc["basic"].contains(key));
  for (const char* key : {"overall", "career", "wealth", "love", "health", "personality"})
    EXPECT_TRUE(doc["scores"][key].is_number()) << key;
  ASSERT_FALSE(doc["geju"].empty());
  for (const auto& pattern : doc["geju"]) {
    EXPECT_TRUE(pattern["name"].is_string());
    EXPECT_TRUE(pattern["level"].is_string());
    EXPECT_TRUE(pattern["desc"].is_string());
  }
  EXPECT_NE(doc["disclaimer"].get<std::string>().find("sample"), std::string::npos);
  EXPECT_NE(doc["basic"]["summary"].get<std::string>().find("sample"), std::string::npos);

  // A second order for a stored record: newest first in the list.
  const AnswerJson second = ok("generate_ziwei_report", {{"input", order(12, birth())}});
  EXPECT_EQ(json::parse(server->requests_to("/v1/ziwei/generateReport").at(1)["body"].get<std::string>())
                .count("birthInfo"),
            0u);
  const AnswerJson page = ok("list_ziwei_reports", {{"reportType", " ziwei_analysis "}});
  EXPECT_EQ(dump_json(page).rfind(R"({"items":)", 0), 0u);
  ASSERT_EQ(page["items"].size(), 2u);
  EXPECT_EQ(page["items"][0]["id"], second["reportId"]);
  EXPECT_EQ(page["items"][0]["baziId"], 12);
  EXPECT_EQ(page["items"][1]["id"], id);
  EXPECT_FALSE(page["items"][1].contains("answerContent"));
  EXPECT_EQ(page["total"], 2);
  EXPECT_EQ(page["totalPages"], 1);
  EXPECT_EQ(ok("list_ziwei_reports", {{"reportType", "ziwei_dayun_analysis"}})["items"].size(), 0u);
}

TEST_F(ZiweiOnStandin, ChineseReportsAreSamplesToo) {
  jobs({{"durationMs", 0}});
  const AnswerJson ordered =
      ok("generate_ziwei_report",
         {{"input", order(0, birth(), "ziwei_liuyue_analysis", "2025-3")}, {"locale", "zh-Hant"}});
  const AnswerJson report = ok("get_ziwei_report", {{"reportId", ordered["reportId"]}});
  ASSERT_EQ(report["status"], 2);
  EXPECT_EQ(report["reportIndex"], "2025-3");
  const json doc = json::parse(report["answerContent"].get<std::string>());
  EXPECT_NE(doc["disclaimer"].get<std::string>().find("示例"), std::string::npos);
}

TEST_F(ZiweiOnStandin, AFailedJobIsAFailedReport) {
  jobs({{"durationMs", 0}, {"failNext", 1}});
  const AnswerJson ordered = ok("generate_ziwei_report", {{"input", order(5, nullptr)}});
  EXPECT_EQ(ok("get_ziwei_report_progress", {{"reportId", ordered["reportId"]}})["status"], -1);
  EXPECT_EQ(ok("get_ziwei_report", {{"reportId", ordered["reportId"]}})["status"], -1);
}

TEST_F(ZiweiOnStandin, ArgumentsThenSession) {
  store.put(std::nullopt);
  const std::vector<std::pair<std::string, json>> refused = {
      {"generate_ziwei_report", {{"input", json::array({0, nullptr, "forward", "0"})}}},
      {"generate_ziwei_report", {{"input", json::array({0, nullptr, "forward", "0", "x", "y"})}}},
      {"generate_ziwei_report", {{"input", order(0, with(birth(), "month", 300), "x")}}},
      {"get_ziwei_palace_reading", {{"input", json::array({0, nullptr})}}},
      {"get_ziwei_report", {{"reportId", 1.5}}},
      {"list_ziwei_reports", {{"reportType", "ziwei_analysis"}, {"limit", 4294967296LL}}},
      {"list_ziwei_reports", {{"limit", 5}}},
  };
  const std::vector<std::string> reasons = {
      "invalid args `input` for command `generate_ziwei_report`: invalid length 4, expected struct "
      "ZiweiGenerateReportInput with 5 elements",
      "invalid args `input` for command `generate_ziwei_report`: invalid length 6, expected fewer elements "
      "in array",
      "invalid args `input` for command `generate_ziwei_report`: invalid value: integer `300`, expected u8",
      "invalid args `input` for command `get_ziwei_palace_reading`: invalid length 2, expected struct "
      "ZiweiPalaceReadingInput with 3 elements",
      "invalid args `reportId` for command `get_ziwei_report`: invalid type: floating point `1.5`, expected "
      "i64",
      "invalid args `limit` for command `list_ziwei_reports`: invalid value: integer `4294967296`, expected "
      "u32",
      "invalid args `reportType` for command `list_ziwei_reports`: command list_ziwei_reports missing "
      "required "
      "key reportType",
  };
  for (std::size_t i = 0; i < refused.size(); ++i)
    EXPECT_EQ(error(refused[i].first, refused[i].second), reasons[i]) << i;

  // Signed out: the session is read before the request is checked, except
  // for the report id of the two reading commands.
  EXPECT_EQ(error("generate_ziwei_report", {{"input", order(-1, nullptr, "x")}}), "AUTH_REQUIRED");
  EXPECT_EQ(error("list_ziwei_reports", {{"reportType", "dayun_analysis"}}), "AUTH_REQUIRED");
  EXPECT_EQ(error("get_ziwei_palace_reading", {{"input", json::array({0, nullptr, "命宫"})}}),
            "AUTH_REQUIRED");
  for (const char* command : {"get_ziwei_report", "get_ziwei_report_progress"}) {
    EXPECT_EQ(error(command, {{"reportId", 0}}), "INVALID_ZIWEI_REPORT_ID");
    EXPECT_EQ(error(command, {{"reportId", -5}}), "INVALID_ZIWEI_REPORT_ID");
    EXPECT_EQ(error(command, {{"reportId", 5}}), "AUTH_REQUIRED");
  }

  sign_in(kToken);
  const std::vector<std::pair<std::string, json>> checked = {
      {"generate_ziwei_report", {{"input", json::array({0, nullptr, "forward", "0", "ziwei_analysis"})}}},
      {"generate_ziwei_report", {{"input", order(-1, nullptr, "x")}}},
      {"generate_ziwei_report", {{"input", order(0, nullptr, "x", "bad")}}},
      {"generate_ziwei_report", {{"input", order(7, with(birth(), "year", 1850))}}},
      {"list_ziwei_reports", {{"reportType", "dayun_analysis"}}},
      {"get_ziwei_palace_reading", {{"input", json::array({0, nullptr, "命宫"})}}},
      {"get_ziwei_palace_reading", {{"input", json::array({-1, nullptr, "命"})}}},
      {"get_ziwei_palace_reading", {{"input", json::array({12, nullptr, "命"})}}},
      {"get_ziwei_palace_reading",
       {{"input", {{"baziId", 12}, {"birthInfo", with(birth(), "year", 1850)}, {"palace", "命宫"}}}}},
  };
  const std::vector<std::string> codes = {
      "ZIWEI_BIRTH_INFO_REQUIRED", "INVALID_ZIWEI_BAZI_ID",     "INVALID_ZIWEI_REPORT_TYPE",
      "INVALID_ZIWEI_BIRTH_INFO",  "INVALID_ZIWEI_REPORT_TYPE", "ZIWEI_BIRTH_INFO_REQUIRED",
      "INVALID_ZIWEI_BAZI_ID",     "INVALID_ZIWEI_PALACE",      "INVALID_ZIWEI_BIRTH_INFO",
  };
  for (std::size_t i = 0; i < checked.size(); ++i)
    EXPECT_EQ(error(checked[i].first, checked[i].second), codes[i]) << i;
  EXPECT_EQ(sent(), 0u);
}

TEST_F(ZiweiOnStandin, ListLimitsOnTheWire) {
  struct Case {
    json args;
    const char* query;
    int limit;
  };
  const std::vector<Case> cases = {
      {{}, "type=ziwei_analysis&page=1&limit=50", 50},
      {{{"page", nullptr}, {"limit", nullptr}}, "type=ziwei_analysis&page=1&limit=50", 50},
      {{{"limit", 0}}, "type=ziwei_analysis&page=1&limit=1", 1},
      {{{"limit", 500}}, "type=ziwei_analysis&page=1&limit=100", 100},
      {{{"limit", 100}, {"page", 0}}, "type=ziwei_analysis&page=1&limit=100", 100},
      {{{"limit", 7}, {"page", 3}}, "type=ziwei_analysis&page=3&limit=7", 7},
  };
  for (const auto& c : cases) {
    server->control("DELETE", "/__standin/requests");
    json args = c.args;
    args["reportType"] = "\tziwei_analysis ";
    const AnswerJson page = ok("list_ziwei_reports", args);
    EXPECT_EQ(page["limit"], c.limit) << c.query;
    const json logged = server->requests_to("/v1/ziwei/getReportsByType").at(0);
    EXPECT_EQ(logged["target"], std::string("/v1/ziwei/getReportsByType?") + c.query);
  }
  // A server page with limit 0 is answered with limit 1.
  server->fault({{"path", "/v1/ziwei/getReportsByType"},
                 {"body", R"({"data":{"list":[],"pagination":{"limit":0,"page":0,"total":0}},"error":0})"}});
  const AnswerJson page = ok("list_ziwei_reports", {{"reportType", "ziwei_analysis"}});
  EXPECT_EQ(dump_json(page), R"({"items":[],"limit":1,"page":1,"total":0,"totalPages":0})");
}

TEST_F(ZiweiOnStandin, PalaceReadings) {
  const AnswerJson reading =
      ok("get_ziwei_palace_reading",
         {{"input", {{"baziId", 0}, {"birthInfo", birth()}, {"palace", " 财帛 "}}}, {"locale", "ja"}});
  EXPECT_EQ(reading.size(), 1u);
  const std::string content = reading["content"];
  EXPECT_NE(content.find("财帛"), std::string::npos);
  EXPECT_NE(content.find("sample"), std::string::npos);
  const json posted = server->requests_to("/v1/ziwei/palaceReading").at(0);
  EXPECT_EQ(
      posted["body"],
      R"({"bazi_id":0,"birthInfo":{"day":15,"dayDivide":"forward","gender":"female","hour":9,)"
      R"("isUnknownTime":false,"longitude":null,"month":3,"name":"张三","year":1990},"palace":"财帛"})");
  EXPECT_EQ(header(posted, "x-custom-lang"), "ja");

  const AnswerJson other = ok("get_ziwei_palace_reading",
                              {{"input", json::array({12, birth(), "仆役"})}, {"locale", "bad locale!"}});
  EXPECT_NE(other["content"].get<std::string>().find("示例"), std::string::npos);
  const json second = server->requests_to("/v1/ziwei/palaceReading").at(1);
  EXPECT_EQ(second["body"], R"({"bazi_id":12,"palace":"仆役"})");
  EXPECT_EQ(header(second, "x-custom-lang"), "zh-Hans");
}

TEST_F(ZiweiOnStandin, ServerMessagesInTheRequestsLanguage) {
  EXPECT_EQ(error("get_ziwei_report", {{"reportId", 999999}, {"locale", "en"}}),
            "The report does not exist.");
  EXPECT_EQ(error("get_ziwei_report", {{"reportId", 999999}, {"locale", "zh-Hans"}}), "报告不存在");
}

TEST_F(ZiweiOnStandin, A401ExpiresTheCurrentSession) {
  for (const char* name : kCommands) {
    const json args = args_of(name);
    sign_in(kToken);
    server->fault({{"unauthorized", true}, {"path", path_of(name)}});
    EXPECT_EQ(error(name, args), "AUTH_EXPIRED") << name;
    EXPECT_FALSE(store.peek().has_value()) << name;
  }
}

TEST_F(ZiweiOnStandin, AStale401LeavesTheNewerSession) {
  const std::string path = "/v1/ziwei/progress/1";
  server->control("POST", "/__standin/ziwei/hold", {{"path", path}});
  auto running = std::async(std::launch::async, [&] {
    return call("get_ziwei_report_progress", {{"reportId", 1}});
  });
  server->await_requests(path);
  // Another command signs in anew while the request is out; then the
  // server refuses the first token.
  const std::string newer = api::encode_stored_session(api::StoredSession{4'000'000'000, kOtherToken, 1});
  auth.store_lock.with([&] {
    store.put(newer);
    auth.session_cache.with([](std::optional<api::StoredSession>& cache) { cache.reset(); });
    auth.session_generation.fetch_add(1);
  });
  server->control("DELETE", "/__standin/sessions");
  server->add_session(kOtherToken, 3);
  server->control("POST", "/__standin/ziwei/release", {{"path", path}});
  const auto answer = running.get();
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "AUTH_SESSION_CHANGED");
  EXPECT_EQ(store.peek(), newer);
}

// What each command's failures look like: one row per command, and the
// suite below runs every fault against each row.
struct CommandFacts {
  const char* name;
  const char* label;
  std::size_t attempts;  // 2 for the reading GETs, which repeat once
  const char* network_code;
  const char* failed;
  const char* invalid;  // an envelope without data; "" when that is a valid answer
  long long limit;
  const char* at_limit_error;  // "" when a body of exactly the limit is a valid answer
};

const CommandFacts kFacts[] = {
    {"generate_ziwei_report", "紫微报告生成", 1, "ZIWEI_GENERATE_NETWORK_ERROR", "ZIWEI_GENERATE_FAILED",
     "ZIWEI_GENERATE_INVALID_RESPONSE", 1'048'576, "ZIWEI_GENERATE_INVALID_RESPONSE"},
    {"get_ziwei_report", "紫微报告", 2, "ZIWEI_REPORT_NETWORK_ERROR", "ZIWEI_REPORT_LOAD_FAILED",
     "ZIWEI_REPORT_INVALID_RESPONSE", 4'194'304, "ZIWEI_REPORT_INVALID_RESPONSE"},
    {"get_ziwei_report_progress", "紫微报告进度", 2, "ZIWEI_PROGRESS_NETWORK_ERROR",
     "ZIWEI_PROGRESS_LOAD_FAILED", "ZIWEI_PROGRESS_INVALID_RESPONSE", 1'048'576, ""},
    {"list_ziwei_reports", "紫微报告列表", 2, "ZIWEI_REPORTS_NETWORK_ERROR", "ZIWEI_REPORTS_LOAD_FAILED", "",
     4'194'304, ""},
    {"get_ziwei_palace_reading", "紫微单宫解读", 1, "ZIWEI_PALACE_READING_NETWORK_ERROR",
     "ZIWEI_PALACE_READING_FAILED", "ZIWEI_PALACE_READING_INVALID_RESPONSE", 4'194'304,
     "ZIWEI_PALACE_READING_INVALID_RESPONSE"},
};

// Names the row in test output.
void PrintTo(const CommandFacts& facts, std::ostream* os) {
  *os << facts.name;
}

struct ZiweiFaults : ZiweiOnStandin, ::testing::WithParamInterface<CommandFacts> {
  std::string path() const { return path_of(GetParam().name); }
  // Applies `fault` to every request (a repeated read meets it again) and
  // answers the command's error.
  std::string error_under(json fault) {
    server->control("DELETE", "/__standin/faults");
    server->control("DELETE", "/__standin/requests");
    fault["path"] = path();
    if (!fault.contains("times")) fault["times"] = 0;
    server->fault(fault);
    return error(GetParam().name, args_of(GetParam().name));
  }
};

TEST_P(ZiweiFaults, OnlyReadingGetsAreRetried) {
  const auto& c = GetParam();
  EXPECT_EQ(error_under({{"drop", "before_head"}}), c.network_code);
  EXPECT_EQ(server->requests_to(path()).size(), c.attempts);
  const std::string unavailable = json{{"data", nullptr}, {"error", 503}, {"message", " "}}.dump();
  EXPECT_EQ(error_under({{"status", 503}, {"body", unavailable}}), std::string(c.label) + "暂不可用（503）");
  EXPECT_EQ(server->requests_to(path()).size(), c.attempts);
}

TEST_P(ZiweiFaults, BodyLimits) {
  const auto& c = GetParam();
  server->fault({{"path", path()}, {"bodySize", c.limit}});
  const auto at_limit = call(c.name, args_of(c.name));
  if (*c.at_limit_error) {
    ASSERT_FALSE(at_limit.ok());
    EXPECT_EQ(at_limit.error(), c.at_limit_error);
  } else {
    EXPECT_TRUE(at_limit.ok()) << (at_limit.ok() ? "" : at_limit.error());
  }
  EXPECT_EQ(error_under({{"bodySize", c.limit + 1}, {"times", 1}}), std::string(c.label) + "返回内容异常");
}

TEST_P(ZiweiFaults, EachFaultAnswersItsCode) {
  const auto& c = GetParam();
  const std::string label = c.label;
  const auto envelope = [](json data, int error, json message) {
    return json{{"data", std::move(data)}, {"error", error}, {"message", std::move(message)}}.dump();
  };
  struct Case {
    json fault;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{{"malformed", true}}, label + "返回了无法识别的结果"},
      {{{"status", 500}, {"malformed", true}}, label + "暂不可用（500）"},
      {{{"status", 502}, {"body", envelope(nullptr, 502, "网关忙")}}, "网关忙"},
      {{{"body", envelope(nullptr, 7, " " + std::string(238, 'm') + " ")}},
       " " + std::string(238, 'm') + " "},
      {{{"body", envelope(nullptr, 7, std::string(241, 'm'))}}, c.failed},
      {{{"body", envelope(nullptr, 7, "  ")}}, c.failed},
      {{{"body", envelope(nullptr, 7, nullptr)}}, c.failed},
      {{{"drop", "mid_body"}, {"bodySize", 200000}}, "无法读取" + label + "结果"},
  };
  for (const auto& f : cases) EXPECT_EQ(error_under(f.fault), f.expected) << f.fault.dump();

  server->control("DELETE", "/__standin/faults");
  server->fault({{"path", path()}, {"body", envelope(nullptr, 0, nullptr)}});
  if (*c.invalid) {
    EXPECT_EQ(error(c.name, args_of(c.name)), c.invalid);
  } else {
    EXPECT_EQ(dump_json(ok(c.name, args_of(c.name))),
              R"({"items":[],"limit":50,"page":1,"total":0,"totalPages":0})");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, ZiweiFaults, ::testing::ValuesIn(kFacts),
                         [](const ::testing::TestParamInfo<CommandFacts>& row) {
                           return std::string(row.param.name);
                         });

TEST_F(ZiweiOnStandin, OddAnswersOnTheWire) {
  const auto answer = [&](const std::string& path, const json& data) {
    server->fault({{"path", path}, {"body", json{{"data", data}, {"error", 0}}.dump()}});
  };
  const std::string generate = "/v1/ziwei/generateReport";
  answer(generate, {{"reportId", "42"}, {"estimatedEndTime", 1700000000}});
  EXPECT_EQ(dump_json(ok("generate_ziwei_report", args_of("generate_ziwei_report"))),
            R"({"estimatedEndTime":"1700000000","reportId":42})");
  answer(generate, {{"reportId", nullptr}, {"id", 5}});
  EXPECT_EQ(error("generate_ziwei_report", args_of("generate_ziwei_report")),
            "ZIWEI_GENERATE_INVALID_RESPONSE");

  const std::string get = "/v1/ziwei/getReport/1";
  const json report = {{"id", 1}, {"reportType", "ziwei_analysis"}, {"answer_content", {{"a", 1}}}};
  answer(get, {{"report", nullptr}, {"id", 1}, {"reportType", "ziwei_analysis"}});
  EXPECT_EQ(error("get_ziwei_report", {{"reportId", 1}}), "ZIWEI_REPORT_INVALID_RESPONSE");
  answer(get, {{"report", report}});
  EXPECT_EQ(ok("get_ziwei_report", {{"reportId", 1}})["answerContent"], AnswerJson({{"a", 1}}));
  answer(get, {{"id", 1}, {"reportType", "ziwei_analysis"}, {"answerContent", "# 标题"}});
  EXPECT_EQ(ok("get_ziwei_report", {{"reportId", 1}})["answerContent"], "# 标题");
  answer(get, {{"id", 1}, {"reportType", " "}, {"report_type", "ziwei_analysis"}});
  EXPECT_EQ(error("get_ziwei_report", {{"reportId", 1}}), "ZIWEI_REPORT_INVALID_RESPONSE");

  answer("/v1/ziwei/progress/1", 3);
  EXPECT_EQ(
      dump_json(ok("get_ziwei_report_progress", {{"reportId", 1}})),
      R"({"elapsedSeconds":null,"estimatedEndTime":null,"progressPercentage":0,"remainingSeconds":null,"status":0})");

  answer("/v1/ziwei/getReportsByType", {{"list", json::array({{{"id", 5}}, {{"id", 9}}, {{"id", 7}}})}});
  const AnswerJson page = ok("list_ziwei_reports", {{"reportType", "ziwei_liunian_analysis"}, {"limit", 2}});
  EXPECT_EQ(page["items"][0]["id"], 9);
  EXPECT_EQ(page["items"][2]["id"], 5);
  EXPECT_EQ(page["items"][0]["reportType"], "ziwei_liunian_analysis");
  EXPECT_EQ(page["total"], 3);
  EXPECT_EQ(page["totalPages"], 2);

  const std::string palace = "/v1/ziwei/palaceReading";
  answer(palace, "  只有正文  ");
  EXPECT_EQ(ok("get_ziwei_palace_reading", args_of("get_ziwei_palace_reading"))["content"], "只有正文");
  answer(palace, {{"content", ""}, {"reading", "读"}});
  EXPECT_EQ(error("get_ziwei_palace_reading", args_of("get_ziwei_palace_reading")),
            "ZIWEI_PALACE_READING_INVALID_RESPONSE");
  answer(palace, {{"answer", 42}});
  EXPECT_EQ(ok("get_ziwei_palace_reading", args_of("get_ziwei_palace_reading"))["content"], "42");
}

}  // namespace
}  // namespace kestrane::ziwei
