#include "shell/router.hpp"

#include <gtest/gtest.h>

#include <deque>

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
        json out = json::object();
        for (const auto& a : entry.args) out[std::string(a.key)] = args.get(a.key) ? *args.get(a.key) : json(nullptr);
        return out;
      });
    }
  }

  CommandRouter router() { return CommandRouter(bodies, AppStates{auth, local, uploads}, nullptr, dispatcher); }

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
  for (const auto& entry : command_table()) {
    if (registry.find(entry.name)) SUCCEED();
  }
  std::size_t found = 0;
  for (const auto& entry : command_table())
    if (registry.find(entry.name)) ++found;
  EXPECT_EQ(found, registry.size()) << "a body is registered under a name the table does not know";
}

TEST_F(Fixture, UnknownNamesAreRepeatedExactly) {
  for (std::string name : {"nope", "Get_qimen_record", " get_qimen_record", "get_qimen_record ", "get_qimen_recor"}) {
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

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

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
                    "invalid args `recordId` for command `get_qimen_record`: command get_qimen_record missing required "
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
                    "invalid args `recordId` for command `get_qimen_record`: command get_qimen_record missing required "
                    "key recordId"},
        RefusalCase{"first_in_table_order", "load_feedback_image", R"({"index":"x","messageId":"y","feedbackId":"z"})",
                    "invalid args `feedbackId` for command `load_feedback_image`*"},
        RefusalCase{"second_in_table_order", "load_feedback_image", R"({"index":"x","messageId":"y","feedbackId":1})",
                    "invalid args `messageId` for command `load_feedback_image`*"},
        RefusalCase{"width_too_big", "set_desktop_bazi_inspector_preferences", R"({"collapsed":true,"width":65536})",
                    "invalid args `width` for command `set_desktop_bazi_inspector_preferences`: invalid value*"},
        RefusalCase{"width_negative", "set_desktop_bazi_inspector_preferences", R"({"collapsed":true,"width":-1})",
                    "invalid args `width` for command `set_desktop_bazi_inspector_preferences`: invalid value*"},
        RefusalCase{"orientation_variant", "print_webview", R"({"orientation":"sideways"})",
                    "invalid args `orientation` for command `print_webview`: unknown variant \"sideways\"*"},
        RefusalCase{"bool_kind", "set_desktop_bazi_inspector_preferences", R"({"collapsed":1,"width":3})",
                    "invalid args `collapsed` for command `set_desktop_bazi_inspector_preferences`: invalid type*"},
        RefusalCase{"list_element", "delete_dream_records", R"({"ids":[1,"2"]})",
                    "invalid args `ids` for command `delete_dream_records`: invalid type*"},
        RefusalCase{"u8_range", "get_hexagram_content", R"({"number":256})",
                    "invalid args `number` for command `get_hexagram_content`: invalid value*"},
        RefusalCase{"i8_range", "list_liuyao_records", R"({"status":-129})",
                    "invalid args `status` for command `list_liuyao_records`: invalid value*"},
        RefusalCase{"record_kind", "save_png_export", R"({"input":"x"})",
                    "invalid args `input` for command `save_png_export`: invalid type*"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fixture, BytesPayloadRefusesEveryKey) {
  auto a = call("get_qimen_record", json(), true);
  EXPECT_EQ(a.error(),
            "invalid args `recordId` for command `get_qimen_record`: command get_qimen_record expected a value for "
            "key recordId but the IPC call used a bytes payload");
}

TEST_F(Fixture, OptionalsAndExtraMembers) {
  auto a = call("get_qimen_record", json::parse(R"({"recordId":12,"unrelated":[1,2]})"));
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ((*a)["recordId"], 12);
  EXPECT_TRUE((*a)["locale"].is_null());

  a = call("set_desktop_qimen_preferences",
           json::parse(R"({"dingJuMethod":"chaibu","showAnGan":false,"trueSolarEnabled":true,"trueSolarCity":"",
                         "trueSolarLongitude":120.5})"));
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_DOUBLE_EQ((*a)["trueSolarLongitude"].get<double>(), 120.5);
  a = call("set_desktop_qimen_preferences",
           json::parse(R"({"dingJuMethod":"chaibu","showAnGan":false,"trueSolarEnabled":true,"trueSolarCity":"",
                         "trueSolarLongitude":120})"));
  ASSERT_TRUE(a.ok()) << a.error();
  a = call("list_liuyao_records", json::parse(R"({"status":null})"));
  ASSERT_TRUE(a.ok()) << a.error();
}

TEST_F(Fixture, RecordsAcceptArraysInFieldOrder) {
  register_record_fields("SavePngExportInput", {"pngBase64", "suggestedName"});
  auto a = call("save_png_export", json::parse(R"({"input":["AAAA","chart.png"]})"));
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ((*a)["input"]["pngBase64"], "AAAA");
  EXPECT_EQ((*a)["input"]["suggestedName"], "chart.png");
  a = call("save_png_export", json::parse(R"({"input":{"pngBase64":"AAAA"}})"));
  ASSERT_FALSE(a.ok());
  EXPECT_EQ(a.error(), "invalid args `input` for command `save_png_export`: missing field `suggestedName`");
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

}  // namespace
}  // namespace kestrane
