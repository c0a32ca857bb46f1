// Feedback tickets, conversation, screenshot staging and pictures: the
// record readers and text rules as tables, then every command through the
// router against the stand-in, with the open dialog answered by the test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "../api/memory_secret_store.hpp"
#include "../api/standin_fixture.hpp"
#include "../local/local_fixture.hpp"
#include "../local/standin_user.hpp"
#include "api/json_readers.hpp"
#include "api/request_headers.hpp"
#include "api/session.hpp"
#include "build_config.hpp"
#include "feedback/feedback.hpp"
#include "feedback/feedback_commands.hpp"

namespace kestrane::feedback {
namespace {

namespace fs = std::filesystem;

std::string ticket_of(const json& record) {
  auto t = normalize_feedback(record);
  return t ? to_answer(*t).dump() : "invalid";
}

json good_ticket() {
  return {{"id", 7},
          {"type", " bug "},
          {"status", "1"},
          {"title", "Login\r\nfails"},
          {"description", "It fails every time."},
          {"createdAt", "2024-03-05T08:09:10.123Z"}};
}

TEST(FeedbackRecords, Tickets) {
  EXPECT_EQ(
      ticket_of(good_ticket()),
      R"({"id":7,"feedbackType":"bug","status":1,"title":"Login\nfails","description":"It fails every time.",)"
      R"("contact":null,"adminReply":null,"screenshotCount":0,"createdAt":"2024-03-05T08:09:10.123Z",)"
      R"("updatedAt":null})");
  struct Case {
    json patch;
    std::string key;
    json expected;  // "invalid" for a record that fails
  };
  const std::vector<Case> cases = {
      {{{"status", 7}}, "", "invalid"},
      {{{"type", "Bug"}}, "", "invalid"},
      {{{"id", 0}}, "", "invalid"},
      {{{"title", std::string(256, 'a')}}, "", "invalid"},
      {{{"title", "a\x07"}}, "", "invalid"},
      {{{"description", "   "}}, "", "invalid"},
      {{{"createdAt", nullptr}}, "", "invalid"},
      {{{"createdAt", "2024-03-05 08:09:10"}}, "", "invalid"},
      {{{"title", 42}}, "title", "42"},
      {{{"contact", std::string(101, 'a')}}, "contact", nullptr},
      {{{"screenshotUrls", json::array({1, 2, 3, 4, 5, 6, 7})}}, "screenshotCount", 5},
      {{{"screenshotUrls", nullptr}, {"screenshot_urls", json::array({"a", "b"})}}, "screenshotCount", 0},
      {{{"admin_reply", " 已处理 "}}, "adminReply", "已处理"},
      {{{"updatedAt", "2024-03-05 08:09:10"}}, "updatedAt", nullptr},
      {{{"updated_at", "2024-03-06T00:00:00.000Z"}}, "updatedAt", "2024-03-06T00:00:00.000Z"},
  };
  for (const auto& c : cases) {
    json record = good_ticket();
    record.update(c.patch);
    auto t = normalize_feedback(record);
    if (c.expected == "invalid") {
      EXPECT_FALSE(t) << c.patch.dump();
    } else {
      ASSERT_TRUE(t) << c.patch.dump();
      EXPECT_EQ(json(to_answer(*t))[c.key], c.expected) << c.patch.dump();
    }
  }
}

TEST(FeedbackRecords, MessagesAndTexts) {
  auto read = [](const json& v) {
    auto m = normalize_feedback_message(v);
    return m ? to_answer(*m).dump() : "invalid";
  };
  const json base = {{"id", 3}, {"senderType", " admin "}, {"createdAt", "2024-03-05T08:09:10.123Z"}};
  EXPECT_EQ(read(base), R"({"id":3,"senderType":"admin","senderName":null,"content":"","imageCount":0,)"
                        R"("createdAt":"2024-03-05T08:09:10.123Z"})");
  json system = base;
  system["senderType"] = "system";
  EXPECT_EQ(read(system), "invalid");
  json many = base;
  many["imageUrls"] = json::array();
  for (int i = 0; i < 12; ++i) many["imageUrls"].push_back("x");
  many["content"] = std::string(5001, 'a');
  EXPECT_EQ(json::parse(read(many))["imageCount"], 9);
  EXPECT_EQ(json::parse(read(many))["content"], "");

  struct Text {
    std::string text;
    std::size_t min, max;
    std::string expected;
  };
  const std::vector<Text> texts = {
      {"  a\r\nb\rc  ", 1, 10, "a\nb\nc"},
      {"123456789", 10, 100, "INVALID_FEEDBACK_TEXT"},
      {"          ", 10, 100, "INVALID_FEEDBACK_TEXT"},
      {"1234567890", 10, 100, "1234567890"},
      {"a\tb", 1, 10, "a\tb"},
      {"a\x7f", 1, 10, "INVALID_FEEDBACK_TEXT"},
      {"a\xc2\x85z", 1, 10, "INVALID_FEEDBACK_TEXT"},
      {"\xe3\x80\x80x\xe3\x80\x80", 1, 1, "x"},
      {std::string(300, 'a'), 1, 100, "INVALID_FEEDBACK_TEXT"},
  };
  for (const auto& t : texts) {
    auto v = validate_feedback_text(t.text, t.min, t.max);
    EXPECT_EQ(v ? *v : v.error(), t.expected) << t.text;
  }
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "字";
  EXPECT_TRUE(validate_feedback_text(hundred, 1, 100));
  EXPECT_EQ(parse_feedback_type(" other "), "other");
  EXPECT_FALSE(parse_feedback_type("Other"));

  api::ApiEnvelope failed{std::nullopt, 40001, " 稍后再试 "};
  EXPECT_EQ(check_feedback_envelope(failed, "FEEDBACK_DETAIL_FAILED").error(), " 稍后再试 ");
  failed.message = std::string(241, 'a');
  EXPECT_EQ(check_feedback_envelope(failed, "FEEDBACK_DETAIL_FAILED").error(), "FEEDBACK_DETAIL_FAILED");
  failed.message = "   ";
  EXPECT_EQ(check_feedback_envelope(failed, "FEEDBACK_DETAIL_FAILED").error(), "FEEDBACK_DETAIL_FAILED");
  EXPECT_EQ(check_feedback_envelope(api::ApiEnvelope{}, "X").error(), "FEEDBACK_INVALID_RESPONSE");
}

// The object-storage domain admits its subdomains on a label boundary only;
// the bearer token goes to the API server's own origin alone.
TEST(FeedbackRecords, PictureHosts) {
  const ApiSettings server = ApiSettings::of("https://127.0.0.1:8443");
  const std::string storage = build::object_storage_domain;
  struct Case {
    std::string url;
    bool allowed;
    bool bearer;
  };
  const std::vector<Case> cases = {
      {"https://bucket." + storage + "/a.png", true, false},
      {"https://a.b." + storage + "/a.png", true, false},
      {"https://evil" + storage + "/a.png", false, false},
      {"https://" + storage + ".evil.example/a.png", false, false},
      {"http://bucket." + storage + "/a.png", false, false},
      {"https://user@bucket." + storage + "/a.png", false, false},
      {"https://bucket." + storage + ":8443/a.png", false, false},
      {"https://127.0.0.1:8443/v1/feedback/pictures/x", true, true},
      {"https://127.0.0.1:9443/v1/feedback/pictures/x", false, false},
      {"https://cdn.example.com/a.png", false, false},
  };
  for (const auto& c : cases) {
    auto url = api::allowed_image_url(server, c.url, api::picture_host_policy(server));
    EXPECT_EQ(url.has_value(), c.allowed) << c.url;
    if (url) {
      EXPECT_EQ(api::is_api_origin(server, *url), c.bearer) << c.url;
    }
  }
}

// Answers every open dialog with `choice` (nothing: the user closed it).
class ScriptedDialogs final : public platform::FileDialogs {
 public:
  std::optional<fs::path> save_file(const std::string&, const std::string&,
                                    const std::vector<platform::FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<fs::path> open_file(const std::string&, const std::vector<platform::FileFilter>& f) override {
    ++opened;
    filters = f;
    return choice;
  }
  std::optional<fs::path> choice;
  int opened = 0;
  std::vector<platform::FileFilter> filters;
};

std::string picture(const std::string& kind, std::size_t size) {
  std::string out;
  if (kind == "png") out = std::string("\x89PNG\r\n\x1a\n", 8);
  if (kind == "jpeg") out = std::string("\xFF\xD8\xFF\xE0", 4);
  if (kind == "webp") out = std::string("RIFF\x10\x00\x00\x00WEBP", 12);
  if (kind == "gif") out = "GIF89a";
  while (out.size() < size) out += static_cast<char>('a' + out.size() % 26);
  out.resize(size);
  return out;
}

struct FeedbackOnStandin : local::testing::SignedInOnStandin<FeedbackOnStandin> {
  ScriptedDialogs dialogs;
  fs::path dir = kestrane::testing::fresh_temp_dir("kestrane-feedback");

