#include "shell/router.hpp"
#include "core/text.hpp"

#include <gtest/gtest.h>

#include <coroutine>
#include <memory>

#include <algorithm>
#include <cctype>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "../core/repeat_text.hpp"
#include "api/auth_state.hpp"
#include "feedback/upload_state.hpp"
#include "local/local_state.hpp"

namespace kestrane {
namespace {

// Runs tasks when asked, so tests can see that a task answers after the
// router has returned.
class QueueDispatcher : public Dispatcher {
 public:
  void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  void post_main(std::function<void()> fn) override { fn(); }
  void drain() {
    while (!tasks.empty()) {
      auto t = std::move(tasks.front());
      tasks.pop_front();
      t();
    }
  }
  std::deque<std::function<void()>> tasks;
};

struct Fixture : ::testing::Test {
  api::AuthState auth;
  local::DesktopLocalState local;
  feedback::FeedbackUploadState uploads;
  QueueDispatcher dispatcher;
  BodyRegistry bodies;
  std::vector<CommandAnswer> answers;

  Fixture() {
    // An echo body for every command of the table, so the routing rules can be
    // tested independently of which bodies are built.
    for (const auto& entry : command_table()) {
      bodies.add(entry.name, [&entry](CommandContext&, const CommandArgs& args) -> CommandAnswer {
        AnswerJson out = AnswerJson::object();
        for (const auto& a : entry.args) out[std::string(a.key)] = args.as_json(a.key);
        return out;
      });
    }
  }

  CommandRouter router() {
    return CommandRouter(bodies, AppStates{auth, local, uploads}, nullptr, dispatcher);
  }

