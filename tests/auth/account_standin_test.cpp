// The account commands against the stand-in server, through the command
// bodies: profile, avatar, binding and closing.
#include <gtest/gtest.h>

#include "../core/repeat_text.hpp"
#include "auth/account_avatar.hpp"
#include "auth_fixture.hpp"

namespace kestrane::auth {
namespace {

using nlohmann::json;

constexpr int kUser = 7;
const std::string kToken = "account-test-session-token-0007";

using kestrane::testing::repeat;

struct AccountOnStandin : ::testing::Test {
  testing::AuthStandin server;
  testing::AuthCommands app{server.settings()};
  std::filesystem::path dir = kestrane::testing::fresh_temp_dir("kestrane-account");

  AccountOnStandin() {
    server.add_session(kToken, kUser);
    app.put_session(kToken, testing::now_seconds() + 30 * 86'400);
  }
  ~AccountOnStandin() override { std::filesystem::remove_all(dir); }

  json update_input() {
    return {{"birthTimezone", " Asia/Shanghai "},
            {"birthday", "1990-05-01T04:30:00.000Z"},
            {"city", " 北京 "},
            {"country", "中国"},
            {"district", "东城区"},
            {"gender", 1},
            {"isDST", true},
            {"isTrueSun", true},
            {"latitude", 39.9},
            {"longitude", 116},
            {"nickname", " 岚杉 "},
            {"province", "北京"}};
  }
  std::filesystem::path file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }
  json body_of(const json& logged) { return json::parse(logged["body"].get<std::string>()); }
  void fault(const std::string& path, json f) {
    f["path"] = path;
    server.fault(f);
  }
  CommandAnswer bind(const std::string& code, const std::string& destination, const std::string& method) {
    return app.call(
        "update_account_binding",
        {{"input", {{"code", code}, {"destination", destination}, {"method", method}}}, {"locale", "en"}});
  }
};

// --- profile

TEST_F(AccountOnStandin, ProfileReadAndUpdate) {
  json profile = app.ok("get_account_profile", {{"locale", "th"}});
  EXPECT_EQ(profile.size(), 20u);
  EXPECT_EQ(profile["nickname"], "用户7");
  EXPECT_EQ(profile["avatarAvailable"], false);
  const json read = server.requests_to("/v1/users/get_user_info").at(0);
  EXPECT_EQ(server.header(read, "x-custom-lang"), "th");
  EXPECT_EQ(server.header(read, "authorization"), "Bearer " + testing::fingerprint(kToken));

  profile = app.ok("update_account_profile", {{"input", update_input()}, {"locale", "en"}});
  EXPECT_EQ(profile["nickname"], "岚杉");
  EXPECT_EQ(profile["city"], "北京");
  EXPECT_EQ(profile["gender"], 1);
  EXPECT_EQ(profile["isTrueSun"], true);
  EXPECT_EQ(profile["isDST"], false);
  EXPECT_EQ(profile["longitude"], 116.0);
  EXPECT_EQ(profile["birthday"], "1990-05-01T04:30:00.000Z");
  EXPECT_EQ(body_of(server.requests_to("/v1/users/update_user").at(0)),
            json({{"birth_timezone", "Asia/Shanghai"},
                  {"birthday", "1990-05-01T04:30:00.000Z"},
                  {"city", "北京"},
                  {"country", "中国"},
                  {"district", "东城区"},
                  {"gender", 1},
                  {"isDST", 0},
                  {"is_true_sun", 1},
                  {"latitude", 39.9},
                  {"longitude", 116.0},
                  {"nick_name", "岚杉"},
                  {"province", "北京"}}));

  // The record also arrives as an array of its twelve fields.
  json array = json::array();
  json input = update_input();
  input["nickname"] = "第二";
  input["birthday"] = "  ";
  for (const char* key : {"birthTimezone", "birthday", "city", "country", "district", "gender", "isDST",
                          "isTrueSun", "latitude", "longitude", "nickname", "province"})
    array.push_back(input[key]);
  profile = app.ok("update_account_profile", {{"input", array}});
  EXPECT_EQ(profile["nickname"], "第二");
  EXPECT_TRUE(profile["birthday"].is_null());
  EXPECT_FALSE(body_of(server.requests_to("/v1/users/update_user").at(1)).contains("birthday"));
}

TEST_F(AccountOnStandin, ProfileUpdateRefusals) {
  json input = update_input();
  input["city"] = std::string(101, 'c');
  input["nickname"] = "";
  EXPECT_EQ(app.error("update_account_profile", {{"input", input}}), "INVALID_ACCOUNT_LOCATION");
  input = update_input();
  input.erase("province");
  EXPECT_EQ(app.error("update_account_profile", {{"input", input}}),
            "invalid args `input` for command `update_account_profile`: missing field `province`");
  input = update_input();
  input["gender"] = "1";
  EXPECT_EQ(
      app.error("update_account_profile", {{"input", input}}),
      "invalid args `input` for command `update_account_profile`: invalid type: string \"1\", expected u8");
  EXPECT_TRUE(server.requests_to("/v1/users/update_user").empty());

  struct Case {
    json fault;
    std::string expected;
    std::size_t attempts;
  };
  const std::vector<Case> cases = {
      {{{"drop", "before_head"}}, "ACCOUNT_PROFILE_UPDATE_NETWORK_ERROR", 1},
      {{{"body", R"({"error":1,"message":null})"}}, "ACCOUNT_PROFILE_UPDATE_FAILED", 1},
      {{{"body", json{{"error", 1}, {"message", repeat("错", 241)}}.dump()}},
       "ACCOUNT_PROFILE_UPDATE_FAILED",
       1},
      {{{"body", json{{"error", 1}, {"message", repeat("错", 240)}}.dump()}}, repeat("错", 240), 1},
      {{{"status", 502}}, "账号资料更新暂不可用（502）", 1},
  };
  for (const auto& c : cases) {
    server.control("DELETE", "/__standin/requests");
    fault("/v1/users/update_user", c.fault);
    EXPECT_EQ(app.error("update_account_profile", {{"input", update_input()}}), c.expected);
    EXPECT_EQ(server.requests_to("/v1/users/update_user").size(), c.attempts);
  }
}

TEST_F(AccountOnStandin, ProfileServerAnswers) {
  server.patch_profile(kUser, {{"nickName", nullptr},
                               {"nickname", "后备"},
                               {"is_dst", 1},
                               {"gender", "1"},
                               {"default_bazi", {{"bazi", "甲子乙丑丙寅丁卯"}}}});
  json profile = app.ok("get_account_profile");
  EXPECT_EQ(profile["nickname"], "");
  EXPECT_EQ(profile["isDST"], true);
  EXPECT_EQ(profile["gender"], 1);
  EXPECT_EQ(profile["defaultBazi"], "甲子乙丑丙寅丁卯");

  struct Case {
    json fault;
    std::string expected;
    std::size_t attempts;
  };
  const std::vector<Case> cases = {
      {{{"body", R"({"data":null,"error":0})"}}, "ACCOUNT_PROFILE_INVALID_RESPONSE", 1},
      {{{"body", json{{"error", 3}, {"message", repeat("m", 241)}}.dump()}},
       "ACCOUNT_PROFILE_LOAD_FAILED",
       1},
      {{{"body", json{{"error", 3}, {"message", repeat("m", 240)}}.dump()}}, repeat("m", 240), 1},
      {{{"body", R"({"error":3,"message":"   "})"}}, "ACCOUNT_PROFILE_LOAD_FAILED", 1},
      {{{"drop", "before_head"}, {"times", 2}}, "ACCOUNT_PROFILE_NETWORK_ERROR", 2},
      {{{"status", 503}, {"times", 2}}, "账号资料暂不可用（503）", 2},
  };
  for (const auto& c : cases) {
    server.control("DELETE", "/__standin/requests");
    fault("/v1/users/get_user_info", c.fault);
    EXPECT_EQ(app.error("get_account_profile"), c.expected);
    EXPECT_EQ(server.requests_to("/v1/users/get_user_info").size(), c.attempts);
  }
  fault("/v1/users/get_user_info", {{"unauthorized", true}});
  EXPECT_EQ(app.error("get_account_profile"), "AUTH_EXPIRED");
  EXPECT_FALSE(app.store.peek());
  EXPECT_EQ(app.error("get_account_profile"), "AUTH_REQUIRED");
}

// --- avatar

TEST_F(AccountOnStandin, AvatarUploadAndDownload) {
  const std::string png = testing::picture("png", 200);
  app.dialogs.choice = file("face.jpg", png);
  const json uploaded = app.ok("update_account_avatar", {{"locale", "en"}});
  const std::string data_url = api::make_data_url("image/png", png);
  EXPECT_EQ(uploaded, json({{"cancelled", false}, {"dataUrl", data_url}}));
  ASSERT_EQ(app.dialogs.last_filters.size(), 1u);
  EXPECT_EQ(app.dialogs.last_filters[0].name, "JPG, PNG, or WebP image");
  EXPECT_EQ(app.dialogs.last_filters[0].patterns,
            (std::vector<std::string>{"*.jpg", "*.jpeg", "*.png", "*.webp"}));
  EXPECT_EQ(app.dialogs.last_title, "");
  const json upload = server.requests_to("/v1/users/update_user").at(0);
  EXPECT_EQ(body_of(upload), json({{"avatar", data_url}}));
  EXPECT_TRUE(server.has_header(upload, "authorization"));

  EXPECT_EQ(app.ok("get_account_profile")["avatarAvailable"], true);
  EXPECT_EQ(app.ok("load_account_avatar"), json({{"dataUrl", data_url}}));
  const json download = server.requests_to("/media/avatars/7").at(0);
  // The picture lives on the API origin, so it is fetched with the session.
  EXPECT_EQ(server.header(download, "authorization"), "Bearer " + testing::fingerprint(kToken));
  EXPECT_FALSE(server.has_header(download, "x-platform"));
}

TEST_F(AccountOnStandin, AvatarPickerOutcomes) {
  EXPECT_EQ(app.ok("update_account_avatar"), json({{"cancelled", true}, {"dataUrl", nullptr}}));
  struct Case {
    std::string name;
    std::string bytes;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"note.png", testing::picture("text", 300), "ACCOUNT_AVATAR_INVALID_TYPE"},
      {"tiny.png", testing::picture("png", 63), "ACCOUNT_AVATAR_INVALID_SIZE"},
      {"huge.png", testing::picture("png", kMaxAvatarBytes + 1), "ACCOUNT_AVATAR_INVALID_SIZE"},
  };
  for (const auto& c : cases) {
    app.dialogs.choice = file(c.name, c.bytes);
    EXPECT_EQ(app.error("update_account_avatar"), c.expected) << c.name;
  }
  app.dialogs.choice = "https://cdn.kestrane.app/face.png";
  EXPECT_EQ(app.error("update_account_avatar"), "ACCOUNT_AVATAR_INVALID_PATH");
  EXPECT_TRUE(server.requests_to("/v1/users/update_user").empty());

