// The key order of every answer record the built commands give the page:
// each record's keys in the order its definition declares them, nested
// records included. The expected sequences are written out here from those
// definitions; the answers come from the real bodies, behind the router, with
// the stand-in as the server.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../auth/auth_fixture.hpp"
#include "../local/local_fixture.hpp"
#include "calendar/calendar_commands.hpp"
#include "local/local_commands.hpp"
#include "shell/shell_commands.hpp"

namespace kestrane {
namespace {

using nlohmann::json;
using Keys = std::vector<std::string>;

const Keys kProfile = {"avatarAvailable", "birthTimezone", "birthday", "city",      "country",
                       "createdAt",       "defaultBazi",   "district", "email",     "gender",
                       "isDST",           "isTrueSun",     "latitude", "longitude", "nickname",
                       "phone",           "province",      "status",   "updatedAt", "willCloseAt"};
const Keys kPreferences = {"baziInspectorCollapsed",
                           "baziInspectorWidth",
                           "baziIsMangPai",
                           "baziLateZiSect",
                           "baziReverseZhuOrder",
                           "baziShowLiuShi",
                           "baziShowShenSha",
                           "baziShowTmsZhu",
                           "coinCode",
                           "divinationTool",
                           "qimenDingJuMethod",
                           "qimenShowAnGan",
                           "qimenTrueSolarCity",
                           "qimenTrueSolarEnabled",
                           "qimenTrueSolarLongitude",
                           "profileBirthdayMutationCount",
                           "profileBirthdayMutationDate",
                           "ziweiDayDivide",
                           "version"};
const Keys kAlmanacState = {"favorites", "recentQueries", "version"};
const Keys kDailyHexagram = {"accountAnalysis", "accountInterpretation",
                             "accountLocale",   "accountName",
                             "dateKey",         "lines",
                             "startTime",       "version"};
const Keys kSession = {"expiresAtUnixSeconds", "refreshDeferred", "refreshed", "signedIn"};

Keys keys_of(const AnswerJson& value) {
  Keys out;
  if (!value.is_object()) return out;
  for (const auto& item : value.items()) out.push_back(item.key());
  return out;
}

struct AnswersInOrder : ::testing::Test {
  auth::testing::AuthStandin server;
  auth::testing::AuthCommands app{server.settings()};
  local::testing::TempAppDataDir dir;
  // Each answer by the label the table below names it with.
  std::map<std::string, AnswerJson> answers;

  AnswersInOrder() {
    local::register_commands(app.bodies);
    calendar::register_commands(app.bodies);
    shell::register_commands(app.bodies);
    app.services.app_data = &dir;
  }

