// Notifications: items, times, the cursor and the merge as tables; then the
// list of four collections, the counts and the read marks through the router
// against the stand-in, including a category that fails and a session that
// changes while the collections are being read.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>

#include <thread>

#include "../api/memory_secret_store.hpp"
#include "../api/standin_fixture.hpp"
#include "../local/local_fixture.hpp"
#include "../local/standin_user.hpp"
#include "api/session.hpp"
#include "lingji/readings.hpp"
#include "notifications/notification_commands.hpp"
#include "notifications/notifications.hpp"

namespace kestrane::notifications {
namespace {

std::string item_of(std::string_view kind, const json& raw) {
  auto item = parse_notification_item(kind, raw);
  return item ? json(to_answer(*item)).dump() : "invalid";
}

TEST(NotificationItems, Fields) {
  EXPECT_EQ(
      item_of("like", {{"id", "007"}, {"createdAt", "2024-03-05 08:09:10"}, {"commentContent", " a\r\nb "}}),
      R"({"actionKind":"none","actionRefId":null,"actionRefType":null,"category":"like","content":"a\nb",)"
      R"("createdAt":"2024-03-05T08:09:10.000Z","eventKey":"","id":"7","isRead":false,"readAt":null,)"
      R"("title":"","uuid":"like:7"})");
  struct Case {
    const char* kind;
    json raw;
    const char* key;
    json expected;  // "invalid" for an item that fails
  };
  const json t = "2024-03-05T08:09:10.123Z";
  const std::vector<Case> cases = {
      {"like", {{"id", 12}, {"createdAt", t}}, "id", "12"},
      {"like", {{"id", 12.5}, {"createdAt", t}}, "", "invalid"},
      {"like", {{"id", 0}, {"createdAt", t}}, "", "invalid"},
      {"like", {{"id", 9007199254740992LL}, {"createdAt", t}}, "", "invalid"},
      {"like", {{"id", 9007199254740991LL}, {"createdAt", t}}, "uuid", "like:9007199254740991"},
      {"like", {{"id", ""}, {"createdAt", t}}, "", "invalid"},
      {"like", {{"id", "12345678901234567"}, {"createdAt", t}}, "", "invalid"},
      {"comment", {{"id", 1}, {"createdAt", t}}, "title", ""},
      {"system", {{"id", 1}, {"createdAt", t}}, "", "invalid"},
      {"system", {{"id", 1}, {"createdAt", t}, {"title", std::string(201, 'a')}}, "", "invalid"},
      {"feedback",
       {{"id", 4}, {"createdAt", t}, {"adminReply", nullptr}, {"feedbackTitle", "T"}},
       "content",
       ""},
      {"feedback", {{"id", 4}, {"createdAt", t}, {"feedbackTitle", "T"}}, "content", "T"},
      {"feedback", {{"id", 4}, {"createdAt", t}}, "actionRefId", 4},
      {"system",
       {{"id", 1}, {"createdAt", t}, {"title", "x"}, {"refType", " Bazi_Dayun "}, {"refId", "42"}},
       "actionRefType",
       "dayun_analysis"},
      {"system",
       {{"id", 1}, {"createdAt", t}, {"title", "x"}, {"refType", "bazi"}, {"refId", 42}},
       "actionKind",
       "none"},
      {"system",
       {{"id", 1}, {"createdAt", t}, {"title", "x"}, {"refType", "palm"}, {"refId", 0}},
       "actionKind",
       "none"},
      {"like", {{"id", 1}, {"createdAt", t}, {"refType", "palm"}, {"refId", 3}}, "actionKind", "none"},
      {"system",
       {{"id", 1}, {"createdAt", t}, {"title", "x"}, {"content", std::string(20'001, 'a')}},
       "content",
       ""},
      {"system",
       {{"id", 1}, {"createdAt", t}, {"title", "x"}, {"content", std::string("a\0b", 3)}},
       "content",
       ""},
      {"like", {{"id", 1}, {"createdAt", t}, {"readAt", "2024-03-05"}}, "readAt", nullptr},
      {"like", {{"id", 1}, {"createdAt", t}, {"isRead", "1"}}, "isRead", true},
      {"like", {{"id", 1}, {"createdAt", "2024-03-05T08:09:10Z"}}, "", "invalid"},
      {"reply", {{"id", 1}, {"createdAt", t}}, "", "invalid"},
  };
  for (const auto& c : cases) {
    auto item = parse_notification_item(c.kind, c.raw);
    if (c.expected == "invalid") {
      EXPECT_FALSE(item) << c.raw.dump();
    } else {
      ASSERT_TRUE(item) << c.raw.dump();
      EXPECT_EQ(json(to_answer(*item))[c.key], c.expected) << c.raw.dump();
    }
  }
}

TEST(NotificationItems, TimesAndUuids) {
  const std::vector<std::pair<std::string, std::string>> times = {
      {"2024-03-05T08:09:10.123Z", "2024-03-05T08:09:10.123Z"},
      {"2024-03-05 08:09:10", "2024-03-05T08:09:10.000Z"},
      {"2024-03-05 08:09:10.5", "2024-03-05T08:09:10.500Z"},
      {"2024-03-05 08:09:10.123456", "2024-03-05T08:09:10.123Z"},
      {"2024-03-05 08:09:10.1234567", ""},
      {"2024-03-05T08:09:10Z", ""},
      {"2024-02-30 10:00:00", ""},
      {"2024-03-05 08:09:1\xef\xbc\x90", ""},
  };
  for (const auto& [in, out] : times) EXPECT_EQ(normalize_notification_time(in).value_or(""), out) << in;

  const std::vector<std::pair<std::string, std::string>> uuids = {
      {"comment:42", "replies/42"},
      {"feedback:9007199254740991", "feedbacks/9007199254740991"},
      {"like:007", "likes/7"},
      {"feedback:9007199254740992", ""},
      {"like:0", ""},
      {"like:", ""},
      {"like:+5", ""},
      {"like: 5", ""},
      {"Like:5", ""},
      {"likes:5", ""},
      {"like:5:6", ""},
      {"like:12345678901234567", ""},
  };
  for (const auto& [in, out] : uuids) {
    auto target = parse_notification_uuid(in);
    EXPECT_EQ(target ? target->path_word + "/" + std::to_string(target->id) : "", out) << in;
  }
  const std::vector<std::pair<std::optional<std::string>, std::string>> categories = {
      {std::nullopt, "system,like,comment,feedback"}, {" all ", "system,like,comment,feedback"},
      {"", "system,like,comment,feedback"},           {" like ", "like"},
      {"Like", "INVALID_NOTIFICATION_CATEGORY"},      {"likes", "INVALID_NOTIFICATION_CATEGORY"},
      {"reply", "INVALID_NOTIFICATION_CATEGORY"},
  };
  for (const auto& [in, out] : categories) {
    auto chosen = parse_notification_category(in);
    std::string joined;
    if (chosen)
      for (const auto& c : *chosen) joined += (joined.empty() ? "" : ",") + c;
    EXPECT_EQ(chosen ? joined : chosen.error(), out);
  }
}

TEST(NotificationCursor, EncodeDecodeAndLimits) {
  const std::vector<std::string> all = {"system", "like", "comment", "feedback"};
  auto fresh = decode_notification_cursor(std::nullopt, all, true, false);
  ASSERT_TRUE(fresh);
  const std::string text = encode_notification_cursor(*fresh);
  EXPECT_EQ(text,
            R"({"category":null,"unread_only":false,"positions":{"comment":{"last_id":null,"done":false},)"
            R"("feedback":{"last_id":null,"done":false},"like":{"last_id":null,"done":false},)"
            R"("system":{"last_id":null,"done":false}}})");
  auto again = decode_notification_cursor(text, all, true, false);
  ASSERT_TRUE(again);
  EXPECT_EQ(encode_notification_cursor(*again), text);
  // Positions in any order, members of a position in any order, absent last_id.
  const std::string reordered =
      R"( {"positions":{"system":{"done":true},"like":{"done":false,"last_id":9},"comment":{"last_id":null,"done":false},)"
      R"("feedback":{"last_id":3,"done":false}},"unread_only":false} )";
  auto read = decode_notification_cursor(reordered, all, true, false);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->positions.at("like").last_id, 9u);
  EXPECT_TRUE(read->positions.at("system").done);

  std::string padded = text;
  padded.insert(1, 1024 - text.size() + 1, ' ');
  ASSERT_EQ(padded.size(), 1025u);
  std::string at_limit = text;
  at_limit.insert(1, 1024 - text.size(), ' ');
  EXPECT_TRUE(decode_notification_cursor(at_limit, all, true, false));
  auto with = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const std::vector<std::string> refused = {
      padded,
      "",
      "[]",
      text + "x",
      text + std::string("\0x", 2),
      text + std::string(1, '\0'),
      "\xEF\xBB\xBF" + text,
      with(R"("unread_only":false,)", ""),
      with(R"("category":null)", R"("category":null,"extra":1)"),
      with(R"("category":null)", R"("category":null,"category":null)"),
      with(R"("comment":{"last_id":null,"done":false})", R"("comment":{"last_id":0,"done":false})"),
      with(R"("comment":{"last_id":null,"done":false})",
           R"("comment":{"last_id":9007199254740992,"done":false})"),
      with(R"("comment":{"last_id":null,"done":false})", R"("comment":{"last_id":-1,"done":false})"),
      with(R"("comment":{"last_id":null,"done":false})", R"("comment":{"last_id":1.5,"done":false})"),
      with(R"("comment":{"last_id":null,"done":false})", R"("comment":{"last_id":null})"),
      with(R"("comment":{"last_id":null,"done":false})", R"("comment":{"last_id":null,"done":false,"x":1})"),
      with(R"("comment":{"last_id":null,"done":false},)", ""),
      with(R"("comment")", R"("reply")"),
  };
  for (const auto& r : refused)
    EXPECT_EQ(decode_notification_cursor(r, all, true, false).error(), "INVALID_NOTIFICATION_CURSOR") << r;
  // Bound to the request that made it.
  EXPECT_FALSE(decode_notification_cursor(text, {"like"}, false, false));
  EXPECT_FALSE(decode_notification_cursor(text, all, true, true));
  auto like = decode_notification_cursor(std::nullopt, {"like"}, false, true);
  ASSERT_TRUE(like);
  EXPECT_EQ(encode_notification_cursor(*like),
            R"({"category":"like","unread_only":true,"positions":{"like":{"last_id":null,"done":false}}})");
}

NotificationItemData item(const std::string& category, std::uint64_t id, const std::string& at,
                          bool read = false) {
  NotificationItemData i;
  i.category = category;
  i.id = std::to_string(id);
  i.uuid = category + ":" + i.id;
  i.created_at = "2024-03-05T" + at + ":00.000Z";
  i.is_read = read;
  return i;
}

TEST(NotificationMerge, OrderPositionsAndDone) {
  const std::vector<std::string> all = {"system", "like", "comment", "feedback"};
  auto cursor = *decode_notification_cursor(std::nullopt, all, true, false);
  // The pages in the cursor's key order: comment, feedback, like, system.
  std::vector<NotificationPage> pages = {
      {"comment", {item("comment", 50, "10:03")}, false},
      {"feedback", {}, false},
      {"like", {item("like", 9, "10:05"), item("like", 8, "10:01")}, true},
      {"system", {item("system", 50, "10:03"), item("system", 2, "09:00")}, false},
  };
  auto merged = merge_notification_pages(cursor, pages, 3);
  ASSERT_TRUE(merged);
  std::vector<std::string> order;
  for (const auto& i : merged->items) order.push_back(i.uuid);
  // Same time and id: the later category in byte order first.
  EXPECT_EQ(order, (std::vector<std::string>{"like:9", "system:50", "comment:50"}));
  EXPECT_TRUE(merged->has_more);
  auto next = decode_notification_cursor(merged->cursor, all, true, false);
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->positions.at("comment").done);
  EXPECT_TRUE(next->positions.at("feedback").done);
  EXPECT_EQ(next->positions.at("like").last_id, 9u);
  EXPECT_FALSE(next->positions.at("like").done);
  EXPECT_EQ(next->positions.at("system").last_id, 50u);
  EXPECT_FALSE(next->positions.at("system").done);

  // Equal times: the larger id first, whatever the page.
  pages = {{"comment", {item("comment", 7, "10:00")}, false}, {"like", {item("like", 8, "10:00")}, false}};
  cursor = *decode_notification_cursor(std::nullopt, {"system", "like", "comment", "feedback"}, true, false);
  cursor.positions["feedback"].done = true;
  cursor.positions["system"].done = true;
  merged = merge_notification_pages(cursor, pages, 5);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->items.at(0).uuid, "like:8");
  EXPECT_FALSE(merged->has_more);
  EXPECT_FALSE(merged->cursor);

  // Unread only: read items are taken and passed over, and count as taken.
  auto unread = *decode_notification_cursor(std::nullopt, {"like"}, false, true);
  merged = merge_notification_pages(
      unread,
      {{"like",
        {item("like", 5, "10:05", true), item("like", 4, "10:04"), item("like", 3, "10:03", true)},
        true}},
      2);
  ASSERT_TRUE(merged);
  ASSERT_EQ(merged->items.size(), 1u);
  EXPECT_EQ(merged->items[0].uuid, "like:4");
  EXPECT_EQ(decode_notification_cursor(merged->cursor, {"like"}, false, true)->positions.at("like").last_id,
            4u);
}

TEST(NotificationMerge, PageChecks) {
  const json t = "2024-03-05T08:09:10.123Z";
  auto page = [&](json items, json has_more) {
    return json{{"items", items}, {"pagination", {{"hasMore", has_more}}}};
  };
  const json two = json::array({{{"id", 9}, {"createdAt", t}}, {{"id", 8}, {"createdAt", t}}});
  EXPECT_TRUE(parse_notification_list("like", page(two, true), 2, std::nullopt));
  EXPECT_TRUE(parse_notification_list("like", page(json::array(), false), 2, std::nullopt));
  const std::vector<std::pair<json, std::optional<std::uint64_t>>> refused = {
      {page(two, true), std::nullopt},  // over the limit of 1 below
      {page(json::array(), true), std::nullopt},
      {page(two, 1), std::nullopt},
      {page(two, "false"), std::nullopt},
      {page(json::array({{{"id", 9}, {"createdAt", t}}, {{"id", 9}, {"createdAt", t}}}), false),
       std::nullopt},
      {page(two, false), 9},
      {page(json::array({{{"id", 9}}}), false), std::nullopt},
      {json{{"items", two}}, std::nullopt},
  };
  for (std::size_t i = 0; i < refused.size(); ++i) {
    auto parsed = parse_notification_list("like", refused[i].first, i == 0 ? 1 : 2, refused[i].second);
    EXPECT_EQ(parsed ? "ok" : parsed.error(), "NOTIFICATIONS_INVALID_RESPONSE") << i;
  }
}

TEST(NotificationCounts, Parse) {
  auto counts = parse_unread_counts({{"system", 2}, {"like", "3"}, {"reply", 1}, {"feedback", 0}});
  ASSERT_TRUE(counts);
  EXPECT_EQ(json(to_answer(*counts)).dump(),
            R"({"byCategory":{"comment":1,"feedback":0,"like":3,"system":2},"total":6})");
  auto big = parse_unread_counts({{"system", 1'000'000'000},
                                  {"like", 1'000'000'000},
                                  {"comment", 1'000'000'000},
                                  {"feedback", 1'000'000'000}});
  ASSERT_TRUE(big);
  EXPECT_EQ(big->total, 4'000'000'000u);
  const json base = {{"system", 0}, {"like", 0}, {"comment", 0}, {"feedback", 0}};
  for (const json& bad : std::vector<json>{{{"comment", nullptr}, {"reply", 1}},
                                           {{"system", 1'000'000'001}},
                                           {{"system", -1}},
                                           {{"system", 2.5}},
                                           {{"system", 3.0}},
                                           {{"system", true}}}) {
    json data = base;
    data.update(bad);
    if (bad.contains("reply")) data.erase("comment"), data["comment"] = nullptr, data["reply"] = 1;
    EXPECT_EQ(parse_unread_counts(data).error(), "NOTIFICATION_COUNTS_INVALID_RESPONSE") << data.dump();
  }
  json missing = base;
  missing.erase("feedback");
  EXPECT_FALSE(parse_unread_counts(missing));
  EXPECT_FALSE(parse_unread_counts(json::array()));
}

struct NotificationsOnStandin : local::testing::SignedInOnStandin<NotificationsOnStandin> {
  std::int64_t user = 0;
  NotificationsOnStandin() : SignedInOnStandin("notification-test-token-user-", 5200) {
    register_commands(app.bodies);
    user = std::stoll(token.substr(token.rfind('-') + 1));
  }
  std::int64_t add(const std::string& category, std::int64_t created_ms, json more = json::object()) {
    more["userId"] = user;
    more["category"] = category;
    more["createdAt"] = created_ms;
    if (category == "system" && !more.contains("title")) more["title"] = "通知";
    return server->control("POST", "/__standin/notifications", more)["id"];
  }
  json list(const json& query) { return app.ok("list_notifications", {{"query", query}}); }
};

constexpr std::int64_t kBase = 1'700'000'000'000;

TEST_F(NotificationsOnStandin, FourCategoriesMergedAcrossPages) {
  // Added oldest first, as the service numbers them; two items in different
  // categories share one second, the rest are apart.
  add("feedback", kBase + 1000, {{"adminReply", "已处理"}});
  add("system", kBase + 2000, {{"isRead", true}});
  add("like", kBase + 3000, {{"commentContent", "赞"}});
  add("comment", kBase + 3000, {{"replyContent", "回复"}});
  add("like", kBase + 4000);
  add("system", kBase + 5000, {{"refType", "bazi_analysis"}, {"refId", 77}});

  std::vector<std::string> seen;
  std::optional<std::string> cursor;
  int calls = 0;
  do {
    json query = {{"limit", 2}};
    if (cursor) query["cursor"] = *cursor;
    const json page = list(query);
    EXPECT_EQ(page["limit"], 2);
    for (const auto& i : page["items"])
      seen.push_back(i["category"].get<std::string>() + "@" +
                     i["createdAt"].get<std::string>().substr(17, 2));
    cursor = page["cursor"].is_null() ? std::nullopt : std::optional<std::string>(page["cursor"]);
    EXPECT_EQ(page["hasMore"], cursor.has_value());
    ++calls;
  } while (cursor && calls < 10);
  // Equal seconds: the larger id first (the comment came after the like).
  EXPECT_EQ(seen, (std::vector<std::string>{"system@25", "like@24", "comment@23", "like@23", "system@22",
                                            "feedback@21"}));
  // The first call asked every collection with `limit` only.
  for (const char* word : {"system", "likes", "replies", "feedbacks"}) {
    const json asked = server->requests_to(std::string("/v1/notifications/") + word);
    ASSERT_FALSE(asked.empty()) << word;
    EXPECT_EQ(asked[0]["target"], std::string("/v1/notifications/") + word + "?limit=2");
  }
  // Unread only and one category.
  const json unread = list({{"category", "system"}, {"unreadOnly", true}});
  ASSERT_EQ(unread["items"].size(), 1u);
  EXPECT_EQ(unread["items"][0]["actionKind"], "report");
  EXPECT_EQ(unread["items"][0]["actionRefType"], "bazi_analysis");
  EXPECT_EQ(unread["items"][0]["createdAt"].get<std::string>().size(), 24u);
  EXPECT_EQ(app.error("list_notifications",
                      {{"query",
                        {{"category", "like"},
                         {"cursor", *list({{"limit", 1}})["cursor"].get_ptr<const std::string*>()}}}}),
            "INVALID_NOTIFICATION_CURSOR");
  EXPECT_EQ(app.error("list_notifications", {{"query", {{"category", "likes"}}}}),
            "INVALID_NOTIFICATION_CATEGORY");
  EXPECT_EQ(app.error("list_notifications", {{"query", {{"limit", 256}}}}).rfind("invalid args `query`", 0),
            0u);
}

TEST_F(NotificationsOnStandin, OneCategoryFailingEndsTheCommand) {
  add("system", kBase);
  struct Case {
    json fault;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {{{"status", 500}, {"times", 2}}, "通知列表暂不可用（500）"},
      {{{"body", R"({"error":1,"data":null})"}}, "NOTIFICATIONS_LOAD_FAILED"},
      {{{"body", R"({"error":0,"data":null})"}}, "NOTIFICATIONS_INVALID_RESPONSE"},
      {{{"body", R"({"error":0,"data":{"items":[],"pagination":{"hasMore":true}}})"}},
       "NOTIFICATIONS_INVALID_RESPONSE"},
      {{{"malformed", true}}, "NOTIFICATIONS_INVALID_RESPONSE"},
      {{{"drop", "before_head"}, {"times", 2}}, "NOTIFICATIONS_NETWORK_ERROR"},
  };
  for (const auto& c : cases) {
    json fault = c.fault;
    fault["path"] = "/v1/notifications/likes";
    server->fault(fault);
    EXPECT_EQ(app.error("list_notifications", {{"query", json::object()}}), c.expected) << c.fault.dump();
    server->control("DELETE", "/__standin/faults");
  }
  // A 500 once is repeated after a second and then stands. (This call also
  // outlasts the fetches the failures above abandoned.)
  server->fault({{"path", "/v1/notifications/likes"}, {"status", 500}});
  EXPECT_EQ(list(json::object())["items"].size(), 1u);
  // A done category is not asked again; all done asks nothing.
  const std::string done =
      R"({"category":null,"unread_only":false,"positions":{"comment":{"last_id":null,"done":true},)"
      R"("feedback":{"last_id":null,"done":true},"like":{"last_id":null,"done":true},"system":{"last_id":null,"done":true}}})";
  server->control("DELETE", "/__standin/requests");
  EXPECT_EQ(list({{"cursor", done}}).dump(), R"({"cursor":null,"hasMore":false,"items":[],"limit":20})");
  EXPECT_TRUE(server->requests().empty());
}

// The first failure answers at once: a category the stand-in holds does not
// keep the command waiting. (Before, the command waited for every category,
// the held one included, so the answer came only after the hold ended.)
TEST_F(NotificationsOnStandin, TheFirstFailureAnswersWithoutWaitingForTheOthers) {
  add("system", kBase);
  server->control("POST", "/__standin/feedback/hold", {{"path", "/v1/notifications/replies"}});
  server->fault({{"path", "/v1/notifications/likes"}, {"malformed", true}});
  std::atomic<bool> answered{false};
  std::atomic<bool> released_unanswered{false};
  std::thread release([&] {
    server->await_requests("/v1/notifications/replies");
    // Far longer than an answer that does not wait takes; the hold ends here
    // in any case so that an old build fails instead of hanging.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answered.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    released_unanswered = !answered.load();
    server->control("POST", "/__standin/feedback/release", {{"path", "/v1/notifications/replies"}});
  });
  EXPECT_EQ(app.error("list_notifications", {{"query", json::object()}}), "NOTIFICATIONS_INVALID_RESPONSE");
  answered = true;
  release.join();
  EXPECT_FALSE(released_unanswered) << "the failure waited for the held category";
  // The abandoned fetch ends on its own once its answer comes; the command
  // works on as before.
  server->control("DELETE", "/__standin/faults");
  EXPECT_EQ(list(json::object())["items"].size(), 1u);
}

// The system collection's answer is held at the stand-in until the test has
// changed the session: every category answers, and the answer is dropped.
TEST_F(NotificationsOnStandin, SessionChangingDuringTheFetches) {
  add("like", kBase);
  server->control("POST", "/__standin/feedback/hold", {{"path", "/v1/notifications/system"}});
  std::thread change([&] {
    server->await_requests("/v1/notifications/system");
    server->await_requests("/v1/notifications/likes");
    app.auth.session_generation.fetch_add(1);
    server->control("POST", "/__standin/feedback/release", {{"path", "/v1/notifications/system"}});
  });
  EXPECT_EQ(app.error("list_notifications", {{"query", json::object()}}), "AUTH_SESSION_CHANGED");
  change.join();
  EXPECT_EQ(list(json::object())["items"].size(), 1u);
}

// The categories are asked at once: while the first collection's answer is
// held at the stand-in (up to half a minute), the other three are asked.
TEST_F(NotificationsOnStandin, CategoriesAreAskedAtOnce) {
  add("system", kBase);
  server->control("POST", "/__standin/feedback/hold", {{"path", "/v1/notifications/replies"}});
  std::atomic<bool> others_asked{false};
  std::thread watch([&] {
    server->await_requests("/v1/notifications/replies");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      if (!server->requests_to("/v1/notifications/feedbacks").empty() &&
          !server->requests_to("/v1/notifications/likes").empty() &&
          !server->requests_to("/v1/notifications/system").empty()) {
        others_asked = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    server->control("POST", "/__standin/feedback/release", {{"path", "/v1/notifications/replies"}});
  });
  const json page = list(json::object());
  watch.join();
  EXPECT_TRUE(others_asked) << "the other collections waited for the held one";
  EXPECT_EQ(page["items"].size(), 1u);
}

TEST_F(NotificationsOnStandin, FeedbackItemsAreTheirTickets) {
  // Two staff replies on ticket 88 and one on ticket 90: two items, keyed by the tickets.
  add("feedback", kBase, {{"refId", 88}, {"content", "first"}, {"feedbackTitle", "T88"}});
  add("feedback", kBase + 1000, {{"refId", 90}, {"content", "other"}, {"feedbackTitle", "T90"}});
  add("feedback", kBase + 2000, {{"refId", 88}, {"content", "second"}, {"feedbackTitle", "T88"}});
  const json page = list({{"category", "feedback"}});
  ASSERT_EQ(page["items"].size(), 2u);
  // The service lists them by ticket, the newest ticket first.
  EXPECT_EQ(page["items"][0]["uuid"], "feedback:90");
  EXPECT_EQ(page["items"][1]["uuid"], "feedback:88");
  EXPECT_EQ(page["items"][1]["actionRefId"], 88);
  EXPECT_EQ(page["items"][1]["content"], "second");
  EXPECT_EQ(app.ok("get_notification_unread_counts")["byCategory"]["feedback"], 2);
  app.ok("mark_notification_read", {{"uuid", "feedback:88"}});
  EXPECT_EQ(app.ok("get_notification_unread_counts")["byCategory"]["feedback"], 1);
  EXPECT_EQ(list({{"category", "feedback"}, {"unreadOnly", true}})["items"].size(), 1u);
}

TEST_F(NotificationsOnStandin, CountsAndReadMarks) {
  const std::int64_t reply = add("comment", kBase);
  add("like", kBase);
  add("system", kBase);
  json counts = app.ok("get_notification_unread_counts");
  EXPECT_EQ(counts.dump(), R"({"byCategory":{"comment":1,"feedback":0,"like":1,"system":1},"total":3})");

  EXPECT_TRUE(app.ok("mark_notification_read", {{"uuid", "comment:" + std::to_string(reply)}}).is_null());
  const json patched =
      server->requests_to("/v1/notifications/replies/" + std::to_string(reply) + "/read").at(0);
  EXPECT_EQ(patched["method"], "PATCH");
  EXPECT_EQ(patched["body"], "");
  EXPECT_EQ(app.ok("get_notification_unread_counts")["total"], 2);
  EXPECT_EQ(app.error("mark_notification_read", {{"uuid", "like:0"}}), "INVALID_NOTIFICATION_UUID");
  EXPECT_EQ(app.error("mark_notification_read", {{"uuid", "like:999999"}}), "通知已读暂不可用（404）");

  // All four in order; the second failing stops the rest.
  server->control("DELETE", "/__standin/requests");
  server->fault({{"path", "/v1/notifications/likes/read-all"}, {"status", 500}});
  EXPECT_EQ(app.error("mark_all_notifications_read", {{"category", " all "}}), "通知已读暂不可用（500）");
  std::vector<std::string> paths;
  for (const auto& r : server->requests()) paths.push_back(r["path"]);
  EXPECT_EQ(paths, (std::vector<std::string>{"/v1/notifications/system/read-all",
                                             "/v1/notifications/likes/read-all"}));
  EXPECT_EQ(app.ok("get_notification_unread_counts")["byCategory"]["like"], 1);
  EXPECT_EQ(app.ok("mark_all_notifications_read").dump(), R"({"updated":null})");
  EXPECT_EQ(app.ok("get_notification_unread_counts")["total"], 0);
  server->control("DELETE", "/__standin/requests");
  app.ok("mark_all_notifications_read", {{"category", "comment"}});
  EXPECT_EQ(server->requests().at(0)["path"], "/v1/notifications/replies/read-all");
  EXPECT_EQ(app.error("mark_all_notifications_read", {{"category", "replies"}}),
            "INVALID_NOTIFICATION_CATEGORY");

  // Counts out of range, an unreadable answer and failures.
  struct Case {
    json fault;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {{{"body", R"({"error":0,"data":{"system":1000000001,"like":0,"comment":0,"feedback":0}})"}},
       "NOTIFICATION_COUNTS_INVALID_RESPONSE"},
      {{{"body", R"({"error":0,"data":{"system":-1,"like":0,"comment":0,"feedback":0}})"}},
       "NOTIFICATION_COUNTS_INVALID_RESPONSE"},
      {{{"body", R"({"error":0,"data":[]})"}}, "NOTIFICATION_COUNTS_INVALID_RESPONSE"},
      {{{"bodySize", 1'048'577}}, "NOTIFICATION_COUNTS_INVALID_RESPONSE"},
      {{{"body", R"({"error":3,"message":"忙","data":null})"}}, "NOTIFICATION_COUNTS_LOAD_FAILED"},
      {{{"status", 503}, {"times", 2}}, "通知未读数暂不可用（503）"},
  };
  for (const auto& c : cases) {
    json fault = c.fault;
    fault["path"] = "/v1/notifications/unread-counts";
    server->fault(fault);
    EXPECT_EQ(app.error("get_notification_unread_counts"), c.expected) << c.fault.dump();
    server->control("DELETE", "/__standin/faults");
  }
  // A session that changed before a mark is sent sends nothing.
  server->control("DELETE", "/__standin/requests");
  server->fault({{"path", "/v1/notifications/system/read-all"}, {"unauthorized", true}});
  EXPECT_EQ(app.error("mark_all_notifications_read"), "AUTH_EXPIRED");
  EXPECT_EQ(server->requests().size(), 1u);
}

// A report the user ordered tells them once it is written: one unread system
// notification that leads to it; a report that fails to be written tells
// nothing.
TEST_F(NotificationsOnStandin, FinishedReportBringsOneNotification) {
  lingji::register_reading_commands(app.bodies);
  server->control("POST", "/__standin/report-jobs", {{"durationMs", 0}});
  const json dream = {{"dreamContent", "我梦见自己在清澈的河水里游泳，还看见一条鱼。"},
                      {"dreamDate", "2024-05-01T10:30:00.000Z"}};
  auto order = [&] {
    const std::int64_t id = app.ok("save_dream_record", {{"input", dream}})["id"].get<std::int64_t>();
    app.ok("generate_dream_report", {{"recordId", id}, {"locale", "en"}});
    return id;
  };

  server->control("POST", "/__standin/report-jobs", {{"failNext", 1}});
  const std::int64_t failed = order();
  EXPECT_EQ(app.ok("get_dream_report", {{"recordId", failed}, {"locale", "en"}})["status"], -1);

  // Held while being written: nothing to tell yet. Once due, the notification
  // is there without anyone asking after the report, and looking at the
  // written report afterwards adds none.
  server->control("POST", "/__standin/report-jobs", {{"hold", true}});
  const std::int64_t written = order();
  EXPECT_TRUE(list({{"category", "system"}})["items"].empty());
  server->control("POST", "/__standin/report-jobs", {{"hold", false}});
  EXPECT_EQ(app.ok("get_notification_unread_counts")["total"], 1);
  for (int look = 0; look < 2; ++look)
    EXPECT_EQ(app.ok("get_dream_report", {{"recordId", written}, {"locale", "en"}})["status"], 2);
  server->control("DELETE", "/__standin/report-jobs");

  const json page = list({{"category", "system"}});
  ASSERT_EQ(page["items"].size(), 1u) << page.dump();
  const json& item = page["items"][0];
  EXPECT_EQ(item["isRead"], false);
  EXPECT_EQ(item["actionKind"], "report");
  EXPECT_EQ(item["actionRefType"], "jiemeng");
  EXPECT_EQ(item["actionRefId"], written);
  EXPECT_EQ(item["title"], "Your report is ready");
  EXPECT_EQ(list({{"category", "system"}, {"unreadOnly", true}})["items"].size(), 1u);
}

}  // namespace
}  // namespace kestrane::notifications