  app.dialogs.choice = file("face.webp", testing::picture("webp", 100));
  fault("/v1/users/update_user", {{"body", json{{"error", 1}, {"message", repeat("x", 241)}}.dump()}});
  EXPECT_EQ(app.error("update_account_avatar"), "ACCOUNT_AVATAR_UPDATE_FAILED");
  fault("/v1/users/update_user", {{"drop", "before_head"}});
  EXPECT_EQ(app.error("update_account_avatar"), "ACCOUNT_AVATAR_UPDATE_NETWORK_ERROR");
  fault("/v1/users/update_user", {{"unauthorized", true}});
  EXPECT_EQ(app.error("update_account_avatar"), "AUTH_EXPIRED");
  EXPECT_EQ(server.requests_to("/v1/users/update_user").size(), 3u);

  // Signed out: no dialog at all.
  const int opened = app.dialogs.opened;
  EXPECT_EQ(app.error("update_account_avatar"), "AUTH_REQUIRED");
  EXPECT_EQ(app.dialogs.opened, opened);
}

TEST_F(AccountOnStandin, AvatarAddresses) {
  const std::string own = server.origin() + "/media/avatars/7";
  struct Case {
    json avatar;
    json expected;  // the answer, or the error text
  };
  const std::string long_tail(500 - own.size(), 'x');  // with "?" 501 characters
  const std::vector<Case> cases = {
      {nullptr, json({{"dataUrl", nullptr}})},
      {"   ", json({{"dataUrl", nullptr}})},
      {own + "?" + long_tail, json({{"dataUrl", nullptr}})},
      {"https://evil.example.com/a.png", "ACCOUNT_AVATAR_URL_REJECTED"},
      {"http://127.0.0.1:" + std::to_string(server.port()) + "/media/avatars/7",
       "ACCOUNT_AVATAR_URL_REJECTED"},
      {"https://u:p@127.0.0.1:" + std::to_string(server.port()) + "/media/avatars/7",
       "ACCOUNT_AVATAR_URL_REJECTED"},
      {"https://127.0.0.1:1/media/avatars/7", "ACCOUNT_AVATAR_URL_REJECTED"},
      {own, json({{"dataUrl", nullptr}})},  // 404: no picture stored yet
  };
  for (const auto& c : cases) {
    server.patch_profile(kUser, {{"avatar", c.avatar}});
    auto answer = app.call("load_account_avatar");
    EXPECT_EQ(answer.ok() ? json(*answer) : json(answer.error()), c.expected) << c.avatar.dump();
  }
  // Exactly 500 characters is read.
  server.patch_profile(kUser, {{"avatar", own + "?" + long_tail.substr(1)}});
  fault("/media/avatars/7", {{"body", testing::picture("webp", 64)}, {"contentType", "image/png"}});
  EXPECT_EQ(app.ok("load_account_avatar")["dataUrl"],
            api::make_data_url("image/webp", testing::picture("webp", 64)));
}

TEST_F(AccountOnStandin, AvatarDownloadAnswers) {
  // The largest picture goes up and comes back whole.
  const std::string largest = testing::picture("webp", kMaxAvatarBytes);
  app.dialogs.choice = file("largest.webp", largest);
  const json uploaded = app.ok("update_account_avatar");
  ASSERT_TRUE(uploaded.contains("dataUrl"));
  const std::string data_url = uploaded["dataUrl"];
  EXPECT_EQ(data_url, api::make_data_url("image/webp", largest));
  EXPECT_EQ(app.ok("load_account_avatar")["dataUrl"], data_url);

  server.patch_profile(kUser, {{"avatar", server.origin() + "/media/avatars/7"}});
  struct Case {
    json fault;
    json expected;
  };
  const std::vector<Case> cases = {
      {{{"status", 403}}, json({{"dataUrl", nullptr}})},
      {{{"status", 404}}, json({{"dataUrl", nullptr}})},
      {{{"status", 410}}, json({{"dataUrl", nullptr}})},
      {{{"status", 500}}, "ACCOUNT_AVATAR_LOAD_FAILED"},
      {{{"status", 302}, {"headers", {{"Location", "https://evil.example.com/"}}}},
       "ACCOUNT_AVATAR_LOAD_FAILED"},
      {{{"unauthorized", true}}, "ACCOUNT_AVATAR_LOAD_FAILED"},
      {{{"drop", "before_head"}}, "ACCOUNT_AVATAR_NETWORK_ERROR"},
      {{{"body", testing::picture("webp", 63)}}, "ACCOUNT_AVATAR_INVALID_SIZE"},
      {{{"body", testing::picture("gif", 300)}, {"contentType", "image/png"}}, "ACCOUNT_AVATAR_INVALID_TYPE"},
      {{{"body", testing::picture("text", 300)}, {"contentType", "image/jpeg"}},
       "ACCOUNT_AVATAR_INVALID_TYPE"},
      {{{"bodySize", kMaxAvatarBytes + 1}}, "ACCOUNT_AVATAR_LOAD_FAILED"},
      {{{"bodySize", kMaxAvatarBytes + 1}, {"chunked", true}}, "ACCOUNT_AVATAR_INVALID_SIZE"},
      {{{"drop", "mid_body"}, {"body", testing::picture("webp", 4000)}}, "ACCOUNT_AVATAR_LOAD_FAILED"},
  };
  for (const auto& c : cases) {
    fault("/media/avatars/7", c.fault);
    auto answer = app.call("load_account_avatar");
    const json got = answer.ok() ? json(*answer) : json(answer.error());
    EXPECT_EQ(got.dump().substr(0, 200), c.expected.dump().substr(0, 200)) << c.fault.dump().substr(0, 100);
  }
  // A 401 from the picture's host is no verdict on the session.
  EXPECT_EQ(app.stored_token(), kToken);
}

// --- binding

TEST_F(AccountOnStandin, BindingWithinItsWindow) {
  EXPECT_EQ(app.ok("send_account_binding_code",
                   {{"destination", " 13900139000 "}, {"method", "phone"}, {"locale", "es"}}),
            json({{"cooldownSeconds", 60}}));
  const json dispatch = server.requests_to("/v1/sms/send").at(0);
  EXPECT_EQ(body_of(dispatch), json({{"phoneNumber", "13900139000"}, {"type", "bind"}}));
  EXPECT_FALSE(server.has_header(dispatch, "authorization"));
  EXPECT_EQ(server.header(dispatch, "x-custom-lang"), "es");
  const std::string code = server.code_for("13900139000");

  // A wrong code is the server's to refuse (in English for a Spanish request);
  // the pending record stays.
  EXPECT_EQ(bind(code == "000000" ? "111111" : "000000", "13900139000", "phone").error(),
            "The verification code is wrong or has expired.");
  const json profile = *bind(" " + code + " ", "13900139000", " phone ");
  EXPECT_EQ(profile["phone"], "13900139000");
  const json change = server.requests_to("/v1/users/change_phone").at(1);
  EXPECT_EQ(body_of(change), json({{"code", testing::fingerprint(code)}, {"phoneNumber", "13900139000"}}));
  EXPECT_TRUE(server.has_header(change, "authorization"));
  // The record is used up.
  EXPECT_EQ(bind(code, "13900139000", "phone").error(), "ACCOUNT_BIND_CODE_REQUIRED");
  EXPECT_EQ(server.requests_to("/v1/users/change_phone").size(), 2u);
}

TEST_F(AccountOnStandin, BindingRefusedLocally) {
  app.ok("send_account_binding_code", {{"destination", "New@Example.com"}, {"method", "email"}});
  const std::string code = server.code_for("new@example.com");
  struct Case {
    const char* what;
    std::function<void()> before;
    std::string destination;
    std::string method;
    const char* expected;
  };
  const auto age = [&](std::uint64_t seconds) {
    app.auth.pending_binding.with([&](auto& b) { b->sent_at -= seconds; });
  };
  const std::vector<Case> cases = {
      {"other method", [] {}, "13900139000", "phone", "ACCOUNT_BIND_CODE_REQUIRED"},
      {"other address", [] {}, "other@example.com", "email", "ACCOUNT_BIND_CODE_REQUIRED"},
      {"capital method", [] {}, "new@example.com", "Email", "INVALID_ACCOUNT_BIND_METHOD"},
      {"bad code", [] {}, "new@example.com", "email", "INVALID_VERIFICATION_CODE"},
      {"after the window", [&] { age(700); }, "new@example.com", "email", "ACCOUNT_BIND_CODE_REQUIRED"},
  };
  for (const auto& c : cases) {
    c.before();
    EXPECT_EQ(bind(std::string(c.what) == "bad code" ? "12a456" : code, c.destination, c.method).error(),
              c.expected)
        << c.what;
  }
  EXPECT_TRUE(server.requests_to("/v1/users/change_email").empty());

  // Case-folded and within the window again: sent.
  app.ok("send_account_binding_code", {{"destination", "NEW@example.com"}, {"method", "email"}});
  EXPECT_EQ(bind(server.code_for("new@example.com"), "new@EXAMPLE.com", "email")->at("email"),
            "new@example.com");
}

TEST_F(AccountOnStandin, BindingAcrossSessionChanges) {
  app.ok("send_account_binding_code", {{"destination", "13900139000"}, {"method", "phone"}});
  const std::string code = server.code_for("13900139000");
  // A refresh moves the generation on.
  app.put_session(kToken, testing::now_seconds() + 3600);
  EXPECT_EQ(app.ok("ensure_session")["refreshed"], true);
  EXPECT_EQ(bind(code, "13900139000", "phone").error(), "ACCOUNT_BIND_CODE_REQUIRED");

  app.ok("send_account_binding_code", {{"destination", "13900139000"}, {"method", "phone"}});
  EXPECT_TRUE(app.ok("sign_out").is_null());
  EXPECT_EQ(bind(server.code_for("13900139000"), "13900139000", "phone").error(), "AUTH_REQUIRED");
  EXPECT_FALSE(*app.auth.pending_binding.with([](auto& b) { return b.has_value(); }));
  EXPECT_EQ(app.error("send_account_binding_code", {{"destination", "13900139000"}, {"method", "fax"}}),
            "AUTH_REQUIRED");
  EXPECT_EQ(bind("123456", "13900139000", "fax").error(), "INVALID_ACCOUNT_BIND_METHOD");
  EXPECT_TRUE(server.requests_to("/v1/users/change_phone").empty());
}

TEST_F(AccountOnStandin, BindingServerAnswers) {
  EXPECT_EQ(app.error("send_account_binding_code", {{"destination", "a@b.cn"}, {"method", "email "}}),
            "INVALID_ACCOUNT_BIND_METHOD");
  struct Case {
    const char* path;
    json fault;
    std::string expected;
  };
  const std::string spaced = " " + repeat("m", 238) + " ";
  const std::vector<Case> dispatch = {
      {"/v1/email/send", {{"unauthorized", true}}, "登录已失效，请重新登录"},
      {"/v1/email/send",
       {{"body", json{{"error", 1}, {"message", repeat("m", 241)}}.dump()}},
       "ACCOUNT_BIND_CODE_FAILED"},
      {"/v1/email/send",
       {{"body", json{{"error", 1}, {"message", "  "}}.dump()}},
       "ACCOUNT_BIND_CODE_FAILED"},
      {"/v1/email/send", {{"body", json{{"error", 1}, {"message", spaced}}.dump()}}, spaced},
      {"/v1/email/send", {{"drop", "before_head"}}, "ACCOUNT_BIND_CODE_NETWORK_ERROR"},
  };
  for (const auto& c : dispatch) {
    fault(c.path, c.fault);
    EXPECT_EQ(app.error("send_account_binding_code", {{"destination", "a@b.cn"}, {"method", "email"}}),
              c.expected);
  }
  EXPECT_EQ(app.stored_token(), kToken);
  EXPECT_FALSE(*app.auth.pending_binding.with([](auto& b) { return b.has_value(); }));
  EXPECT_FALSE(app.auth.code_dispatch_busy.load());

  app.ok("send_account_binding_code", {{"destination", "a@b.cn"}, {"method", "email"}});
  const std::string code = server.code_for("a@b.cn");
  const std::vector<Case> change = {
      {"/v1/users/change_email",
       {{"body", json{{"error", 1}, {"message", repeat("m", 241)}}.dump()}},
       "ACCOUNT_BIND_FAILED"},
      {"/v1/users/change_email", {{"body", json{{"error", 1}, {"message", spaced}}.dump()}}, spaced},
      {"/v1/users/change_email", {{"drop", "before_head"}}, "ACCOUNT_BIND_NETWORK_ERROR"},
      {"/v1/users/change_email", {{"status", 500}}, "账号绑定更新暂不可用（500）"},
  };
  for (const auto& c : change) {
    fault(c.path, c.fault);
    EXPECT_EQ(bind(code, "a@b.cn", "email").error(), c.expected);
  }
  EXPECT_EQ(bind(code, "a@b.cn", "email")->at("email"), "a@b.cn");

  app.ok("send_account_binding_code", {{"destination", "c@d.cn"}, {"method", "email"}});
  fault("/v1/users/change_email", {{"unauthorized", true}});
  EXPECT_EQ(bind(server.code_for("c@d.cn"), "c@d.cn", "email").error(), "AUTH_EXPIRED");
  EXPECT_FALSE(app.store.peek());
}

// --- closing

TEST_F(AccountOnStandin, ClosingAndCancelling) {
  for (const char* typed : {"confirm", " CONFIRM", "CONFIRM ", "ＣＯＮＦＩＲＭ"}) {
    EXPECT_EQ(app.error("close_account", {{"confirmation", typed}}), "ACCOUNT_CLOSE_CONFIRMATION_REQUIRED");
  }
  EXPECT_TRUE(server.requests().empty());

  json profile = app.ok("close_account", {{"confirmation", "CONFIRM"}, {"locale", "zh-Hant"}});
  EXPECT_EQ(profile["status"], 1);
  EXPECT_TRUE(profile["willCloseAt"].is_string());
  const json closing = server.requests_to("/v1/users/close_user").at(0);
  EXPECT_EQ(closing["body"], "");
  EXPECT_EQ(server.header(closing, "x-custom-lang"), "zh-Hant");
  EXPECT_EQ(app.stored_token(), kToken);  // closing does not sign out

  profile = app.ok("cancel_account_closure");
  EXPECT_EQ(profile["status"], 0);
  EXPECT_TRUE(profile["willCloseAt"].is_null());
  EXPECT_EQ(app.error("cancel_account_closure"), "账号未处于注销流程");

  // A successful answer's data is not the profile: the profile is read again.
  fault("/v1/users/close_user", {{"body", R"({"data":{"status":1,"nickname":"假"},"error":0})"}});
  EXPECT_EQ(app.ok("close_account", {{"confirmation", "CONFIRM"}})["nickname"], "用户7");
}

TEST_F(AccountOnStandin, ClosingFailures) {
  struct Case {
    const char* command;
    json fault;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"close_account",
       {{"body", json{{"error", 1}, {"message", repeat("注", 240)}}.dump()}},
       repeat("注", 240)},
      {"close_account",
       {{"body", json{{"error", 1}, {"message", repeat("注", 241)}}.dump()}},
       "ACCOUNT_CLOSE_FAILED"},
      {"close_account", {{"body", R"({"error":1,"message":"   "})"}}, "ACCOUNT_CLOSE_FAILED"},
      {"close_account", {{"drop", "before_head"}}, "ACCOUNT_CLOSE_NETWORK_ERROR"},
      {"close_account", {{"status", 500}, {"body", ""}}, "账号注销暂不可用（500）"},
      {"cancel_account_closure", {{"body", R"({"error":1})"}}, "ACCOUNT_CLOSE_CANCEL_FAILED"},
      {"cancel_account_closure", {{"drop", "before_head"}}, "ACCOUNT_CLOSE_CANCEL_NETWORK_ERROR"},
      {"cancel_account_closure", {{"malformed", true}}, "撤销账号注销返回了无法识别的结果"},
  };
  for (const auto& c : cases) {
    const bool close = std::string(c.command) == "close_account";
    fault(close ? "/v1/users/close_user" : "/v1/users/cancel_close_user", c.fault);
    EXPECT_EQ(app.error(c.command, close ? json{{"confirmation", "CONFIRM"}} : json::object()), c.expected);
  }
  EXPECT_EQ(server.requests_to("/v1/users/close_user").size(), 5u);