  CommandAnswer call(const std::string& name, json payload, bool bytes = false) {
    answers.clear();
    auto r = router();
    r.dispatch(CommandMessage{name, Payload{bytes, std::move(payload)},
                              [this](const CommandAnswer& a) { answers.push_back(a); }, nullptr});
    dispatcher.drain();
    EXPECT_EQ(answers.size(), 1u) << "every message is answered exactly once";
    return answers.empty() ? CommandAnswer(err("no answer")) : answers.front();
  }
};

TEST(CommandTable, HasEveryCommandOnceWithItsMode) {
  const auto& table = command_table();
  EXPECT_EQ(table.size(), 156u);
  std::set<std::string_view> names;
  int local = 0;
  for (const auto& entry : table) {
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    EXPECT_GE(entry.name.size(), 8u);
    EXPECT_LE(entry.name.size(), 40u);
    if (entry.mode == RunMode::local) ++local;
  }
  EXPECT_EQ(local, 21);
  EXPECT_EQ(find_command("save_png_export")->mode, RunMode::task);
  EXPECT_EQ(find_command("sign_in_with_apple")->mode, RunMode::task);
  EXPECT_EQ(find_command("get_academy_video_source")->mode, RunMode::local);
}

TEST(CommandTable, EveryRegisteredBodyIsATableCommand) {
  BodyRegistry registry;
  register_all_bodies(registry);
  ASSERT_GT(registry.size(), 0u);
  std::size_t found = 0;
  for (const auto& entry : command_table())
    if (registry.find(entry.name)) ++found;
  EXPECT_EQ(found, registry.size()) << "a body is registered under a name the table does not know";
  // The subsystems that are built answer their own commands.
  for (const char* name :
       {"runtime_info", "get_desktop_preferences", "save_calendar_note", "get_account_profile",
        "save_png_export", "sign_out", "save_daily_hexagram_state"}) {
    EXPECT_NE(registry.find(name), nullptr) << name;
  }
}

// ---------------------------------------------------------------------------
// The table's argument kinds, written out from the protocol's reading rules
// rather than taken from the table: by key, with the few commands that read a
// key differently named.

const char* kind_name(ArgKind kind) {
  switch (kind) {
    case ArgKind::string:
      return "string";
    case ArgKind::opt_string:
      return "opt_string";
    case ArgKind::int64:
      return "int64";
    case ArgKind::opt_int64:
      return "opt_int64";
    case ArgKind::uint64:
      return "uint64";
    case ArgKind::opt_uint32:
      return "opt_uint32";
    case ArgKind::uint16:
      return "uint16";
    case ArgKind::uint8:
      return "uint8";
    case ArgKind::opt_uint8:
      return "opt_uint8";
    case ArgKind::opt_int8:
      return "opt_int8";
    case ArgKind::boolean:
      return "boolean";
    case ArgKind::opt_number:
      return "opt_number";
    case ArgKind::int64_list:
      return "int64_list";
    case ArgKind::orientation:
      return "orientation";
    case ArgKind::record:
      return "record";
  }
  return "?";
}

std::string expected_kind(std::string_view command, std::string_view key) {
  // Keys one command reads unlike the rest.
  static const std::map<std::pair<std::string_view, std::string_view>, std::string> exceptions = {
      {{"delete_bazi_record", "id"}, "string"},
      {{"list_feedback_messages", "limit"}, "opt_uint8"},
      {{"search_region_cities", "query"}, "string"},  // the search text, not a query record
  };
  if (auto it = exceptions.find({command, key}); it != exceptions.end()) return it->second;
  static const std::map<std::string_view, std::string> by_key = {
      {"locale", "opt_string"},
      {"category", "opt_string"},
      {"searchQuery", "opt_string"},
      {"recordId", "int64"},
      {"reportId", "int64"},
      {"baziId", "int64"},
      {"bookId", "int64"},
      {"chapterId", "int64"},
      {"courseId", "int64"},
      {"lessonId", "int64"},
      {"articleId", "int64"},
      {"feedbackId", "int64"},
      {"sessionId", "int64"},
      {"id", "int64"},
      {"lastId", "opt_int64"},
      {"messageId", "opt_int64"},
      {"limit", "opt_uint32"},
      {"page", "opt_uint32"},
      {"lastChapterNumber", "opt_uint32"},
      {"status", "opt_int8"},
      {"number", "uint8"},
      {"index", "uint8"},
      {"type", "uint8"},
      {"handle", "uint64"},
      {"width", "uint16"},
      {"ids", "int64_list"},
      {"orientation", "orientation"},
      {"input", "record"},
      {"query", "record"},
      {"trueSolarLongitude", "opt_number"},
      {"collapsed", "boolean"},
      {"preview", "boolean"},
      {"isMangPai", "boolean"},
      {"lateZiSect", "boolean"},
      {"reverseZhuOrder", "boolean"},
      {"showLiuShi", "boolean"},
      {"showShenSha", "boolean"},
      {"showTmsZhu", "boolean"},
      {"showAnGan", "boolean"},
      {"trueSolarEnabled", "boolean"},
  };
  if (auto it = by_key.find(key); it != by_key.end()) return it->second;
  return "string";  // every other key is a required text
}

TEST(CommandTable, EveryArgumentHasTheKindItsKeyIsReadAs) {
  for (const auto& entry : command_table()) {
    for (const auto& arg : entry.args) {
      EXPECT_EQ(kind_name(arg.kind), expected_kind(entry.name, arg.key))
          << entry.name << " `" << arg.key << "`";
      if (arg.kind == ArgKind::record) {
        // Record types are named after their subject and end in Input, save
        // the daily hexagram state that is stored as it is sent.
        ASSERT_NE(arg.record, nullptr) << entry.name;
        const std::string type(arg.record->name);
        EXPECT_TRUE(type == "DesktopDailyHexagramState" ||
                    (type.size() > 5 && type.compare(type.size() - 5, 5, "Input") == 0))
            << entry.name << ": " << type;
      }
    }
  }
  // A few whole argument lists, in the order the commands declare them.
  const std::map<std::string_view, std::vector<std::pair<std::string_view, std::string>>> whole = {
      {"load_feedback_image",
       {{"feedbackId", "int64"}, {"messageId", "opt_int64"}, {"index", "uint8"}, {"locale", "opt_string"}}},
      {"list_bazi_records",
       {{"category", "opt_string"},
        {"limit", "opt_uint32"},
        {"locale", "opt_string"},
        {"page", "opt_uint32"},
        {"searchQuery", "opt_string"}}},
      {"set_desktop_bazi_inspector_preferences", {{"collapsed", "boolean"}, {"width", "uint16"}}},
      {"toggle_almanac_favorite", {{"activityKey", "string"}, {"dateKey", "string"}, {"type", "uint8"}}},
      {"discard_feedback_upload", {{"handle", "uint64"}}},
      {"runtime_info", {}},
      {"save_calendar_note", {{"input", "record"}, {"locale", "opt_string"}}},
  };
  for (const auto& [name, args] : whole) {
    const CommandSpec* entry = find_command(name);
    ASSERT_NE(entry, nullptr) << name;
    std::vector<std::pair<std::string_view, std::string>> got;
    for (const auto& a : entry->args) got.emplace_back(a.key, kind_name(a.kind));
    EXPECT_EQ(got, args) << name;
  }
}

// A value of a declared TypeScript type, built from the declaration alone
// (never from what the generator wrote): texts empty, numbers 0, booleans
// false, lists empty, `T | null` null, a record declared as fields built field
// by field, anything else (unknown, maps, tuples) the emptiest JSON of it.
json sample_of(const nlohmann::ordered_json& types, const std::string& ts) {
  if (ts.ends_with(" | null")) return nullptr;
  if (ts == "string") return "";
  if (ts == "number") return 0;
  if (ts == "boolean") return false;
  if (ts.ends_with("[]")) return json::array();
  if (ts.starts_with("Record<")) return json::object();
  auto named = types.find(ts);
  if (named == types.end() || !named->is_object()) return nullptr;
  json out = json::object();
  for (const auto& [key, field] : named->items()) {
    const std::string name = key.ends_with('?') ? key.substr(0, key.size() - 1) : key;
    out[name] =
        sample_of(types, field.is_string() ? field.get<std::string>() : field.at("ts").get<std::string>());
  }
  return out;
}

// Each record argument is read and written by the generated record code;
// here it is held against the declaration in tools/commands/commands.mjs,
// read by this test itself: a value of the declared fields reads (as an
// object and as an array in declared order), writes back its keys in the
// declared order (an optional key with no value left out), and leaving out a
// field that must be there is refused naming it.
TEST(CommandTable, RecordArgumentsReadAndWriteTheirDeclaredFields) {
  std::ifstream in(KESTRANE_COMMAND_MANIFEST);
  ASSERT_TRUE(in) << "the build copies the declared table to " << KESTRANE_COMMAND_MANIFEST;
  const auto declared = nlohmann::ordered_json::parse(in);  // keeps the declared order of keys
  const auto& types = declared.at("types");
  std::set<std::string> seen;
  for (const CommandSpec& entry : command_table()) {
    for (const auto& arg : entry.args) {
      if (arg.kind != ArgKind::record) continue;
      ASSERT_NE(arg.record, nullptr) << entry.name;
      const std::string name(arg.record->name);
      const auto type = types.find(name);
      ASSERT_NE(type, types.end()) << entry.name << ": " << name;
      if (!type->is_object() || !seen.insert(name).second) continue;
      const json value = sample_of(types, name);
      auto read = arg.record->read(value);
      ASSERT_TRUE(read.ok()) << name << ": " << read.error() << " reading " << value.dump();
      std::vector<std::string> expected, written;
      json values = json::array();
      for (const auto& [key, field] : type->items()) {
        const bool optional_key = key.ends_with('?');
        const std::string key_name = optional_key ? key.substr(0, key.size() - 1) : key;
        if (!(optional_key && value.at(key_name).is_null())) expected.push_back(key_name);
        values.push_back(value.at(key_name));
        const std::string ts =
            field.is_string() ? field.get<std::string>() : field.at("ts").get<std::string>();
        if (optional_key || ts.ends_with(" | null") || ts == "unknown") continue;
        json without = value;
        without.erase(key_name);
        const std::string named = field.is_object() && field.contains("mainKey")
                                      ? field.at("mainKey").get<std::string>()
                                      : key_name;
        auto refused = arg.record->read(without);
        ASSERT_FALSE(refused.ok()) << name << " without " << key_name;
        EXPECT_EQ(refused.error(), "missing field `" + named + "`") << name;
      }
      const auto answer = arg.record->write(*read);
      for (const auto& item : answer.items()) written.push_back(item.key());
      EXPECT_EQ(written, expected) << name;
      auto from_array = arg.record->read(values);
      EXPECT_TRUE(from_array.ok()) << name << ": " << (from_array.ok() ? "" : from_array.error());
    }
  }
  EXPECT_FALSE(seen.empty());
}

TEST_F(Fixture, ANameMatchesOnlyWhole) {
  int ran = 0;
  bodies.add("runtime_info", [&ran](CommandContext&, const CommandArgs&) -> CommandAnswer {
    ++ran;
    return AnswerJson("ran");
  });
  for (const std::string& name : {std::string("runtime_info\0garbage", 20), std::string("runtime_info\0", 13),
                                  std::string("\0runtime_info", 13), std::string("runtime_inf\0o", 13)}) {
    auto a = call(name, json::object());
    ASSERT_FALSE(a.ok()) << a->dump();
    std::string shown = name;
    for (std::size_t at; (at = shown.find('\0')) != std::string::npos;) shown.replace(at, 1, "\xEF\xBF\xBD");
    EXPECT_EQ(a.error(), "Command " + shown + " not found");
  }
  EXPECT_EQ(ran, 0);
  ASSERT_TRUE(call("runtime_info", json::object()).ok());
  EXPECT_EQ(ran, 1);
}

TEST_F(Fixture, AnUnknownNameIsRepeatedCutToSixtyFourCodePoints) {
  const std::string huge(10 * 1024 * 1024, 'x');
  auto a = call(huge, json::object());
  ASSERT_FALSE(a.ok());
  EXPECT_EQ(a.error(), "Command " + std::string(64, 'x') + "\xE2\x80\xA6 not found");
}

struct ExcerptCase {
  const char* name;
  std::string text;
  std::string expected;
};

using kestrane::testing::repeat;

TEST(ErrorExcerpt, CutsAtSixtyFourCodePointsWithoutSplittingOne) {
  const std::string ell = "\xE2\x80\xA6";
  const std::string liu = "\xE5\x85\xAD";       // 六, three bytes
  const std::string face = "\xF0\x9F\x98\x80";  // U+1F600, four bytes
  const std::string replacement = "\xEF\xBF\xBD";
  const std::vector<ExcerptCase> cases = {
      {"empty", "", ""},
      {"short", "get_qimen_record", "get_qimen_record"},
      {"exactly 64", std::string(64, 'a'), std::string(64, 'a')},
      {"65", std::string(65, 'a'), std::string(64, 'a') + ell},
      {"three-byte code points", repeat(liu, 70), repeat(liu, 64) + ell},
      {"64 three-byte code points", repeat(liu, 64), repeat(liu, 64)},
      {"four-byte code points", repeat(face, 65), repeat(face, 64) + ell},
      {"mixed, cut after a multi-byte one", std::string(63, 'a') + liu + "b",
       std::string(63, 'a') + liu + ell},
      {"NUL", std::string("a\0b", 3), "a" + replacement + "b"},
      {"stray continuation bytes count one each", std::string(70, '\x80'), std::string(64, '\x80') + ell},
      {"a sequence cut short", std::string(63, 'a') + "\xE5\x85", std::string(63, 'a') + "\xE5" + ell},
  };
  for (const auto& c : cases) EXPECT_EQ(error_excerpt(c.text), c.expected) << c.name;
  EXPECT_EQ(error_excerpt("abcdef", 3), "abc" + ell);
}

TEST_F(Fixture, UnknownNamesAreRepeatedExactly) {
  for (std::string name :
       {"nope", "Get_qimen_record", " get_qimen_record", "get_qimen_record ", "get_qimen_recor"}) {
    auto a = call(name, json::object());
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.error(), "Command " + name + " not found");
  }
}

TEST_F(Fixture, TableCommandWithoutBodyAnswersNotFound) {
  BodyRegistry empty;
  CommandRouter r(empty, AppStates{auth, local, uploads}, nullptr, dispatcher);
  std::vector<CommandAnswer> got;
  r.dispatch(CommandMessage{"runtime_info", {}, [&](const CommandAnswer& a) { got.push_back(a); }, nullptr});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].error(), "Command runtime_info not found");
}

