// The note commands against the stand-in server: the whole road from the
// command to SQLite and back, plus the server's failures.
#include <gtest/gtest.h>

#include "../api/memory_secret_store.hpp"
#include "../api/standin_fixture.hpp"
#include "../local/local_fixture.hpp"
#include "api/session.hpp"

namespace kestrane::calendar {
namespace {

constexpr const char* kToken = "calendar-note-test-token-0001";

struct NotesOnStandin : ::testing::Test {
  kestrane::testing::StandinProcess server;
  api::MemorySecretStore store;
  local::testing::LocalCommands app;

  NotesOnStandin() {
    server.add_session(kToken, 7);
    app.auth.server = server.settings();
    store.put(api::encode_stored_session(api::StoredSession{4'000'000'000, kToken, 1}));
    app.services.secrets = &store;
  }

  json note(const std::string& title, json uuid = nullptr) {
    json input = {{"content", "宜出行\n忌动土"},
                  {"eventDate", "2025-05-01T04:00:00.000Z"},
                  {"fortune", "吉"},
                  {"score", 80},
                  {"tags", {" 旅行 ", "旅行", "家人"}},
                  {"title", title}};
    if (!uuid.is_null()) input["uuid"] = uuid;
    return input;
  }
  json day() {
    return {{"startAt", "2025-04-30T16:00:00.000Z"}, {"endAt", "2025-05-01T15:59:59.999Z"}, {"locale", "en"}};
  }
};

TEST_F(NotesOnStandin, CreateListUpdateDelete) {
  const json created = app.ok("save_calendar_note", {{"input", note("五一")}});
  ASSERT_TRUE(created.contains("uuid"));
  const std::string uuid = created["uuid"];

  json list = app.ok("list_calendar_notes", day());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["uuid"], uuid);
  EXPECT_EQ(list[0]["title"], "五一");
  EXPECT_EQ(list[0]["content"], "宜出行\n忌动土");
  EXPECT_EQ(list[0]["tags"], json({"旅行", "家人"}));
  EXPECT_EQ(list[0]["score"], 80);
  EXPECT_TRUE(list[0]["createdAt"].is_string());

  const json updated = app.ok("save_calendar_note", {{"input", note("劳动节", " " + uuid + " ")}});
  EXPECT_EQ(updated["uuid"], uuid);
  list = app.ok("list_calendar_notes", day());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["title"], "劳动节");

  EXPECT_TRUE(app.ok("delete_calendar_note", {{"uuid", " " + uuid + " "}}).is_null());
  EXPECT_EQ(app.ok("list_calendar_notes", day()).size(), 0u);

  const json create = server.requests_to("/v1/note/create")[0];
  EXPECT_EQ(json::parse(create["body"].get<std::string>()).count("uuid"), 0u);
  const json listed = server.requests_to("/v1/note/get_note_by_date")[0];
  EXPECT_EQ(listed["body"],
            R"({"end_date":"2025-05-01T15:59:59.999Z","start_date":"2025-04-30T16:00:00.000Z"})");
  bool saw_locale = false;
  for (const auto& h : listed["headers"])
    if (h[0] == "x-custom-lang") saw_locale = h[1] == "en";
  EXPECT_TRUE(saw_locale);
  EXPECT_EQ(server.requests_to("/v1/note/" + uuid).size(), 1u);
}

TEST_F(NotesOnStandin, ServerRefusalsAreAnsweredWithItsMessage) {
  EXPECT_EQ(app.error("save_calendar_note", {{"input", note("五一", "no-such-note")}}), "笔记不存在");
  EXPECT_EQ(app.error("delete_calendar_note", {{"uuid", "no-such-note"}}), "笔记不存在");
}

// The server words its messages in the request's language: Chinese for the
// Chinese languages, English for every other one.
TEST_F(NotesOnStandin, ServerMessagesComeInTheRequestsLanguage) {
  const std::string chinese = "笔记不存在";
  const std::string english = "The note does not exist.";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"zh-Hans", chinese}, {"zh-Hant", chinese}, {"en", english}, {"es", english},
      {"ja", english},      {"ko", english},      {"th", english},
  };
  for (const auto& [locale, expected] : cases) {
    EXPECT_EQ(app.error("save_calendar_note", {{"input", note("五一", "no-such-note")}, {"locale", locale}}),
              expected)
        << locale;
    EXPECT_EQ(app.error("delete_calendar_note", {{"uuid", "no-such-note"}, {"locale", locale}}), expected)
        << locale;
  }
}

TEST_F(NotesOnStandin, EnvelopeFailuresAndOddAnswers) {
  const std::string path = "/v1/note/get_note_by_date";
  const auto failing = [](const std::string& message) {
    return json{{"data", nullptr}, {"error", 5}, {"message", message}}.dump();
  };
  server.fault({{"path", path}, {"body", failing(" " + std::string(238, 'x') + " ")}});
  EXPECT_EQ(app.error("list_calendar_notes", day()), " " + std::string(238, 'x') + " ");
  server.fault({{"path", path}, {"body", failing(std::string(241, 'x'))}});
  EXPECT_EQ(app.error("list_calendar_notes", day()), "CALENDAR_NOTES_LOAD_FAILED");
  server.fault(
      {{"path", path}, {"body", R"({"data":{"list":3,"notes":[{"uuid":"a"}]},"error":0,"message":null})"}});
  EXPECT_EQ(app.ok("list_calendar_notes", day()), json::array());
  server.fault({{"path", path}, {"drop", "before_head"}});
  EXPECT_EQ(app.error("list_calendar_notes", day()), "CALENDAR_NOTES_NETWORK_ERROR");

  const std::string no_uuid = R"({"data":{},"error":0,"message":null})";
  server.fault({{"path", "/v1/note/create"}, {"body", no_uuid}});
  EXPECT_EQ(app.error("save_calendar_note", {{"input", note("五一")}}), "CALENDAR_NOTE_INVALID_RESPONSE");
  server.fault({{"path", "/v1/note/update"}, {"body", no_uuid}});
  EXPECT_EQ(app.ok("save_calendar_note", {{"input", note("五一", "kept-uuid")}}),
            json({{"uuid", "kept-uuid"}}));
  server.fault({{"path", "/v1/note/abc"}, {"body", failing(" ")}});
  EXPECT_EQ(app.error("delete_calendar_note", {{"uuid", "abc"}}), "CALENDAR_NOTE_DELETE_FAILED");
}

TEST_F(NotesOnStandin, AnUnknownSessionExpires) {
  store.put(api::encode_stored_session(api::StoredSession{4'000'000'000, "an-unknown-token-000000001", 1}));
  EXPECT_EQ(app.error("list_calendar_notes", day()), "AUTH_EXPIRED");
  EXPECT_FALSE(store.peek().has_value());
  EXPECT_EQ(app.error("delete_calendar_note", {{"uuid", "abc"}}), "AUTH_REQUIRED");
}

}  // namespace
}  // namespace kestrane::calendar
