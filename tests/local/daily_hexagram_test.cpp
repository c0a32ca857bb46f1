#include "local/daily_hexagram.hpp"

#include <gtest/gtest.h>

#include "../core/repeat_text.hpp"
#include "local_fixture.hpp"

namespace kestrane::local {
namespace {

using testing::LocalCommands;

json valid_input() {
  return {{"dateKey", "2025-05-01"},
          {"lines", {"yang", "yin", "yang", "yang", "yin", "yin"}},
          {"startTime", "2025-05-01T08:30:00.000Z"},
          {"version", 1}};
}

using kestrane::testing::repeat;

struct InputCase {
  const char* name;
  json changes;
  json expected;  // a string: the error code; an object: keys of the answer to compare
};

class DailyHexagramInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(DailyHexagramInput, IsValidatedAndNormalised) {
  const auto& c = GetParam();
  LocalCommands app;
  json input = valid_input();
  input.update(c.changes);
  auto a = app.call("save_daily_hexagram_state", {{"input", input}});
  if (c.expected.is_string()) {
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.error(), c.expected.get<std::string>());
    EXPECT_FALSE(app.dir.exists("daily-hexagram.json"));
    return;
  }
  ASSERT_TRUE(a.ok()) << a.error();
  for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(a->at(key), AnswerJson(value)) << key;
  EXPECT_EQ(app.ok("get_daily_hexagram_state"), json(*a)) << "what was saved is read back";
}

const std::string kInvalid = "INVALID_DAILY_HEXAGRAM_STATE";

INSTANTIATE_TEST_SUITE_P(
    Table, DailyHexagramInput,
    ::testing::Values(
        InputCase{"five_lines", {{"lines", {"yang", "yin", "yang", "yang", "yin"}}}, kInvalid},
        InputCase{"capital_yang", {{"lines", {"Yang", "yin", "yang", "yang", "yin", "yin"}}}, kInvalid},
        InputCase{"no_milliseconds", {{"startTime", "2025-05-01T08:30:00Z"}}, kInvalid},
        InputCase{"offset", {{"startTime", "2025-05-01T08:30:00.000+08:00"}}, kInvalid},
        InputCase{"no_such_day", {{"startTime", "2025-02-29T10:00:00.000Z"}}, kInvalid},
        InputCase{"bad_date_key", {{"dateKey", "2025-5-1"}}, kInvalid},
        InputCase{"blank_before_date_key", {{"dateKey", " 2025-05-01"}}, {{"dateKey", "2025-05-01"}}},
        InputCase{
            "name_200_chinese", {{"accountName", repeat("乾", 200)}}, {{"accountName", repeat("乾", 200)}}},
        InputCase{"name_201", {{"accountName", repeat("a", 201)}}, kInvalid},
        InputCase{"blank_analysis", {{"accountAnalysis", " \u3000\n "}}, {{"accountAnalysis", nullptr}}},
        InputCase{"crlf_analysis", {{"accountAnalysis", "a\r\nb\rc"}}, {{"accountAnalysis", "a\nb\nc"}}},
        InputCase{"tab_analysis", {{"accountAnalysis", "a\tb"}}, {{"accountAnalysis", "a\tb"}}},
        InputCase{"form_feed_analysis", {{"accountAnalysis", "a\fb"}}, kInvalid},
        InputCase{"c1_interpretation", {{"accountInterpretation", "a\u0085b"}}, kInvalid},
        InputCase{"underscore_locale", {{"accountLocale", "zh_CN"}}, {{"accountLocale", nullptr}}},
        InputCase{"padded_locale", {{"accountLocale", " en "}}, {{"accountLocale", "en"}}},
        InputCase{"version_0", {{"version", 0}}, {{"version", 1}}},
        InputCase{"version_9", {{"version", 9}}, {{"version", 1}}},
        InputCase{"account_keys_absent",
                  json::object(),
                  {{"accountAnalysis", nullptr},
                   {"accountInterpretation", nullptr},
                   {"accountLocale", nullptr},
                   {"accountName", nullptr}}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(DailyHexagram, TheArgumentReaderRefusesMalformedRecords) {
  LocalCommands app;
  const std::string prefix = "invalid args `input` for command `save_daily_hexagram_state`: ";
  json no_lines = valid_input();
  no_lines.erase("lines");
  EXPECT_EQ(app.error("save_daily_hexagram_state", {{"input", no_lines}}), prefix + "missing field `lines`");
  for (json version : {json(256), json(-1)}) {
    json input = valid_input();
    input["version"] = version;
    EXPECT_EQ(app.error("save_daily_hexagram_state", {{"input", input}}).rfind(prefix + "invalid value", 0),
              0u);
  }
  json wrong = valid_input();
  wrong["lines"] = "yang";
  EXPECT_EQ(app.error("save_daily_hexagram_state", {{"input", wrong}}),
            prefix + "invalid type: string \"yang\", expected a sequence");
  json name = valid_input();
  name["accountName"] = 5;
  EXPECT_EQ(app.error("save_daily_hexagram_state", {{"input", name}}),
            prefix + "invalid type: integer `5`, expected a string");
  EXPECT_FALSE(app.dir.exists("daily-hexagram.json"));
}

TEST(DailyHexagram, AcceptsTheArrayForm) {
  LocalCommands app;
  const json input = json::array({nullptr,
                                  nullptr,
                                  "ko",
                                  "乾为天",
                                  "2025-05-01",
                                  {"yang", "yang", "yang", "yang", "yang", "yang"},
                                  "2025-05-01T08:30:00.000Z",
                                  3});
  const json saved = app.ok("save_daily_hexagram_state", {{"input", input}});
  EXPECT_EQ(saved.at("accountName"), "乾为天");
  EXPECT_EQ(saved.at("version"), 1);
}

TEST(DailyHexagram, ARecordOverTheCapOnceWrittenKeepsTheOldFile) {
  LocalCommands app;
  const json first = app.ok("save_daily_hexagram_state", {{"input", valid_input()}});
  const std::string before = app.dir.read("daily-hexagram.json");
  json big = valid_input();
  big["accountInterpretation"] = repeat("卦", 300000);  // within the character cap, about 900,000 bytes
  EXPECT_EQ(app.error("save_daily_hexagram_state", {{"input", big}}), "DAILY_HEXAGRAM_STATE_WRITE_FAILED");
  EXPECT_EQ(app.dir.read("daily-hexagram.json"), before);
  EXPECT_EQ(app.ok("get_daily_hexagram_state"), first);
}

TEST(DailyHexagram, AStoredRecordThatFailsTheRulesReadsAsNull) {
  LocalCommands app;
  json stored = valid_input();
  stored["lines"] = {"yang", "yin", "yang", "yang", "yin"};
  app.dir.write("daily-hexagram.json", stored.dump());
  EXPECT_TRUE(app.ok("get_daily_hexagram_state").is_null());
  stored = valid_input();
  stored["accountName"] = repeat("a", 201);
  app.dir.write("daily-hexagram.json", stored.dump());
  EXPECT_TRUE(app.ok("get_daily_hexagram_state").is_null());
}

TEST(DailyHexagram, TheFileIsCompactInFieldOrder) {
  LocalCommands app;
  json input = valid_input();
  input["accountName"] = "乾";
  app.ok("save_daily_hexagram_state", {{"input", input}});
  EXPECT_EQ(app.dir.read("daily-hexagram.json"),
            R"({"accountAnalysis":null,"accountInterpretation":null,"accountLocale":null,"accountName":"乾",)"
            R"("dateKey":"2025-05-01","lines":["yang","yin","yang","yang","yin","yin"],)"
            R"("startTime":"2025-05-01T08:30:00.000Z","version":1})");
}

TEST(DailyHexagram, APoisonedLockStopsOnlyThisFile) {
  LocalCommands app;
  EXPECT_THROW(app.local.daily_hexagram_lock.with([]() -> int { throw std::runtime_error("fault"); }),
               std::runtime_error);
  EXPECT_EQ(app.error("get_daily_hexagram_state"), "DAILY_HEXAGRAM_STATE_UNAVAILABLE");
  EXPECT_EQ(app.error("save_daily_hexagram_state", {{"input", valid_input()}}),
            "DAILY_HEXAGRAM_STATE_UNAVAILABLE");
  json bad = valid_input();
  bad["lines"] = json::array();
  EXPECT_EQ(app.error("save_daily_hexagram_state", {{"input", bad}}), kInvalid) << "validation comes first";
  app.ok("get_desktop_almanac_state");
}

TEST(DailyHexagram, ADirectoryInPlaceOfTheFileIsTheWriteCodeOnSaving) {
  LocalCommands app;
  std::filesystem::create_directories(app.dir.file("daily-hexagram.json"));
  EXPECT_EQ(app.error("save_daily_hexagram_state", {{"input", valid_input()}}),
            "DAILY_HEXAGRAM_STATE_WRITE_FAILED");
  app.services.app_data = nullptr;
  EXPECT_EQ(app.error("save_daily_hexagram_state", {{"input", valid_input()}}),
            "DAILY_HEXAGRAM_STATE_PATH_UNAVAILABLE");
}

}  // namespace
}  // namespace kestrane::local