  FeedbackOnStandin() : SignedInOnStandin("feedback-test-token-user-", 4500) {
    register_commands(app.bodies);
    app.services.dialogs = &dialogs;
    server->control("POST", "/__standin/feedback/settings", {{"replyDelayMs", 0}});
  }
  ~FeedbackOnStandin() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  fs::path file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }
  // Stages one picture and answers its handle.
  std::uint64_t stage(const std::string& kind = "png", std::size_t size = 64) {
    dialogs.choice = file("shot-" + std::to_string(dialogs.opened) + ".jpg", picture(kind, size));
    const json answer = app.ok("upload_feedback_image", {{"locale", "en"}});
    return answer.is_object() && answer["handle"].is_number() ? answer["handle"].get<std::uint64_t>() : 0;
  }
  json create(const json& handles, const std::string& description = "The chart does not load at all.") {
    return {{"input",
             {{"feedbackType", " bug "},
              {"title", "Chart"},
              {"description", description},
              {"uploadHandles", handles}}}};
  }
  void sign_out_and_in() { app.auth.session_generation.fetch_add(2); }
};

TEST_F(FeedbackOnStandin, UploadStagesAndCreatesWithZeroFiveAndSixScreenshots) {
  dialogs.choice = file("shot.jpg", picture("png", 200));
  const json upload = app.ok("upload_feedback_image");
  EXPECT_EQ(upload["cancelled"], false);
  EXPECT_EQ(upload["handle"], 1);
  EXPECT_EQ(upload["previewDataUrl"].get<std::string>().rfind("data:image/png;base64,iVBORw0KGg", 0), 0u);
  ASSERT_EQ(dialogs.filters.size(), 1u);
  EXPECT_EQ(dialogs.filters[0].name, "JPG, PNG, or WebP image");
  EXPECT_EQ(server->requests_to("/v1/feedback/upload-screenshot").size(), 1u);

  // No screenshots: the body's keys in byte order, the device as this build's.
  const json none = app.ok("create_feedback", create(json::array()));
  EXPECT_EQ(none["screenshotCount"], 0);
  EXPECT_EQ(none["feedbackType"], "bug");
  const std::string body = server->requests_to("/v1/feedback").back()["body"];
  EXPECT_EQ(body,
            json({{"contact", nullptr},
                  {"description", "The chart does not load at all."},
                  {"deviceInfo",
                   {{"appVersion", api::app_version_text()}, {"platform", std::string(build::platform)}}},
                  {"screenshotUrls", json::array()},
                  {"title", "Chart"},
                  {"type", "bug"}})
                .dump());
  EXPECT_EQ(json::parse(body)["deviceInfo"]["platform"], "linux");

  std::vector<std::uint64_t> five = {1};
  for (int i = 0; i < 4; ++i) five.push_back(stage(i % 2 ? "jpeg" : "webp"));
  const std::uint64_t sixth = stage();
  json six = five;
  six.push_back(sixth);
  server->control("DELETE", "/__standin/requests");
  EXPECT_EQ(app.error("create_feedback", create(six)), "INVALID_FEEDBACK_UPLOAD_HANDLES");
  EXPECT_TRUE(server->requests_to("/v1/feedback").empty());

  // Five in reverse order go out in that order and leave the table.
  json reversed = json(std::vector<std::uint64_t>(five.rbegin(), five.rend()));
  const json created = app.ok("create_feedback", create(reversed));
  EXPECT_EQ(created["screenshotCount"], 5);
  const json urls =
      json::parse(server->requests_to("/v1/feedback").back()["body"].get<std::string>())["screenshotUrls"];
  ASSERT_EQ(urls.size(), 5u);
  EXPECT_EQ(app.error("create_feedback", create(reversed)), "FEEDBACK_UPLOAD_EXPIRED");
  EXPECT_EQ(app.error("create_feedback", create(json::array({sixth, sixth}))),
            "INVALID_FEEDBACK_UPLOAD_HANDLES");
  app.ok("create_feedback", create(json::array({sixth})));

  // Every screenshot loads back by index, the bearer going to the API server.
  const std::int64_t id = created["id"];
  for (int i = 0; i < 5; ++i) {
    const json image = app.ok("load_feedback_image", {{"feedbackId", id}, {"index", i}});
    EXPECT_EQ(image["expired"], false);
    EXPECT_EQ(image["dataUrl"].get<std::string>().rfind("data:image/", 0), 0u);
  }
  const json logged = server->requests().back();
  bool bearer = false;
  for (const auto& h : logged["headers"]) bearer = bearer || h[0] == "authorization";
  EXPECT_TRUE(bearer);
  EXPECT_EQ(app.error("load_feedback_image", {{"feedbackId", id}, {"index", 5}}),
            "INVALID_FEEDBACK_IMAGE_INDEX");
  EXPECT_EQ(app.error("load_feedback_image", {{"feedbackId", none["id"]}, {"index", 0}}),
            "FEEDBACK_IMAGE_NOT_FOUND");
}

TEST_F(FeedbackOnStandin, CreateChecksInOrder) {
  struct Case {
    json input;
    const char* expected;
  };
  auto input = [](json patch) {
    json in = {{"feedbackType", "bug"},
               {"title", "t"},
               {"description", "0123456789"},
               {"uploadHandles", json::array()}};
    in.update(patch);
    return json{{"input", in}};
  };
  const std::vector<Case> cases = {
      {input({{"feedbackType", "Bug"}, {"title", ""}}), "INVALID_FEEDBACK_TYPE"},
      {input({{"description", "012345678"}}), "INVALID_FEEDBACK_TEXT"},
      {input({{"contact", "   "}}), "INVALID_FEEDBACK_TEXT"},
      {input({{"contact", std::string(101, 'a')}}), "INVALID_FEEDBACK_TEXT"},
      {input({{"contact", "abc123"}}), "INVALID_FEEDBACK_CONTACT"},
      {input({{"uploadHandles", json::array({0})}}), "INVALID_FEEDBACK_UPLOAD_HANDLES"},
      {input({{"uploadHandles", json::array({999})}}), "FEEDBACK_UPLOAD_EXPIRED"},
      {json{{"input", json::array({"bug", "t", "0123456789", nullptr})}},
       "invalid args `input` for command `create_feedback`: invalid length 4, expected struct "
       "FeedbackCreateInput "
       "with 5 elements"},
  };
  for (const auto& c : cases) EXPECT_EQ(app.error("create_feedback", c.input), c.expected) << c.input.dump();
  EXPECT_TRUE(server->requests_to("/v1/feedback").empty());
  const json made = app.ok("create_feedback",
                           json{{"input", json::array({"bug", "t", "0123456789", " @ ", json::array()})}});
  EXPECT_EQ(made["contact"], "@");
  // The form is judged before the session.
  (void)store.remove();
  app.auth.session_cache.with([](auto& cache) { cache.reset(); });
  EXPECT_EQ(app.error("create_feedback", input({{"feedbackType", "x"}})), "INVALID_FEEDBACK_TYPE");
  EXPECT_EQ(app.error("create_feedback", input(json::object())), "AUTH_REQUIRED");
}

TEST_F(FeedbackOnStandin, ListQueryAndChecks) {
  struct Case {
    json input;
    std::string expected;  // the query sent, or the error
  };
  const std::vector<Case> cases = {
      {json::object(), "/v1/feedback?limit=20"},
      {{{"limit", 0}}, "/v1/feedback?limit=1"},
      {{{"limit", 255}}, "/v1/feedback?limit=50"},
      {{{"lastId", 35}, {"status", 2}, {"feedbackType", " bug "}, {"keyword", " log in "}},
       "/v1/feedback?limit=20&lastId=35&status=2&type=bug&keyword=log+in"},
      {{{"lastId", 0}, {"feedbackType", "x"}}, "INVALID_FEEDBACK_FILTER"},
      {{{"status", 4}}, "INVALID_FEEDBACK_FILTER"},
      {{{"feedbackType", "Bug"}}, "INVALID_FEEDBACK_TYPE"},
      {{{"keyword", "   "}}, "INVALID_FEEDBACK_TEXT"},
      {{{"keyword", std::string(101, 'k')}}, "INVALID_FEEDBACK_TEXT"},
      {{{"limit", 256}},
       "invalid args `input` for command `list_feedback`: invalid value: integer `256`, expected u8"},
  };
  for (const auto& c : cases) {
    server->control("DELETE", "/__standin/requests");
    auto answer = app.call("list_feedback", {{"input", c.input}});
    if (answer.ok()) {
      EXPECT_EQ(server->requests_to("/v1/feedback").at(0)["target"], c.expected) << c.input.dump();
    } else {
      EXPECT_EQ(answer.error().substr(0, c.expected.size()), c.expected) << c.input.dump();
    }
  }
  // Invalid records of a page are skipped; the paging falls back to the items.
  json items = json::array();
  for (int i = 1; i <= 25; ++i) {
    json t = good_ticket();
    t["id"] = 100 - i;
    if (i == 3) t["status"] = 7;
    if (i == 5) t.erase("createdAt");
    items.push_back(t);
  }
  server->fault(
      {{"path", "/v1/feedback"}, {"body", json({{"error", 0}, {"data", {{"items", items}}}}).dump()}});
  const json page = app.ok("list_feedback", {{"input", json::object()}});
  ASSERT_EQ(page["items"].size(), 20u);
  EXPECT_EQ(page["items"][2]["id"], 96);
  EXPECT_EQ(page["total"], 20);
  EXPECT_EQ(page["lastId"], 100 - 22);
  EXPECT_EQ(page["hasMore"], true);
  server->fault(
      {{"path", "/v1/feedback"},
       {"body",
        R"({"error":0,"data":{"items":[],"pagination":{"total":"57","hasMore":"true","lastId":0}}})"}});
  EXPECT_EQ(app.ok("list_feedback", {{"input", json::object()}}).dump(),
            R"({"hasMore":false,"items":[],"lastId":null,"total":57})");
  server->fault({{"path", "/v1/feedback"}, {"body", R"({"error":0,"data":{}})"}});
  EXPECT_EQ(app.error("list_feedback", {{"input", json::object()}}), "FEEDBACK_INVALID_RESPONSE");
}

TEST_F(FeedbackOnStandin, ConversationStaffReplyAndPictures) {
  server->control("POST", "/__standin/feedback/settings", {{"replyDelayMs", 60'000}});
  const json ticket = app.ok("create_feedback", create(json::array()));
  const std::int64_t id = ticket["id"];
  EXPECT_EQ(app.ok("get_feedback_detail", {{"id", id}})["status"], 0);

  const std::uint64_t handle = stage("jpeg", 128);
  const json sent = app.ok(
      "send_feedback_message",
      {{"id", id}, {"input", {{"content", "  more\r\ndetail  "}, {"uploadHandles", json::array({handle})}}}});
  EXPECT_EQ(sent["senderType"], "user");
  EXPECT_EQ(sent["content"], "more\ndetail");
  EXPECT_EQ(sent["imageCount"], 1);
  EXPECT_EQ(
      app.error("send_feedback_message", {{"id", id}, {"input", {{"uploadHandles", json::array({handle})}}}}),
      "FEEDBACK_UPLOAD_EXPIRED");
  // The staff's answer is not there yet...
  json listed = app.ok("list_feedback_messages", {{"id", id}});
  ASSERT_EQ(listed["items"].size(), 1u);
  EXPECT_EQ(listed["hasMore"], false);
  EXPECT_EQ(listed["lastId"], sent["id"]);
  // ...and arrives once due (the test makes the next ones due at once).
  server->control("POST", "/__standin/feedback/settings", {{"replyDelayMs", 0}});
  app.ok("send_feedback_message",
         {{"id", id}, {"input", {{"content", "anyone?"}, {"uploadHandles", json::array()}}}});
  listed = app.ok("list_feedback_messages", {{"id", id}, {"limit", 90}});
  ASSERT_EQ(listed["items"].size(), 3u);
  EXPECT_EQ(listed["items"][2]["senderType"], "admin");
  EXPECT_EQ(server->requests_to("/v1/feedback/" + std::to_string(id) + "/messages").back()["target"],
            "/v1/feedback/" + std::to_string(id) + "/messages?limit=50");
  const json detail = app.ok("get_feedback_detail", {{"id", id}});
  EXPECT_EQ(detail["status"], 1);
  EXPECT_FALSE(detail["adminReply"].is_null());

  // The message's picture loads through the one-message query.
  const std::int64_t message = sent["id"];
  const json image =
      app.ok("load_feedback_image", {{"feedbackId", id}, {"messageId", message}, {"index", 0}});
  EXPECT_EQ(image["dataUrl"].get<std::string>().rfind("data:image/jpeg;base64,", 0), 0u);
  EXPECT_EQ(
      server->requests_to("/v1/feedback/" + std::to_string(id) + "/messages").back()["target"],
      "/v1/feedback/" + std::to_string(id) + "/messages?lastId=" + std::to_string(message - 1) + "&limit=1");
  EXPECT_EQ(app.error("load_feedback_image", {{"feedbackId", id}, {"messageId", message}, {"index", 1}}),
            "FEEDBACK_IMAGE_NOT_FOUND");

  struct Check {
    json args;
    const char* expected;
  };
  const std::vector<Check> checks = {
      {{{"id", 0}, {"lastId", 0}}, "INVALID_FEEDBACK_ID"},
      {{{"id", 8}, {"lastId", 0}}, "INVALID_FEEDBACK_CURSOR"},
  };
  for (const auto& c : checks) EXPECT_EQ(app.error("list_feedback_messages", c.args), c.expected);
  EXPECT_EQ(app.error("send_feedback_message", {{"id", id}, {"input", {{"uploadHandles", json::array()}}}}),
            "INVALID_FEEDBACK_MESSAGE");
  EXPECT_EQ(app.error("send_feedback_message",
                      {{"id", id}, {"input", {{"content", "  "}, {"uploadHandles", json::array()}}}}),
            "INVALID_FEEDBACK_TEXT");
  EXPECT_EQ(app.error("send_feedback_message",
                      {{"id", id},
                       {"input", {{"content", "x"}, {"uploadHandles", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}}}}),
            "INVALID_FEEDBACK_UPLOAD_HANDLES");

  // A processing ticket is not deleted by the stand-in; a pending one is.
  EXPECT_EQ(app.error("delete_feedback", {{"id", id}}), "只能删除待处理的反馈");
  server->control("POST", "/__standin/feedback/settings", {{"replyDelayMs", 60'000}});
  const json fresh = app.ok("create_feedback", create(json::array()));
  EXPECT_TRUE(app.ok("delete_feedback", {{"id", fresh["id"]}}).is_null());
  EXPECT_EQ(app.error("get_feedback_detail", {{"id", fresh["id"]}}), "反馈不存在");
}

TEST_F(FeedbackOnStandin, PictureAnswers) {
  const std::uint64_t handle = stage("png", 100);
  const json ticket = app.ok("create_feedback", create(json::array({handle})));
  const std::int64_t id = ticket["id"];
  const std::string address =
      json::parse(server->requests_to("/v1/feedback").back()["body"].get<std::string>())["screenshotUrls"][0];
  const std::string path = address.substr(address.find("/v1/"));
  struct Case {
    json fault;
    std::string expected;  // "expired", or the error
  };
  const std::vector<Case> cases = {
      {{{"status", 404}}, "expired"},
      {{{"status", 403}}, "expired"},
      {{{"status", 410}}, "expired"},
      {{{"status", 500}}, "FEEDBACK_IMAGE_LOAD_FAILED"},
      {{{"unauthorized", true}}, "FEEDBACK_IMAGE_LOAD_FAILED"},
      {{{"body", ""}, {"contentType", "image/png"}}, "FEEDBACK_IMAGE_INVALID_SIZE"},
      {{{"body", "GIF89a-not-png"}, {"contentType", "image/png"}}, "FEEDBACK_IMAGE_INVALID_TYPE"},
      {{{"bodySize", 5'242'881}}, "FEEDBACK_IMAGE_LOAD_FAILED"},
      {{{"drop", "before_head"}}, "FEEDBACK_IMAGE_NETWORK_ERROR"},
  };
  for (const auto& c : cases) {
    json fault = c.fault;
    fault["path"] = path;
    server->fault(fault);
    auto answer = app.call("load_feedback_image", {{"feedbackId", id}, {"index", 0}});
    if (c.expected == "expired") {
      ASSERT_TRUE(answer.ok()) << answer.error();
      EXPECT_EQ(answer->dump(), R"({"dataUrl":null,"expired":true})");
    } else {
      EXPECT_EQ(answer.ok() ? answer->dump() : answer.error(), c.expected) << c.fault.dump();
    }
  }
  // A 401 from the picture host leaves the session alone.
  EXPECT_TRUE(store.peek().has_value());
  EXPECT_EQ(app.error("load_feedback_image", {{"feedbackId", 0}, {"index", 0}}), "INVALID_FEEDBACK_ID");
  EXPECT_EQ(app.error("load_feedback_image", {{"feedbackId", id}, {"index", 9}}),
            "INVALID_FEEDBACK_IMAGE_INDEX");
  // An address on a host outside the image hosts is never fetched.
  server->fault(
      {{"path", "/v1/feedback/" + std::to_string(id)},
       {"body",
        json({{"error", 0},
              {"data",
               {{"id", id},
                {"screenshotUrls", {"http://127.0.0.1/x.png", "https://elsewhere.example/x.png", 5}}}}})
            .dump()},
       {"times", 3}});
  EXPECT_EQ(app.error("load_feedback_image", {{"feedbackId", id}, {"index", 0}}),
            "FEEDBACK_IMAGE_URL_REJECTED");
  EXPECT_EQ(app.error("load_feedback_image", {{"feedbackId", id}, {"index", 1}}),
            "FEEDBACK_IMAGE_URL_REJECTED");
  EXPECT_EQ(app.error("load_feedback_image", {{"feedbackId", id}, {"index", 2}}), "FEEDBACK_IMAGE_NOT_FOUND");
}

TEST_F(FeedbackOnStandin, UploadRefusals) {
  fs::create_directories(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  struct Case {
    std::optional<fs::path> choice;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {file("max.png", picture("png", 5'242'880)), "ok"},
      {file("over.png", picture("png", 5'242'881)), "FEEDBACK_IMAGE_INVALID_SIZE"},
      {file("empty.png", ""), "FEEDBACK_IMAGE_READ_FAILED"},
      {dir / "folder", "FEEDBACK_IMAGE_READ_FAILED"},
      {dir / "pipe.png", "FEEDBACK_IMAGE_READ_FAILED"},
      {dir / "missing.png", "FEEDBACK_IMAGE_READ_FAILED"},
      {file("gif.png", picture("gif", 100)), "FEEDBACK_IMAGE_INVALID_TYPE"},
      {fs::path("sftp://host/shot.png"), "FEEDBACK_IMAGE_INVALID_PATH"},
      {fs::path("file://" + (dir / "max.png").string()), "ok"},
      {std::nullopt, "cancelled"},
  };
  for (const auto& c : cases) {
    dialogs.choice = c.choice;
    auto answer = app.call("upload_feedback_image");
    if (c.expected == "ok") {
      EXPECT_TRUE(answer.ok() && (*answer)["handle"].is_number()) << (answer.ok() ? "" : answer.error());
    } else if (c.expected == "cancelled") {
      ASSERT_TRUE(answer.ok());
      EXPECT_EQ(answer->dump(), R"({"cancelled":true,"handle":null,"previewDataUrl":null})");
    } else {
      EXPECT_EQ(answer.ok() ? answer->dump() : answer.error(), c.expected) << c.choice->string();
    }
  }
  // Addresses the shell will not keep.
  dialogs.choice = file("ok.png", picture("png", 50));
  for (const char* url : {"http://127.0.0.1/x.png", "https://elsewhere.example/x.png"}) {
    server->fault({{"path", "/v1/feedback/upload-screenshot"},
                   {"body", json({{"error", 0}, {"data", {{"url", url}}}}).dump()}});
    EXPECT_EQ(app.error("upload_feedback_image"), "FEEDBACK_IMAGE_URL_REJECTED");
  }
  server->fault({{"path", "/v1/feedback/upload-screenshot"}, {"body", R"({"error":0,"data":{}})"}});
  EXPECT_EQ(app.error("upload_feedback_image"), "FEEDBACK_IMAGE_INVALID_RESPONSE");
  server->fault({{"path", "/v1/feedback/upload-screenshot"}, {"drop", "before_head"}});
  EXPECT_EQ(app.error("upload_feedback_image"), "FEEDBACK_IMAGE_NETWORK_ERROR");
  EXPECT_EQ(app.uploads.entries.with([](auto& e) { return e.size(); }), 2u);

  // Signed out: no dialog; discard checks the handle first.
  (void)store.remove();
  app.auth.session_cache.with([](auto& cache) { cache.reset(); });
  const int opened = dialogs.opened;
  EXPECT_EQ(app.error("upload_feedback_image"), "AUTH_REQUIRED");
  EXPECT_EQ(dialogs.opened, opened);
  EXPECT_EQ(app.error("discard_feedback_upload", {{"handle", 0}}), "INVALID_FEEDBACK_UPLOAD_HANDLE");
  EXPECT_EQ(app.error("discard_feedback_upload", {{"handle", 5}}), "AUTH_REQUIRED");
}

TEST_F(FeedbackOnStandin, StagingLimitLifetimeAndSessions) {
  std::vector<std::uint64_t> handles;
  for (int i = 0; i < 20; ++i) handles.push_back(stage());
  EXPECT_EQ(handles.front(), 1u);
  EXPECT_EQ(handles.back(), 20u);
  dialogs.choice = file("21.png", picture("png", 64));
  EXPECT_EQ(app.error("upload_feedback_image"), "FEEDBACK_UPLOAD_LIMIT_REACHED");
  EXPECT_TRUE(app.ok("discard_feedback_upload", {{"handle", 1}}).is_null());
  EXPECT_EQ(stage(), 22u);
  // An hour-old entry is purged by the next staging.
  app.uploads.entries.with([](auto& entries) { entries.at(2).staged_at -= kUploadLifetime; });
  EXPECT_EQ(stage(), 23u);
  EXPECT_EQ(app.uploads.entries.with([](auto& e) { return e.count(2); }), 0u);
  // A second past the hour, a staged entry no longer resolves.
  app.uploads.entries.with(
      [](auto& entries) { entries.at(3).staged_at -= kUploadLifetime + std::chrono::seconds(1); });
  EXPECT_EQ(app.error("create_feedback", create(json::array({3}))), "FEEDBACK_UPLOAD_EXPIRED");

  // Another session's entries are neither resolved nor discarded.
  sign_out_and_in();
  EXPECT_EQ(app.error("create_feedback", create(json::array({4}))), "FEEDBACK_UPLOAD_EXPIRED");
  EXPECT_TRUE(app.ok("discard_feedback_upload", {{"handle", 4}}).is_null());
  EXPECT_EQ(app.uploads.entries.with([](auto& e) { return e.count(4); }), 1u);
  EXPECT_EQ(stage(), 24u);
  EXPECT_EQ(app.uploads.entries.with([](auto& e) { return e.size(); }), 1u);

  // A session that changes while the picture uploads stages nothing and
  // uses up no number.
  server->control("POST", "/__standin/feedback/hold", {{"path", "/v1/feedback/upload-screenshot"}});
  std::thread later([&] {
    server->await_requests("/v1/feedback/upload-screenshot", 25);
    sign_out_and_in();
    server->control("POST", "/__standin/feedback/release", {{"path", "/v1/feedback/upload-screenshot"}});
  });
  dialogs.choice = file("late.png", picture("png", 64));
  EXPECT_EQ(app.error("upload_feedback_image"), "AUTH_SESSION_CHANGED");
  later.join();
  EXPECT_EQ(stage(), 25u);
}

}  // namespace
}  // namespace kestrane::feedback