struct RefusalCase {
  const char* name;
  const char* command;
  const char* payload;
  const char* expected;  // exact text, or prefix when it ends with '*'
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusalTest : public Fixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, AnswersTheRefusalText) {
  const auto& c = GetParam();
  auto a = call(c.command, json::parse(c.payload));
  ASSERT_FALSE(a.ok()) << c.payload;
  std::string expected = c.expected;
  if (!expected.empty() && expected.back() == '*') {
    expected.pop_back();
    EXPECT_EQ(a.error().substr(0, expected.size()), expected) << a.error();
  } else {
    EXPECT_EQ(a.error(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(
        RefusalCase{"missing_key", "get_qimen_record", R"({"locale":"en"})",
                    "invalid args `recordId` for command `get_qimen_record`: command get_qimen_record "
                    "missing required "
                    "key recordId"},
        RefusalCase{"string_for_int", "get_qimen_record", R"({"recordId":"12"})",
                    "invalid args `recordId` for command `get_qimen_record`: invalid type: string \"12\"*"},
        RefusalCase{"float_for_int", "get_qimen_record", R"({"recordId":12.0})",
                    "invalid args `recordId` for command `get_qimen_record`: invalid type: floating point*"},
        RefusalCase{"int_overflow", "get_qimen_record", R"({"recordId":9223372036854775808})",
                    "invalid args `recordId` for command `get_qimen_record`: invalid value: integer "
                    "`9223372036854775808`*"},
        RefusalCase{"null_required", "get_qimen_record", R"({"recordId":null})",
                    "invalid args `recordId` for command `get_qimen_record`: invalid type: null*"},
        RefusalCase{"array_payload", "get_qimen_record", R"([12])",
                    "invalid args `recordId` for command `get_qimen_record`: command get_qimen_record "
                    "missing required "
                    "key recordId"},
        RefusalCase{"first_in_table_order", "load_feedback_image",
                    R"({"index":"x","messageId":"y","feedbackId":"z"})",
                    "invalid args `feedbackId` for command `load_feedback_image`*"},
        RefusalCase{"second_in_table_order", "load_feedback_image",
                    R"({"index":"x","messageId":"y","feedbackId":1})",
                    "invalid args `messageId` for command `load_feedback_image`*"},
        RefusalCase{
            "width_too_big", "set_desktop_bazi_inspector_preferences", R"({"collapsed":true,"width":65536})",
            "invalid args `width` for command `set_desktop_bazi_inspector_preferences`: invalid value*"},
        RefusalCase{
            "width_negative", "set_desktop_bazi_inspector_preferences", R"({"collapsed":true,"width":-1})",
            "invalid args `width` for command `set_desktop_bazi_inspector_preferences`: invalid value*"},
        RefusalCase{"orientation_variant", "print_webview", R"({"orientation":"sideways"})",
                    "invalid args `orientation` for command `print_webview`: unknown variant \"sideways\"*"},
        RefusalCase{
            "bool_kind", "set_desktop_bazi_inspector_preferences", R"({"collapsed":1,"width":3})",
            "invalid args `collapsed` for command `set_desktop_bazi_inspector_preferences`: invalid type*"},
        RefusalCase{"list_element", "delete_dream_records", R"({"ids":[1,"2"]})",
                    "invalid args `ids` for command `delete_dream_records`: invalid type*"},
        RefusalCase{"u8_range", "get_hexagram_content", R"({"number":256})",
                    "invalid args `number` for command `get_hexagram_content`: invalid value*"},
        RefusalCase{"i8_range", "list_liuyao_records", R"({"status":-129})",
                    "invalid args `status` for command `list_liuyao_records`: invalid value*"},
        RefusalCase{"record_kind", "save_png_export", R"({"input":"x"})",
                    "invalid args `input` for command `save_png_export`: invalid type*"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(Fixture, BytesPayloadRefusesEveryKey) {
  auto a = call("get_qimen_record", json(), true);
  EXPECT_EQ(
      a.error(),
      "invalid args `recordId` for command `get_qimen_record`: command get_qimen_record expected a value for "
      "key recordId but the IPC call used a bytes payload");
}

TEST_F(Fixture, OptionalsAndExtraMembers) {
  auto a = call("get_qimen_record", json::parse(R"({"recordId":12,"unrelated":[1,2]})"));
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ((*a)["recordId"], 12);
  EXPECT_TRUE((*a)["locale"].is_null());

  a = call(
      "set_desktop_qimen_preferences",
      json::parse(R"({"dingJuMethod":"chaibu","showAnGan":false,"trueSolarEnabled":true,"trueSolarCity":"",
                         "trueSolarLongitude":120.5})"));
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_DOUBLE_EQ((*a)["trueSolarLongitude"].get<double>(), 120.5);
  a = call(
      "set_desktop_qimen_preferences",
      json::parse(R"({"dingJuMethod":"chaibu","showAnGan":false,"trueSolarEnabled":true,"trueSolarCity":"",
                         "trueSolarLongitude":120})"));
  ASSERT_TRUE(a.ok()) << a.error();
  a = call("list_liuyao_records", json::parse(R"({"status":null})"));
  ASSERT_TRUE(a.ok()) << a.error();
}

TEST_F(Fixture, RecordsAcceptArraysInFieldOrder) {
  auto a = call("save_png_export", json::parse(R"({"input":["AAAA","chart.png"]})"));
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ((*a)["input"]["pngBase64"], "AAAA");
  EXPECT_EQ((*a)["input"]["suggestedName"], "chart.png");
  a = call("save_png_export", json::parse(R"({"input":{"pngBase64":"AAAA"}})"));
  ASSERT_FALSE(a.ok());
  EXPECT_EQ(a.error(), "invalid args `input` for command `save_png_export`: missing field `suggestedName`");
}

// Every record argument of the table, in both forms. The array form holds
// exactly one value per field, optional fields included (as null); a shorter
// or longer array is refused with the record's name and field count.
TEST_F(Fixture, ArrayRecordsHoldExactlyOneValuePerField) {
  std::set<std::string_view> seen;
  for (const auto& entry : command_table()) {
    for (const auto& arg : entry.args) {
      if (arg.kind != ArgKind::record || !seen.insert(arg.record->name).second) continue;
      const std::string record(arg.record->name);
      SCOPED_TRACE(record);
      // Valid values for every field: the record with its fields empty.
      const json sample = json(arg.record->sample());
      json as_array = json::array();
      for (auto key : arg.record->keys) {
        auto it = sample.find(std::string(key));
        as_array.push_back(it == sample.end() ? json(nullptr) : *it);
      }
      // The command's other arguments, required ones given a value of their kind.
      const auto payload_with = [&](json value) {
        json payload = json::object();
        for (const auto& other : entry.args) {
          if (other.key == arg.key) continue;
          if (other.kind == ArgKind::record)
            payload[std::string(other.key)] = json(other.record->sample());
          else if (other.kind == ArgKind::string)
            payload[std::string(other.key)] = "x";
          else if (other.kind == ArgKind::int64 || other.kind == ArgKind::uint64)
            payload[std::string(other.key)] = 1;
        }
        payload[std::string(arg.key)] = std::move(value);
        return payload;
      };
      const std::size_t n = arg.record->keys.size();
      const std::string prefix =
          "invalid args `" + std::string(arg.key) + "` for command `" + std::string(entry.name) + "`: ";
      const auto shortened = [&](std::size_t size) {
        json a = as_array;
        a.erase(a.begin() + static_cast<std::ptrdiff_t>(size), a.end());
        return a;
      };
      auto a = call(std::string(entry.name), payload_with(shortened(n - 1)));
      ASSERT_FALSE(a.ok()) << n - 1 << " elements";
      EXPECT_EQ(a.error(), prefix + "invalid length " + std::to_string(n - 1) + ", expected struct " +
                               record + " with " + std::to_string(n) + " elements");
      json longer = as_array;
      longer.push_back(json(nullptr));
      a = call(std::string(entry.name), payload_with(longer));
      ASSERT_FALSE(a.ok()) << n + 1 << " elements";
      EXPECT_EQ(a.error(),
                prefix + "invalid length " + std::to_string(n + 1) + ", expected fewer elements in array");
      a = call(std::string(entry.name), payload_with(json::array()));
      ASSERT_FALSE(a.ok());
      EXPECT_EQ(a.error(), prefix + "invalid length 0, expected struct " + record + " with " +
                               std::to_string(n) + " elements");
      // Each value lands on its field: the array reads as the object does.
      a = call(std::string(entry.name), payload_with(as_array));
      ASSERT_TRUE(a.ok()) << a.error();
      EXPECT_EQ(json((*a)[std::string(arg.key)]), sample);
      a = call(std::string(entry.name), payload_with(sample));
      ASSERT_TRUE(a.ok()) << a.error();
      EXPECT_EQ(json((*a)[std::string(arg.key)]), sample);
    }
  }
  EXPECT_GE(seen.size(), 18u);
}

TEST_F(Fixture, ACalendarNoteArrayOfSixIsRefusedSevenAccepted) {
  auto a = call("save_calendar_note",
                json::parse(R"({"input":["text","2025-05-01T00:00:00.000Z","吉",3,["a"],"title"]})"));
  ASSERT_FALSE(a.ok());
  EXPECT_EQ(a.error(),
            "invalid args `input` for command `save_calendar_note`: invalid length 6, expected struct "
            "CalendarNoteMutationInput with 7 elements");
  a = call("save_calendar_note",
           json::parse(R"({"input":["text","2025-05-01T00:00:00.000Z","吉",3,["a"],"title",null]})"));
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ((*a)["input"]["title"], "title");
  EXPECT_FALSE((*a)["input"].contains("uuid")) << "an absent optional key is left out";
}

TEST_F(Fixture, TaskAnswersAfterTheRouterReturned) {
  auto r = router();
  std::vector<CommandAnswer> got;
  EXPECT_TRUE(r.invoke_handler(CommandMessage{"get_qimen_record", Payload{false, json::object()},
                                              [&](const CommandAnswer& a) { got.push_back(a); }, nullptr}));
  EXPECT_TRUE(got.empty());
  dispatcher.drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].ok());
}

TEST_F(Fixture, EscapedExceptionBecomesAnErrorString) {
  bodies.add("runtime_info", [](CommandContext&, const CommandArgs&) -> CommandAnswer {
    throw std::runtime_error("secret detail");
  });
  auto a = call("runtime_info", json::object());
  ASSERT_FALSE(a.ok());
  EXPECT_EQ(a.error(), "INTERNAL_ERROR");
}

TEST(Guarded, PoisonsWhenAHolderThrows) {
  Guarded<int> g(1);
  EXPECT_THROW(g.with([](int& v) {
    v = 2;
    throw std::runtime_error("fail");
  }),
               std::runtime_error);
  EXPECT_TRUE(g.poisoned());
  EXPECT_FALSE(g.with([](int& v) { v = 3; }).has_value());
}

// A wait the test ends by hand, standing in for a request on the network.
struct NetworkGate {
  std::coroutine_handle<> waiting;
  std::shared_ptr<const Resumer> resumer;
  void open() { resume_through(resumer, std::exchange(waiting, {})); }

  // What the body awaits; it may be copied, the gate stays where it is.
  struct Wait {
    NetworkGate* gate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
      gate->waiting = h;
      gate->resumer = current_resumer();
    }
    void await_resume() const noexcept {}
  };
  Wait wait() { return Wait{this}; }
};

TEST_F(Fixture, AnAsyncBodyAnswersOnceWhenItsWaitEndsAndContinuesOnThePool) {
  auto gate = std::make_shared<NetworkGate>();
  bodies.add_async("check_api_health", [gate](CommandContext, CommandArgs) -> Async<CommandAnswer> {
    co_await gate->wait();
    co_return AnswerJson("done");
  });
  auto r = router();
  r.dispatch(CommandMessage{"check_api_health", Payload{},
                            [this](const CommandAnswer& a) { answers.push_back(a); }, nullptr});
  EXPECT_TRUE(answers.empty());
  dispatcher.drain();
  // The body waits without a task: nothing queued, nothing answered.
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(dispatcher.tasks.empty());
  ASSERT_TRUE(gate->waiting);
  gate->open();
  // The rest of the body is a task on the pool again.
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(dispatcher.tasks.size(), 1u);
  dispatcher.drain();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(*answers[0], "done");
}

TEST_F(Fixture, AnExceptionInAnAsyncBodyIsAnInternalError) {
  auto gate = std::make_shared<NetworkGate>();
  bodies.add_async("check_api_health", [gate](CommandContext, CommandArgs) -> Async<CommandAnswer> {
    co_await gate->wait();
    throw std::runtime_error("secret detail");
  });
  auto r = router();
  r.dispatch(CommandMessage{"check_api_health", Payload{},
                            [this](const CommandAnswer& a) { answers.push_back(a); }, nullptr});
  dispatcher.drain();
  gate->open();
  dispatcher.drain();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].error(), "INTERNAL_ERROR");
}

TEST_F(Fixture, PayloadTextIsReadAtOnceForLocalCommandsAndOnThePoolForTasks) {
  struct Case {
    const char* command;
    const char* text;
    bool answered_before_the_pool;
    const char* expected;  // error text, or nothing for an answer
  };
  const Case cases[] = {
      {"runtime_info", "{\"a\":1,\"a\":2}", true, "invalid args for command `runtime_info`: "},
      {"runtime_info", "{}", true, nullptr},
      {"check_api_health", "{\"a\":1,\"a\":2}", false, "invalid args for command `check_api_health`: "},
      {"check_api_health", "{}", false, nullptr},
      {"no_such_command_here", "[1,", true, "invalid args for command `no_such_command_here`: "},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Long arguments of a local command are read on the pool, so a message
  // that takes long to read never holds the commands queued behind it.
  const std::string long_text = "{\"pad\":\"" + std::string(kPayloadReadOnMainBytes, 'x') + "\"}";
  all.push_back({"runtime_info", long_text.c_str(), false, nullptr});
  const std::string long_bad = "{\"pad\":\"" + std::string(kPayloadReadOnMainBytes, 'x') + "\"";
  all.push_back({"runtime_info", long_bad.c_str(), false, "invalid args for command `runtime_info`: "});
  // What one message may carry, and one byte more: refused unread.
  std::string at_limit = "{\"pad\":\"" + std::string(kMaxPayloadBytes - 10, 'x') + "\"}";
  ASSERT_EQ(at_limit.size(), kMaxPayloadBytes);
  all.push_back({"check_api_health", at_limit.c_str(), false, nullptr});
  const std::string over = "{\"pad\":\"" + std::string(kMaxPayloadBytes - 9, 'x') + "\"}";
  all.push_back({"check_api_health", over.c_str(), false,
                 "invalid args for command `check_api_health`: 17825793 bytes, more than one message carries "
                 "(17825792)"});
  all.push_back(
      {"runtime_info", over.c_str(), false, "invalid args for command `runtime_info`: 17825793 bytes"});
  for (const auto& c : all) {
    answers.clear();
    auto r = router();
    r.dispatch(CommandMessage{c.command, Payload{false, json(), std::string(c.text)},
                              [this](const CommandAnswer& a) { answers.push_back(a); }, nullptr});
    EXPECT_EQ(answers.size(), c.answered_before_the_pool ? 1u : 0u)
        << c.command << " " << std::string_view(c.text).substr(0, 40);
    dispatcher.drain();
    ASSERT_EQ(answers.size(), 1u) << c.command;
    if (c.expected) {
      ASSERT_FALSE(answers[0].ok()) << c.command;
      EXPECT_EQ(answers[0].error().rfind(c.expected, 0), 0u) << answers[0].error();
    } else {
      EXPECT_TRUE(answers[0].ok()) << c.command << " " << std::string_view(c.text).substr(0, 40);
    }
  }
}
}  // namespace
}  // namespace kestrane
