// The input and answer rules of sign-in and account, as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "api/images.hpp"
#include "api/response.hpp"
#include "auth/account_avatar.hpp"
#include "auth/account_binding.hpp"
#include "auth/account_profile.hpp"
#include "auth/code_login.hpp"
#include "auth/common.hpp"
#include "auth/qr_login.hpp"
#include "auth_fixture.hpp"
#include "build_config.hpp"
#include "core/settings.hpp"

namespace kestrane::auth {
namespace {

using nlohmann::json;

struct TextCase {
  std::string input;
  std::optional<std::string> expected;  // nothing: refused
};

TEST(LoginDestination, Phones) {
  const std::vector<TextCase> cases = {
      {"13800138000", "13800138000"},
      {"  13800138000\t", "13800138000"},
      {"123456789", "123456789"},
      {"123456789012345", "123456789012345"},
      {"12345678", std::nullopt},
      {"1234567890123456", std::nullopt},
      {"+8613800138000", std::nullopt},
      {"138 0013 8000", std::nullopt},
      {"138-0013-8000", std::nullopt},
      {"", std::nullopt},
      {"１３８００１３８０００", std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = validate_login_destination(c.input, true);
    if (c.expected) {
      ASSERT_TRUE(r.ok()) << c.input;
      EXPECT_EQ(*r, *c.expected);
    } else {
      ASSERT_FALSE(r.ok()) << c.input;
      EXPECT_EQ(r.error(), "INVALID_PHONE");
    }
  }
}

TEST(LoginDestination, Emails) {
  const std::string local242(242, 'a');
  const std::vector<TextCase> cases = {
      {"  User.Name@Example.COM ", "user.name@example.com"},
      {"a@b.c", "a@b.c"},
      {"ÄÖ@Bücher.DE", "äö@bücher.de"},
      {local242 + "@example.com", local242 + "@example.com"},  // 254 bytes
      {local242 + "a@example.com", std::nullopt},              // 255 bytes
      {"userexample.com", std::nullopt},
      {"a@@b.com", std::nullopt},
      {"a@b@c.com", std::nullopt},
      {"@example.com", std::nullopt},
      {"a@localhost", std::nullopt},
      {"a@.example.com", std::nullopt},
      {"a@example.com.", std::nullopt},
      {"a b@example.com", std::nullopt},
      {"a\x01@example.com", std::nullopt},
      {"a\xC2\x85@example.com", std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = validate_login_destination(c.input, false);
    if (c.expected) {
      ASSERT_TRUE(r.ok()) << c.input;
      EXPECT_EQ(*r, *c.expected);
    } else {
      ASSERT_FALSE(r.ok()) << c.input;
      EXPECT_EQ(r.error(), "INVALID_EMAIL");
    }
  }
}

TEST(VerificationCode, LengthsAndDigits) {
  const std::vector<TextCase> cases = {
      {"123456", "123456"},      {" 123456 ", "123456"},       {"123456789", "123456789"},
      {"12345", std::nullopt},   {"1234567890", std::nullopt}, {"12345a", std::nullopt},
      {"123 456", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = validate_verification_code(c.input);
    if (c.expected) {
      ASSERT_TRUE(r.ok()) << c.input;
      EXPECT_EQ(*r, *c.expected);
    } else {
      ASSERT_FALSE(r.ok()) << c.input;
      EXPECT_EQ(r.error(), "INVALID_VERIFICATION_CODE");
    }
  }
}

TEST(DisplayName, FirstTextKeyDecides) {
  const std::vector<std::pair<json, std::optional<std::string>>> cases = {
      {json{{"nick_name", "  小岚 "}}, "小岚"},
      {json{{"nick_name", "  "}, {"name", "Lan"}}, std::nullopt},
      {json{{"nick_name", 7}, {"name", " Lan "}}, "Lan"},
      {json{{"user_name", "lan01"}}, "lan01"},
      {json{{"nick_name", nullptr}, {"name", nullptr}, {"user_name", "u"}}, "u"},
      {json::array({"x"}), std::nullopt},
      {json("name"), std::nullopt},
  };
  for (const auto& [user, expected] : cases) EXPECT_EQ(read_display_name(user), expected) << user.dump();
  EXPECT_EQ(read_display_name(std::nullopt), std::nullopt);
}

QrLoginSessionData good_qr() {
  return {std::string(24, 's'), std::string(32, 'b'), "https://", 1000, "2030-01-01T00:00:00Z"};
}

TEST(QrSession, LimitsOfTheCreateAnswer) {
  struct Case {
    const char* what;
    std::function<void(QrLoginSessionData&)> change;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"as given", [](auto&) {}, true},
      {"interval 10000", [](auto& d) { d.poll_interval_ms = 10000; }, true},
      {"interval 999", [](auto& d) { d.poll_interval_ms = 999; }, false},
      {"interval 10001", [](auto& d) { d.poll_interval_ms = 10001; }, false},
      {"id 64", [](auto& d) { d.session_id = std::string(64, 'i'); }, true},
      {"id 23", [](auto& d) { d.session_id = std::string(23, 'i'); }, false},
      {"id 65", [](auto& d) { d.session_id = std::string(65, 'i'); }, false},
      {"secret 256", [](auto& d) { d.browser_secret = std::string(256, 'b'); }, true},
      {"secret 31", [](auto& d) { d.browser_secret = std::string(31, 'b'); }, false},
      {"secret 257", [](auto& d) { d.browser_secret = std::string(257, 'b'); }, false},
      {"payload 7", [](auto& d) { d.qr_payload = "https:/"; }, false},
      {"payload http", [](auto& d) { d.qr_payload = "http://kestrane.app/q"; }, false},
      {"payload capitals", [](auto& d) { d.qr_payload = "HTTPS://kestrane.app/q"; }, false},
      // The id goes into a path and the secret into a header.
      {"id with a space", [](auto& d) { d.session_id = std::string(23, 'i') + " x"; }, false},
      {"id with a line feed", [](auto& d) { d.session_id = std::string(24, 'i') + "\n"; }, false},
      {"id not ASCII", [](auto& d) { d.session_id = std::string(22, 'i') + "码"; }, false},
      {"secret with CR LF", [](auto& d) { d.browser_secret = std::string(32, 'b') + "\r\nx-evil: 1"; },
       false},
      {"secret with DEL", [](auto& d) { d.browser_secret = std::string(32, 'b') + "\x7f"; }, false},
  };
  for (const auto& c : cases) {
    auto d = good_qr();
    c.change(d);
    EXPECT_EQ(is_acceptable_qr_session(d), c.accepted) << c.what;
  }
}

TEST(QrSession, DecodingWantsEveryKeyInItsType) {
  const json good = {{"sessionId", "s"},       {"browserSecret", "b"}, {"qrPayload", "https://x"},
                     {"pollIntervalMs", 2000}, {"expiresAt", "t"},     {"other", 1}};
  EXPECT_TRUE(decode_qr_session_data(good));
  for (const char* key : {"sessionId", "browserSecret", "qrPayload", "pollIntervalMs", "expiresAt"}) {
    json missing = good;
    missing.erase(key);
    EXPECT_FALSE(decode_qr_session_data(missing)) << key;
  }
  for (const json& interval : {json("2000"), json(-1), json(2000.5)}) {
    json wrong = good;
    wrong["pollIntervalMs"] = interval;
    EXPECT_FALSE(decode_qr_session_data(wrong)) << interval.dump();
  }
}

TEST(QrSession, PathSegmentIsEncoded) {
  EXPECT_EQ(qr_session_path("abcDEF-123_x.y~z"), "abcDEF-123_x.y~z");
  EXPECT_EQ(qr_session_path("../users/close_user?x#y"), "..%2Fusers%2Fclose_user%3Fx%23y");
  EXPECT_EQ(qr_device_label(), "岚杉 / Kestrane Desktop 1.0.1");
}

TEST(ServerMessage, CapOf240Characters) {
  const std::string cjk240 = [] {
    std::string s;
    for (int i = 0; i < 240; ++i) s += "码";
    return s;
  }();
  const std::string spaced = " " + std::string(238, 'm') + " ";
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {cjk240, cjk240}, {cjk240 + "码", "CODE"}, {spaced, spaced}, {" " + spaced, "CODE"}, {"   \t ", "CODE"},
      {"", "CODE"},     {std::nullopt, "CODE"},
  };
  for (const auto& [message, expected] : cases) {
    api::ApiEnvelope envelope;
    envelope.error = 1;
    envelope.message = message;
    EXPECT_EQ(capped_server_message(envelope, "CODE"), expected);
  }
  EXPECT_EQ(server_message(std::string(""), "CODE"), "");
  EXPECT_EQ(server_message(std::nullopt, "CODE"), "CODE");
}

// Where no server answers: the profile's avatar check names no API host.
const ApiSettings kNowhere = ApiSettings::of("https://api.invalid");

TEST(AccountProfile, NormalisingTheServerRecord) {
  const json defaults = to_answer(normalize_account_profile(kNowhere, json::object()));
  EXPECT_EQ(
      defaults.dump(),
      R"({"avatarAvailable":false,"birthTimezone":"Asia/Shanghai","birthday":null,"city":"","country":"",)"
      R"("createdAt":null,"defaultBazi":null,"district":"","email":null,"gender":0,"isDST":false,)"
      R"("isTrueSun":false,"latitude":0.0,"longitude":0.0,"nickname":"","phone":null,"province":"",)"
      R"("status":0,"updatedAt":null,"willCloseAt":null})");
  EXPECT_EQ(to_answer(normalize_account_profile(kNowhere, json("text"))), AnswerJson(defaults));
  EXPECT_EQ(to_answer(normalize_account_profile(kNowhere, json::array({1, 2}))), AnswerJson(defaults));

  struct Case {
    json data;
    const char* key;
    json expected;
  };
  const std::vector<Case> cases = {
      {{{"nickName", ""}, {"nickname", "岚"}}, "nickname", ""},
      {{{"nickName", nullptr}, {"nickname", "岚"}}, "nickname", ""},
      {{{"nickname", 12345}}, "nickname", "12345"},
      {{{"nick_name", std::string(51, 'n')}}, "nickname", ""},
      {{{"name", " 岚杉 "}}, "nickname", "岚杉"},
      {{{"gender", 2}}, "gender", 0},
      {{{"gender", "1"}}, "gender", 1},
      {{{"status", -2}}, "status", -2},
      {{{"status", 7}}, "status", 0},
      {{{"latitude", 91}}, "latitude", 0.0},
      {{{"latitude", "39.9"}}, "latitude", 39.9},
      {{{"longitude", -180}}, "longitude", -180.0},
      {{{"is_dst", 1}}, "isDST", true},
      {{{"isDST", "true"}}, "isDST", false},
      {{{"isDST", "1"}}, "isDST", true},
      {{{"is_true_sun", true}}, "isTrueSun", true},
      {{{"defaultBazi", {{"bazi", "甲子乙丑丙寅丁卯"}}}}, "defaultBazi", "甲子乙丑丙寅丁卯"},
      {{{"default_bazi", "甲子乙丑"}}, "defaultBazi", nullptr},
      {{{"defaultBazi", "甲子乙丑丙寅丁卯"}}, "defaultBazi", "甲子乙丑丙寅丁卯"},
      {{{"birth_timezone", "Europe/Berlin"}}, "birthTimezone", "Europe/Berlin"},
      {{{"will_close_at", "2030-01-01T00:00:00.000Z"}}, "willCloseAt", "2030-01-01T00:00:00.000Z"},
      {{{"avatar", "https://cdn.kestrane.app/a.png"}}, "avatarAvailable", true},
      {{{"avatar", "https://evil.example.com/a.png"}}, "avatarAvailable", false},
      {{{"email", "a@b.c"}, {"phone", 13800138000LL}}, "phone", "13800138000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_answer(normalize_account_profile(kNowhere, c.data))[c.key], AnswerJson(c.expected))
        << c.data.dump();
  }
}

AccountProfileUpdateInput good_update() {
  AccountProfileUpdateInput in;
  in.birth_timezone = "Asia/Shanghai";
  in.birthday = "1990-05-01T04:30:00.000Z";
  in.nickname = "岚杉";
  in.latitude = 39.9;
  in.longitude = 116.4;
  return in;
}

TEST(AccountProfile, UpdateChecksInOrder) {
  struct Case {
    const char* what;
    std::function<void(AccountProfileUpdateInput&)> change;
    std::string expected;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"as given", [](auto&) {}, ""},
      {"city 101 and empty nickname",
       [](auto& in) {
         in.city = std::string(101, 'c');
         in.nickname = "";
       },
       "INVALID_ACCOUNT_LOCATION"},
      {"province with a tab", [](auto& in) { in.province = "河\t北"; }, "INVALID_ACCOUNT_LOCATION"},
      {"district 100", [](auto& in) { in.district = std::string(100, 'd'); }, ""},
      {"blank nickname", [](auto& in) { in.nickname = "  "; }, "INVALID_ACCOUNT_NICKNAME"},
      {"nickname 51", [](auto& in) { in.nickname = std::string(51, 'n'); }, "INVALID_ACCOUNT_NICKNAME"},
      {"nickname 50", [](auto& in) { in.nickname = std::string(50, 'n'); }, ""},
      {"nickname with C1 control", [](auto& in) { in.nickname = "a\xC2\x9F"; }, "INVALID_ACCOUNT_NICKNAME"},
      {"gender 2", [](auto& in) { in.gender = 2; }, "INVALID_ACCOUNT_GENDER"},
      {"no milliseconds", [](auto& in) { in.birthday = "1990-05-01T04:30:00Z"; }, "INVALID_ACCOUNT_BIRTHDAY"},
      {"30 February", [](auto& in) { in.birthday = "1990-02-30T04:30:00.000Z"; }, "INVALID_ACCOUNT_BIRTHDAY"},
      {"blank birthday", [](auto& in) { in.birthday = "   "; }, ""},
      {"offset zone", [](auto& in) { in.birth_timezone = "Etc/GMT+8"; }, ""},
      {"zone with space", [](auto& in) { in.birth_timezone = "Asia/ Shanghai"; }, "INVALID_ACCOUNT_TIMEZONE"},
      {"empty zone", [](auto& in) { in.birth_timezone = " "; }, "INVALID_ACCOUNT_TIMEZONE"},
      {"zone 101", [](auto& in) { in.birth_timezone = std::string(101, 'z'); }, "INVALID_ACCOUNT_TIMEZONE"},
      {"latitude 90, longitude -180",
       [](auto& in) {
         in.latitude = 90;
         in.longitude = -180;
       },
       ""},
      {"latitude 90.5", [](auto& in) { in.latitude = 90.5; }, "INVALID_ACCOUNT_COORDINATES"},
      {"longitude NaN", [](auto& in) { in.longitude = std::nan(""); }, "INVALID_ACCOUNT_COORDINATES"},
      {"true sun at longitude 0",
       [](auto& in) {
         in.is_true_sun = true;
         in.longitude = 0;
       },
       "ACCOUNT_LONGITUDE_REQUIRED"},
      {"longitude 0 without true sun", [](auto& in) { in.longitude = 0; }, ""},
  };
  for (const auto& c : cases) {
    auto in = good_update();
    c.change(in);
    auto r = validate_account_profile_update(in);
    EXPECT_EQ(r.ok() ? std::string() : r.error(), c.expected) << c.what;
  }
}

TEST(AccountProfile, UpdateBodyKeysAndValues) {
  auto in = good_update();
  in.is_true_sun = true;
  in.is_dst = true;
  in.nickname = "  岚杉 ";
  in.city = " 北京 ";
  auto clean = validate_account_profile_update(in);
  ASSERT_TRUE(clean.ok());
  EXPECT_EQ(
      compact_json(build_account_profile_update_body(*clean)),
      R"({"birth_timezone":"Asia/Shanghai","birthday":"1990-05-01T04:30:00.000Z","city":"北京","country":"",)"
      R"("district":"","gender":0,"isDST":0,"is_true_sun":1,"latitude":39.9,"longitude":116.4,)"
      R"("nick_name":"岚杉","province":""})");
  in.birthday = " ";
  EXPECT_FALSE(build_account_profile_update_body(*validate_account_profile_update(in)).contains("birthday"));
}

TEST(AccountProfile, UpdateRecordFieldTypes) {
  json record = {{"birthTimezone", "Asia/Shanghai"},
                 {"city", ""},
                 {"country", ""},
                 {"district", ""},
                 {"gender", 1},
                 {"isDST", false},
                 {"isTrueSun", false},
                 {"latitude", 30},
                 {"longitude", 120.5},
                 {"nickname", "n"},
                 {"province", ""}};
  auto in = read_record<AccountProfileUpdateInput>(record);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(in->latitude, 30.0);
  EXPECT_FALSE(in->birthday);
  const std::vector<std::pair<json, std::string>> wrong = {
      {{{"gender", 256}}, "invalid value: integer `256`, expected u8"},
      {{{"gender", -1}}, "invalid value: integer `-1`, expected u8"},
      {{{"isDST", 1}}, "invalid type: integer `1`, expected a boolean"},
      {{{"latitude", "30"}}, "invalid type: string \"30\", expected f64"},
      {{{"nickname", nullptr}}, "invalid type: null, expected a string"},
      {{{"birthday", 5}}, "invalid type: integer `5`, expected a string"},
  };
  for (const auto& [change, expected] : wrong) {
    json bad = record;
    bad.update(change);
    auto r = read_record<AccountProfileUpdateInput>(bad);
    ASSERT_FALSE(r.ok()) << change.dump();
    EXPECT_EQ(r.error(), expected);
  }
  json missing = record;
  missing.erase("province");
  EXPECT_EQ(read_record<AccountProfileUpdateInput>(missing).error(), "missing field `province`");
}

TEST(AccountAvatar, AddressAllowList) {
  const auto server = ApiSettings::of("https://api.kestrane.app");
  const std::string docs = api::parse_url(std::string(build::docs_origin) + "/")->host;
  const std::string storage = build::object_storage_domain;
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://cdn.kestrane.app/a.png", true},           {"https://" + docs + "/avatars/a.png", true},
      {"https://api.kestrane.app/media/a.png", true},     {"https://CDN.Kestrane.app:443/a.png", true},
      {"https://bucket." + storage + "/p/a.jpg", true},   {"https://a.b." + storage + "/p/a.jpg", true},
      {"https://" + storage + "/p/a.jpg", false},         {"https://evil" + storage + "/p/a.jpg", false},
      {"http://cdn.kestrane.app/a.png", false},           {"https://user@cdn.kestrane.app/a.png", false},
      {"https://user:pw@cdn.kestrane.app/a.png", false},  {"https://cdn.kestrane.app:8443/a.png", false},
      {"https://api.kestrane.app:8443/a.png", false},     {"https://evil.example.com/a.png", false},
      {"https://cdn.kestrane.app.evil.com/a.png", false}, {"cdn.kestrane.app/a.png", false},
  };
  for (const auto& [url, allowed] : cases)
    EXPECT_EQ(validate_avatar_url(server, url).has_value(), allowed) << url;

  // A loopback API of a dev build serves pictures from its own port only.
  const auto loopback = ApiSettings::of("https://127.0.0.1:18443");
  EXPECT_TRUE(validate_avatar_url(loopback, "https://127.0.0.1:18443/media/avatars/1"));
  EXPECT_FALSE(validate_avatar_url(loopback, "https://127.0.0.1:18444/media/avatars/1"));
}

TEST(AccountAvatar, ChosenPathForms) {
  for (const char* refused : {"file://server/share/a.png", "https://cdn.kestrane.app/a.png",
                              "smb://host/a.png", "file:///a%zz.png"}) {
    auto r = read_avatar_choice(refused);
    ASSERT_FALSE(r.ok()) << refused;
    EXPECT_EQ(r.error(), "ACCOUNT_AVATAR_INVALID_PATH");
  }
  EXPECT_EQ(read_avatar_choice("file:///no/such/folder/a.png").error(), "ACCOUNT_AVATAR_READ_FAILED");
}

TEST(AccountAvatar, ChosenFileSizeAndKind) {
  const auto dir = kestrane::testing::fresh_temp_dir("kestrane-avatar");
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  };
  struct Case {
    std::string name;
    std::string bytes;
    std::string expected;  // a data: URL prefix or an error code
  };
  const std::vector<Case> cases = {
      {"empty.png", "", "ACCOUNT_AVATAR_INVALID_SIZE"},
      {"small.png", testing::picture("png", 63), "ACCOUNT_AVATAR_INVALID_SIZE"},
      {"least.jpg", testing::picture("png", 64), "data:image/png;base64,"},
      {"face.jpeg", testing::picture("jpeg", 500), "data:image/jpeg;base64,"},
      {"face.webp", testing::picture("webp", 500), "data:image/webp;base64,"},
      {"face.png", testing::picture("text", 500), "ACCOUNT_AVATAR_INVALID_TYPE"},
      {"face.gif", testing::picture("gif", 500), "ACCOUNT_AVATAR_INVALID_TYPE"},
      {"largest.png", testing::picture("png", kMaxAvatarBytes), "data:image/png;base64,"},
      {"huge.png", testing::picture("png", kMaxAvatarBytes + 1), "ACCOUNT_AVATAR_INVALID_SIZE"},
  };
  for (const auto& c : cases) {
    auto r = read_avatar_choice(write(c.name, c.bytes));
    const std::string got = r.ok() ? r->substr(0, c.expected.size()) : r.error();
    EXPECT_EQ(got, c.expected) << c.name;
  }
  EXPECT_EQ(read_avatar_choice(dir).error(), "ACCOUNT_AVATAR_INVALID_SIZE");
  EXPECT_EQ(read_avatar_choice(dir / "missing.png").error(), "ACCOUNT_AVATAR_READ_FAILED");
  EXPECT_EQ(*read_avatar_choice(write("exact.png", testing::picture("png", 64))),
            api::make_data_url("image/png", testing::picture("png", 64)));
  // A file:// address of this machine names the same file.
  EXPECT_EQ(*read_avatar_choice("file://" + (dir / "exact.png").string()),
            api::make_data_url("image/png", testing::picture("png", 64)));
  std::filesystem::remove_all(dir);
}

TEST(AccountBinding, CodeIsCurrentOnlyForItsRequest) {
  const api::PendingAccountBinding pending{"a@b.cn", 5, 1000, api::BindingMethod::email};
  struct Case {
    const char* what;
    std::optional<api::PendingAccountBinding> pending;
    BindingCheck check;
    bool current;
  };
  const std::vector<Case> cases = {
      {"same, at once", pending, {"a@b.cn", api::BindingMethod::email, 5, 1000}, true},
      {"600 s later", pending, {"a@b.cn", api::BindingMethod::email, 5, 1600}, true},
      {"601 s later", pending, {"a@b.cn", api::BindingMethod::email, 5, 1601}, false},
      {"clock set back", pending, {"a@b.cn", api::BindingMethod::email, 5, 10}, true},
      {"nothing pending", std::nullopt, {"a@b.cn", api::BindingMethod::email, 5, 1000}, false},
      {"other destination", pending, {"c@b.cn", api::BindingMethod::email, 5, 1000}, false},
      {"other method", pending, {"a@b.cn", api::BindingMethod::phone, 5, 1000}, false},
      {"other session", pending, {"a@b.cn", api::BindingMethod::email, 6, 1000}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_binding_code_current(c.pending, c.check), c.current) << c.what;
}

TEST(AccountBinding, InputRecord) {
  auto in =
      read_record<AccountBindingInput>({{"code", "123456"}, {"destination", "a@b.cn"}, {"method", "email"}});
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(in->destination, "a@b.cn");
  EXPECT_EQ(
      read_record<AccountBindingInput>({{"code", 123456}, {"destination", "a@b.cn"}, {"method", "email"}})
          .error(),
      "invalid type: integer `123456`, expected a string");
  EXPECT_EQ(read_record<AccountBindingInput>({{"code", "1"}, {"method", "email"}}).error(),
            "missing field `destination`");
}

}  // namespace
}  // namespace kestrane::auth
