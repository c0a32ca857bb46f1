// Prediction notes without a server: reading the inputs, the checks in their
// order, the request bodies, the tolerant reading of server notes and pages.
#include <gtest/gtest.h>

#include "bazi/prediction_notes.hpp"

namespace kestrane::bazi {
namespace {

json create(json changes = json::object()) {
  json in = {{"baziId", 3},
             {"endDate", "2024-05-01"},
             {"predictionContent", "宜守不宜攻"},
             {"predictionJudgment", 1},
             {"startDate", "2024-05-01"}};
  for (auto& [k, v] : changes.items()) in[k] = v;
  return in;
}

std::string check_note(const json& input) {
  auto read = read_record<BaziPredictionNoteCreateInput>(input);
  if (!read) return "read: " + read.error();
  auto clean = validate_prediction_note_create(std::move(*read));
  return clean ? serialize_prediction_note_create_body(*clean).dump() : clean.error();
}

TEST(PredictionNoteInput, Reading) {
  json missing = create();
  missing.erase("endDate");
  missing.erase("startDate");
  EXPECT_EQ(check_note(missing), "read: missing field `endDate`");
  EXPECT_EQ(check_note(create({{"predictionJudgment", 200}})),
            "read: invalid value: integer `200`, expected i8");
  EXPECT_EQ(check_note(create({{"predictionContent", nullptr}})).rfind("read: invalid type:", 0), 0u);
  EXPECT_EQ(check_note(create({{"baziId", 1.5}})).rfind("read: invalid type:", 0), 0u);
  EXPECT_EQ(check_note(create({{"dayun", nullptr}, {"unknown", 1}})), check_note(create()));
  EXPECT_NE(read_record<BaziPredictionNoteCreateInput>(json("x")).error().find(
                "expected struct BaziPredictionNoteCreateInput"),
            std::string::npos);
}

TEST(PredictionNoteInput, ChecksInOrder) {
  struct Case {
    json changes;
    const char* expected;
  };
  const std::string long_text(4000, 'a');
  std::string emoji;
  for (int i = 0; i < 4000; ++i) emoji += "😀";
  const std::vector<Case> cases = {
      {{{"baziId", 0}},
       R"({"baziId":0,"endDate":"2024-05-01","predictionContent":"宜守不宜攻","predictionJudgment":1,"startDate":"2024-05-01"})"},
      {{{"baziId", -1}, {"dayun", "x"}}, "INVALID_PREDICTION_NOTE_BAZI_ID"},
      {{{"dayun", "  "}},
       R"({"baziId":3,"endDate":"2024-05-01","predictionContent":"宜守不宜攻","predictionJudgment":1,"startDate":"2024-05-01"})"},
      {{{"dayun", "甲子 "}, {"liuri", "乙丑"}},
       R"({"baziId":3,"dayun":"甲子","endDate":"2024-05-01","liuri":"乙丑","predictionContent":"宜守不宜攻","predictionJudgment":1,"startDate":"2024-05-01"})"},
      {{{"dayun", "甲"}}, "INVALID_PREDICTION_NOTE_GANZHI"},
      {{{"liuyue", "甲子丑"}}, "INVALID_PREDICTION_NOTE_GANZHI"},
      {{{"liunian", "子甲"}}, "INVALID_PREDICTION_NOTE_GANZHI"},
      {{{"liunian", "甲丑"}},
       R"({"baziId":3,"endDate":"2024-05-01","liunian":"甲丑","predictionContent":"宜守不宜攻","predictionJudgment":1,"startDate":"2024-05-01"})"},
      {{{"dayun", "甲"}, {"startDate", "bad"}}, "INVALID_PREDICTION_NOTE_GANZHI"},
      {{{"startDate", "2024-13-01"}}, "INVALID_PREDICTION_NOTE_DATE"},
      {{{"startDate", "2024-05-02"}}, "INVALID_PREDICTION_NOTE_DATE_RANGE"},
      {{{"predictionContent", "   "}}, "PREDICTION_NOTE_CONTENT_REQUIRED"},
      {{{"predictionContent", long_text + "a"}}, "INVALID_PREDICTION_NOTE_CONTENT"},
      {{{"predictionContent", "a\rb"}}, "INVALID_PREDICTION_NOTE_CONTENT"},
      {{{"predictionContent", "a\x7f"}}, "INVALID_PREDICTION_NOTE_CONTENT"},
      {{{"predictionJudgment", 2}}, "INVALID_PREDICTION_NOTE_JUDGMENT"},
      {{{"feedbackContent", "  "}, {"feedbackJudgment", 5}},
       R"({"baziId":3,"endDate":"2024-05-01","predictionContent":"宜守不宜攻","predictionJudgment":1,"startDate":"2024-05-01"})"},
      {{{"feedbackJudgment", 5}},
       R"({"baziId":3,"endDate":"2024-05-01","predictionContent":"宜守不宜攻","predictionJudgment":1,"startDate":"2024-05-01"})"},
      {{{"feedbackContent", "应验"}, {"feedbackJudgment", 5}}, "INVALID_PREDICTION_NOTE_JUDGMENT"},
      {{{"feedbackContent", "a\u0085b"}}, "INVALID_PREDICTION_NOTE_CONTENT"},
      {{{"feedbackContent", " 应验 "}, {"feedbackJudgment", -1}},
       R"({"baziId":3,"endDate":"2024-05-01","feedbackContent":"应验","feedbackJudgment":-1,"predictionContent":"宜守不宜攻","predictionJudgment":1,"startDate":"2024-05-01"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(check_note(create(c.changes)), c.expected) << c.changes.dump();
  EXPECT_NE(check_note(create({{"predictionContent", long_text}})).find("predictionContent"),
            std::string::npos);
  EXPECT_NE(check_note(create({{"predictionContent", emoji}})).find("predictionContent"), std::string::npos);
  EXPECT_NE(check_note(create({{"predictionContent", "a\n\tb"}})).find("predictionContent"),
            std::string::npos);
}

TEST(PredictionNoteInput, UpdateBody) {
  auto read = read_record<BaziPredictionNoteUpdateInput>(
      json{{"feedbackContent", "应验了"}, {"predictionContent", " 新 "}, {"predictionJudgment", 0}});
  ASSERT_TRUE(read);
  auto clean = validate_prediction_note_update(std::move(*read));
  ASSERT_TRUE(clean);
  EXPECT_EQ(serialize_prediction_note_update_body(*clean).dump(),
            R"({"feedbackContent":"应验了","predictionContent":"新","predictionJudgment":0})");
}

TEST(PredictionNoteFromServer, Table) {
  const json base = {
      {"id", 12}, {"baziId", 3}, {"startDate", "2024-05-01T08:00:00Z"}, {"endDate", "2024-05-02"}};
  auto with = [&](json changes) {
    json v = base;
    for (auto& [k, val] : changes.items()) v[k] = val;
    return v;
  };
  auto read = [](const json& v) -> std::string {
    auto n = normalize_prediction_note(v);
    return n ? to_answer(*n).dump() : "rejected";
  };
  EXPECT_EQ(
      read(base),
      R"({"baziId":3,"createdAt":null,"dayun":null,"endDate":"2024-05-02","feedbackContent":null,)"
      R"("feedbackJudgment":null,"id":12,"liunian":null,"liuri":null,"liuyue":null,"predictionContent":"",)"
      R"("predictionJudgment":0,"startDate":"2024-05-01","updatedAt":null})");
  EXPECT_EQ(read(with({{"id", "12"}})), read(base));
  EXPECT_EQ(read(with({{"id", 0}})), "rejected");
  json month13 = base;
  month13.erase("startDate");
  month13["start_date"] = "2024-13-01";
  EXPECT_EQ(read(month13), "rejected");
  EXPECT_EQ(read(with({{"baziId", nullptr}, {"bazi_id", 5}})), "rejected");
  EXPECT_EQ(read(with({{"startDate", "2024-05-03"}})), "rejected");
  EXPECT_EQ(read(with({{"startDate", "2024-05-0é"}})), "rejected");
  EXPECT_NE(read(with({{"dayun", "甲"}})).find(R"("dayun":null)"), std::string::npos);
  EXPECT_NE(read(with({{"feedbackJudgment", 1}})).find(R"("feedbackJudgment":null)"), std::string::npos);
  EXPECT_NE(read(with({{"feedbackContent", "x"}, {"feedbackJudgment", 7}})).find(R"("feedbackJudgment":0)"),
            std::string::npos);
  EXPECT_NE(read(with({{"prediction_judgment", -1}})).find(R"("predictionJudgment":-1)"), std::string::npos);
}

TEST(PredictionNotePage, PagingRules) {
  auto note = [](int id) {
    return json{{"id", id}, {"baziId", 3}, {"startDate", "2024-05-01"}, {"endDate", "2024-05-01"}};
  };
  json twenty = json::array();
  for (int i = 1; i <= 20; ++i) twenty.push_back(note(i));
  struct Case {
    json data;
    std::uint32_t limit;
    const char* expected;  // hasMore lastId limit total items
  };
  const std::vector<Case> cases = {
      {{{"items", twenty}}, 20, "true 20 20 20 20"},
      {{{"items", twenty}, {"hasMore", false}}, 20, "false 20 20 20 20"},
      {{{"items", {note(1), {{"baziId", 3}}, note(3)}}}, 20, "false 3 20 2 2"},
      {{{"pagination", {{"limit", 0}}}, {"items", json::array()}}, 20, "false null 1 0 0"},
      {{{"pagination", {{"limit", 1000}, {"total", 9}, {"lastId", 4}, {"has_more", true}}},
        {"items", {note(8)}}},
       20,
       "true 4 100 9 1"},
      {{{"pagination", nullptr}, {"limit", 5}, {"list", {note(7)}}}, 20, "false 7 20 1 1"},
      {{{"list", {note(7)}}}, 20, "false 7 20 1 1"},
      {{{"items", {{"id", 1}}}, {"list", {note(7)}}}, 20, "false null 20 0 0"},
      {json::object(), 30, "false null 30 0 0"},
  };
  for (const auto& c : cases) {
    const json page = json::parse(to_answer(prediction_note_page(c.data, c.limit)).dump());
    const std::string got = page["hasMore"].dump() + " " + page["lastId"].dump() + " " +
                            page["limit"].dump() + " " + page["total"].dump() + " " +
                            std::to_string(page["items"].size());
    EXPECT_EQ(got, c.expected) << c.data.dump();
  }
  EXPECT_EQ(normalize_prediction_note_limit(std::nullopt), 20u);
  EXPECT_EQ(normalize_prediction_note_limit(0), 1u);
  EXPECT_EQ(normalize_prediction_note_limit(500), 100u);
}

}  // namespace
}  // namespace kestrane::bazi
