// The prediction note commands against the stand-in: create, list, update
// and delete through the router to SQLite and back, and the failures.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "../api/memory_secret_store.hpp"
#include "../api/standin_fixture.hpp"
#include "../local/local_fixture.hpp"
#include "../local/standin_user.hpp"
#include "api/session.hpp"
#include "bazi/bazi_report_commands.hpp"

namespace kestrane::bazi {
namespace {

using kestrane::testing::StandinProcess;

json note(json changes = json::object()) {
  json in = {{"baziId", 0},
             {"dayun", "戊辰"},
             {"endDate", "2025-03-31"},
             {"predictionContent", " 三月宜守 "},
             {"predictionJudgment", -1},
             {"startDate", "2025-03-01"}};
  for (auto& [k, v] : changes.items()) in[k] = v;
  return {{"input", in}};
}

struct PredictionNotesOnStandin : local::testing::SignedInOnStandin<PredictionNotesOnStandin> {
  PredictionNotesOnStandin() : SignedInOnStandin("notes-test-token-user-", 700) {
    register_report_commands(app.bodies);
  }
};

TEST_F(PredictionNotesOnStandin, CreateListUpdateDelete) {
  const json created = app.ok("create_bazi_prediction_note", note());
  ASSERT_TRUE(created["id"].is_number());
  EXPECT_EQ(created["predictionContent"], "三月宜守");
  EXPECT_EQ(created["dayun"], "戊辰");
  EXPECT_EQ(created["predictionJudgment"], -1);
  EXPECT_TRUE(created["feedbackJudgment"].is_null());
  const std::int64_t id = created["id"];

  const json body =
      json::parse(server->requests_to("/v1/bazi/prediction-notes").back()["body"].get<std::string>());
  EXPECT_EQ(body, json({{"baziId", 0},
                        {"dayun", "戊辰"},
                        {"endDate", "2025-03-31"},
                        {"predictionContent", "三月宜守"},
                        {"predictionJudgment", -1},
                        {"startDate", "2025-03-01"}}));

  app.ok("create_bazi_prediction_note", note({{"dayun", nullptr}, {"predictionContent", "第二条"}}));
  json page = app.ok("list_bazi_prediction_notes", {{"baziId", 0}, {"limit", 1}});
  ASSERT_EQ(page["items"].size(), 1u);
  EXPECT_EQ(page["total"], 2);
  EXPECT_EQ(page["hasMore"], true);
  EXPECT_EQ(page["limit"], 1);
  const std::int64_t cursor = page["lastId"];
  page = app.ok("list_bazi_prediction_notes", {{"baziId", 0}, {"limit", 1}, {"lastId", cursor}});
  ASSERT_EQ(page["items"].size(), 1u);
  EXPECT_EQ(page["items"][0]["id"], id);
  EXPECT_EQ(page["hasMore"], false);
  EXPECT_EQ(server->requests_to("/v1/bazi/prediction-notes").back()["target"],
            "/v1/bazi/prediction-notes?baziId=0&limit=1&lastId=" + std::to_string(cursor));

  const json updated = app.ok("update_bazi_prediction_note", {{"id", id},
                                                              {"input",
                                                               {{"feedbackContent", "果然应验"},
                                                                {"feedbackJudgment", 1},
                                                                {"predictionContent", "三月宜守"},
                                                                {"predictionJudgment", 0}}}});
  EXPECT_EQ(updated["feedbackContent"], "果然应验");
  EXPECT_EQ(updated["feedbackJudgment"], 1);
  EXPECT_EQ(updated["predictionJudgment"], 0);
  EXPECT_EQ(updated["startDate"], "2025-03-01");

  EXPECT_TRUE(app.ok("delete_bazi_prediction_note", {{"id", id}}).is_null());
  EXPECT_EQ(app.ok("list_bazi_prediction_notes", {{"baziId", 0}})["total"], 1);
  EXPECT_EQ(app.error("delete_bazi_prediction_note", {{"id", id}}), "笔记不存在");
}

TEST_F(PredictionNotesOnStandin, ChecksComeBeforeAnyRequest) {
  EXPECT_EQ(app.error("update_bazi_prediction_note",
                      {{"id", 0}, {"input", {{"predictionContent", " "}, {"predictionJudgment", 9}}}}),
            "INVALID_PREDICTION_NOTE_ID");
  EXPECT_EQ(app.error("delete_bazi_prediction_note", {{"id", 0}}), "INVALID_PREDICTION_NOTE_ID");
  EXPECT_EQ(app.error("list_bazi_prediction_notes", {{"baziId", 0}, {"lastId", 0}}),
            "INVALID_PREDICTION_NOTES_QUERY");
  EXPECT_EQ(app.error("create_bazi_prediction_note", note({{"startDate", "2025-04-01"}})),
            "INVALID_PREDICTION_NOTE_DATE_RANGE");
  EXPECT_EQ(app.error("create_bazi_prediction_note", note({{"predictionJudgment", 200}})),
            "invalid args `input` for command `create_bazi_prediction_note`: invalid value: integer `200`, "
            "expected i8");
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(PredictionNotesOnStandin, ListLimits) {
  const std::vector<std::pair<json, std::string>> cases = {
      {json::object(), "limit=20"}, {json{{"limit", 0}}, "limit=1"}, {json{{"limit", 500}}, "limit=100"}};
  for (const auto& [extra, query] : cases) {
    json args = {{"baziId", 4}};
    for (auto& [k, v] : extra.items()) args[k] = v;
    const json page = app.ok("list_bazi_prediction_notes", args);
    EXPECT_EQ(page["items"].size(), 0u);
    EXPECT_EQ(server->requests_to("/v1/bazi/prediction-notes").back()["target"],
              "/v1/bazi/prediction-notes?baziId=4&" + query);
  }
}

TEST_F(PredictionNotesOnStandin, Failures) {
  const std::int64_t id = app.ok("create_bazi_prediction_note", note())["id"];
  const std::string item = "/v1/bazi/prediction-notes/" + std::to_string(id);
  struct Route {
    const char* command;
    json args;
    std::string path;
    const char* network;
    const char* failed;
    const char* invalid;  // nullptr: the command answers null whatever the data
    bool retried;
  };
  const std::vector<Route> routes = {
      {"list_bazi_prediction_notes",
       {{"baziId", 0}},
       "/v1/bazi/prediction-notes",
       "PREDICTION_NOTES_NETWORK_ERROR",
       "PREDICTION_NOTES_LOAD_FAILED",
       "PREDICTION_NOTES_INVALID_RESPONSE",
       true},
      {"create_bazi_prediction_note", note(), "/v1/bazi/prediction-notes",
       "PREDICTION_NOTE_CREATE_NETWORK_ERROR", "PREDICTION_NOTE_CREATE_FAILED",
       "PREDICTION_NOTE_INVALID_RESPONSE", false},
      {"update_bazi_prediction_note",
       {{"id", id}, {"input", {{"predictionContent", "x"}, {"predictionJudgment", 1}}}},
       item,
       "PREDICTION_NOTE_UPDATE_NETWORK_ERROR",
       "PREDICTION_NOTE_UPDATE_FAILED",
       "PREDICTION_NOTE_INVALID_RESPONSE",
       false},
      {"delete_bazi_prediction_note",
       {{"id", id}},
       item,
       "PREDICTION_NOTE_DELETE_NETWORK_ERROR",
       "PREDICTION_NOTE_DELETE_FAILED",
       nullptr,
       false},
  };
  for (const auto& r : routes) {
    SCOPED_TRACE(r.command);
    server->control("DELETE", "/__standin/requests");
    server->fault({{"path", r.path}, {"drop", "before_head"}, {"times", 2}});
    EXPECT_EQ(app.error(r.command, r.args), r.network);
    EXPECT_EQ(server->requests_to(r.path).size(), r.retried ? 2u : 1u);
    server->control("DELETE", "/__standin/faults");
    server->fault(
        {{"path", r.path}, {"body", json{{"data", nullptr}, {"error", 1}, {"message", "  "}}.dump()}});
    EXPECT_EQ(app.error(r.command, r.args), r.failed);
    server->fault(
        {{"path", r.path}, {"body", json{{"data", nullptr}, {"error", 1}, {"message", "满了"}}.dump()}});
    EXPECT_EQ(app.error(r.command, r.args), "满了");
    server->fault({{"path", r.path}, {"body", json{{"data", nullptr}, {"error", 0}}.dump()}});
    const CommandAnswer empty = app.call(r.command, r.args);
    EXPECT_EQ(empty.ok() ? empty->dump() : empty.error(), r.invalid ? r.invalid : "null");
    server->fault({{"path", r.path}, {"unauthorized", true}});
    EXPECT_EQ(app.error(r.command, r.args), "AUTH_EXPIRED");
    store.put(api::encode_stored_session(api::StoredSession{4'000'000'000, token, 1}));
    app.auth.session_cache.with([](auto& cache) { cache.reset(); });
  }
  server->fault({{"path", "/v1/bazi/prediction-notes"}, {"bodySize", 2'097'152}});
  EXPECT_EQ(app.ok("list_bazi_prediction_notes", {{"baziId", 0}})["items"].size(), 0u);
  server->fault({{"path", "/v1/bazi/prediction-notes"}, {"bodySize", 2'097'153}});
  const std::string over = app.error("list_bazi_prediction_notes", {{"baziId", 0}});
  EXPECT_NE(over.find("断事笔记"), std::string::npos) << over;
}

}  // namespace
}  // namespace kestrane::bazi