  fault("/v1/users/close_user", {{"unauthorized", true}});
  EXPECT_EQ(app.error("close_account", {{"confirmation", "CONFIRM"}}), "AUTH_EXPIRED");
  EXPECT_FALSE(app.store.peek());
  EXPECT_EQ(app.error("close_account", {{"confirmation", "CONFIRM"}}), "AUTH_REQUIRED");
  EXPECT_EQ(app.error("cancel_account_closure"), "AUTH_REQUIRED");
  EXPECT_EQ(app.error("close_account", {{"confirmation", "confirm"}}), "ACCOUNT_CLOSE_CONFIRMATION_REQUIRED");
}

TEST_F(AccountOnStandin, NoSecretInAnyAnswer) {
  app.ok("get_account_profile");
  app.ok("send_account_binding_code", {{"destination", "a@b.cn"}, {"method", "email"}});
  const std::string code = server.code_for("a@b.cn");
  bind(code, "a@b.cn", "email");
  app.ok("close_account", {{"confirmation", "CONFIRM"}});
  EXPECT_EQ(app.answers.find(kToken), std::string::npos);
  EXPECT_EQ(app.answers.find(code), std::string::npos);
  EXPECT_EQ(server.output().find(kToken), std::string::npos);
}

}  // namespace
}  // namespace kestrane::auth