  void keep(const std::string& label, const std::string& command, json payload = json::object()) {
    auto answer = app.call(command, std::move(payload));
    ASSERT_TRUE(answer.ok()) << command << ": " << answer.error();
    answers[label] = *answer;
  }
};

TEST_F(AnswersInOrder, EveryRecordKeepsTheKeyOrderOfItsDefinition) {
  // Shell and server access.
  keep("runtime_info", "runtime_info");
  keep("check_api_health", "check_api_health");
  keep(
      "save_png_export", "save_png_export",
      {{"input",
        {{"pngBase64",
          "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=="},
         {"suggestedName", "chart.png"}}}});

  // Local state.
  keep("get_desktop_preferences", "get_desktop_preferences");
  keep("set_desktop_ziwei_day_divide", "set_desktop_ziwei_day_divide", {{"ziweiDayDivide", "current"}});
  keep("set_desktop_qimen_preferences", "set_desktop_qimen_preferences",
       {{"dingJuMethod", "zhirun"},
        {"showAnGan", true},
        {"trueSolarEnabled", true},
        {"trueSolarCity", "北京"},
        {"trueSolarLongitude", 116.4}});
  keep("toggle_almanac_favorite", "toggle_almanac_favorite",
       {{"activityKey", "嫁娶"}, {"dateKey", "2025-05-01"}, {"type", 0}});
  keep("record_almanac_query", "record_almanac_query", {{"activityKey", "出行"}, {"type", 1}});
  keep("get_desktop_almanac_state", "get_desktop_almanac_state");
  keep("save_daily_hexagram_state", "save_daily_hexagram_state",
       {{"input",
         {{"version", 1},
          {"startTime", "2025-05-01T08:30:00.000Z"},
          {"lines", {"yang", "yin", "yang", "yin", "yang", "yin"}},
          {"dateKey", "2025-05-01"},
          {"accountName", "乾"}}}});
  keep("get_daily_hexagram_state", "get_daily_hexagram_state");

  // Sign-in: a QR login begun and polled, then a code sign-in.
  keep("begin_qr_login", "begin_qr_login", {{"locale", "en"}});
  keep("poll_qr_login", "poll_qr_login");
  keep("cancel_qr_login", "cancel_qr_login");
  keep("desktop_auth_capabilities", "desktop_auth_capabilities");
  keep("send_login_code", "send_login_code", {{"destination", "order@example.com"}, {"method", "email"}});
  keep("login_with_code", "login_with_code",
       {{"code", server.code_for("order@example.com")},
        {"destination", "order@example.com"},
        {"method", "email"}});
  keep("ensure_session", "ensure_session");

  // The account.
  keep("get_account_profile", "get_account_profile");
  keep("load_account_avatar", "load_account_avatar");
  keep("update_account_avatar", "update_account_avatar");  // the dialog is cancelled
  keep("send_account_binding_code", "send_account_binding_code",
       {{"destination", "bound@example.com"}, {"method", "email"}});
  keep("update_account_binding", "update_account_binding",
       {{"input",
         {{"code", server.code_for("bound@example.com")},
          {"destination", "bound@example.com"},
          {"method", "email"}}}});
  keep("close_account", "close_account", {{"confirmation", "CONFIRM"}});
  keep("cancel_account_closure", "cancel_account_closure");

  // Calendar notes.
  keep("save_calendar_note", "save_calendar_note",
       {{"input",
         {{"uuid", nullptr},
          {"title", "五一"},
          {"tags", {"旅行"}},
          {"score", 80},
          {"fortune", "吉"},
          {"eventDate", "2025-05-01T04:00:00.000Z"},
          {"content", "宜出行"}}}});
  keep("list_calendar_notes", "list_calendar_notes",
       {{"startAt", "2025-04-30T16:00:00.000Z"}, {"endAt", "2025-05-01T15:59:59.999Z"}});

  struct Row {
    const char* label;
    const char* pointer;  // where the record sits in the answer
    Keys keys;
  };
  const std::vector<Row> table = {
      {"runtime_info", "", {"apiOrigin", "distributionChannel", "name", "platform", "version"}},
      {"check_api_health", "", {"latencyMs", "reachable", "statusCode"}},
      {"save_png_export", "", {"bytesWritten", "cancelled", "fileName"}},
      {"get_desktop_preferences", "", kPreferences},
      {"set_desktop_ziwei_day_divide", "", kPreferences},
      {"set_desktop_qimen_preferences", "", kPreferences},
      {"toggle_almanac_favorite", "", {"favorited", "state"}},
      {"toggle_almanac_favorite", "/state", kAlmanacState},
      {"toggle_almanac_favorite", "/state/favorites/0", {"activityKey", "dateKey", "timestamp", "type"}},
      {"record_almanac_query", "", kAlmanacState},
      {"record_almanac_query", "/recentQueries/0", {"activityKey", "timestamp", "type"}},
      {"get_desktop_almanac_state", "", kAlmanacState},
      {"get_desktop_almanac_state", "/favorites/0", {"activityKey", "dateKey", "timestamp", "type"}},
      {"save_daily_hexagram_state", "", kDailyHexagram},
      {"get_daily_hexagram_state", "", kDailyHexagram},
      {"begin_qr_login", "", {"expiresAt", "pollIntervalMs", "qrPayload", "sessionId"}},
      {"poll_qr_login", "", {"displayName", "expiresAt", "signedIn", "status"}},
      {"desktop_auth_capabilities", "", {"desktopQrLogin"}},
      {"send_login_code", "", {"cooldownSeconds"}},
      {"login_with_code", "", {"displayName", "signedIn"}},
      {"ensure_session", "", kSession},
      {"get_account_profile", "", kProfile},
      {"load_account_avatar", "", {"dataUrl"}},
      {"update_account_avatar", "", {"cancelled", "dataUrl"}},
      {"send_account_binding_code", "", {"cooldownSeconds"}},
      {"update_account_binding", "", kProfile},
      {"close_account", "", kProfile},
      {"cancel_account_closure", "", kProfile},
      {"save_calendar_note", "", {"uuid"}},
      {"list_calendar_notes",
       "/0",
       {"content", "createdAt", "eventDate", "fortune", "score", "tags", "title", "updatedAt", "uuid"}},
  };
  for (const auto& row : table) {
    ASSERT_TRUE(answers.count(row.label)) << row.label;
    const AnswerJson& answer = answers.at(row.label);
    const auto pointer = AnswerJson::json_pointer(row.pointer);
    ASSERT_TRUE(answer.contains(pointer))
        << row.label << " has nothing at " << row.pointer << ": " << answer.dump();
    EXPECT_EQ(keys_of(answer.at(pointer)), row.keys) << row.label << row.pointer;
  }
  // The text the page receives has the same order.
  EXPECT_EQ(dump_json(answers.at("get_desktop_preferences")).rfind("{\"baziInspectorCollapsed\":false,", 0),
            0u);
  const std::string prefs = dump_json(answers.at("get_desktop_preferences"));
  EXPECT_LT(prefs.find("\"ziweiDayDivide\""), prefs.find("\"version\""));
}

}  // namespace
}  // namespace kestrane
