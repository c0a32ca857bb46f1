// The hexagram commands on the road: against the stand-in (its routes, its
// pictures, its faults) and against a bare TLS server for the picture
// answers the stand-in cannot give (any bytes, any head).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../api/memory_secret_store.hpp"
#include "../api/standin_fixture.hpp"
#include "../local/local_fixture.hpp"
#include "api/session.hpp"
#include "divination/hexagram_content.hpp"
#include "platform/services.hpp"

namespace kestrane::divination {
namespace {

using kestrane::testing::RawServer;
using kestrane::testing::run_to_end;
using kestrane::testing::StandinProcess;

constexpr const char* kToken = "hexagram-test-token-0001";

std::string header_of(const json& request, const std::string& name) {
  for (const auto& h : request["headers"])
    if (h[0] == name) return h[1];
  return "";
}

class HexagramOnStandin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<StandinProcess>(); }
  static void TearDownTestSuite() { server_.reset(); }

  HexagramOnStandin() {
    server().control("DELETE", "/__standin/faults");
    server().control("DELETE", "/__standin/requests");
    auth.server = server().settings();
    services.secrets = &store;
  }

  static StandinProcess& server() { return *server_; }

  void sign_in() {
    server().add_session(kToken, 9);
    store.put(api::encode_stored_session(api::StoredSession{4'000'000'000, kToken, 1}));
  }

  // Each answer as the page receives it.
  template <class T>
  static CommandAnswer answered(Result<T> result) {
    if (!result) return err(result.error());
    return to_answer(*result);
  }
  CommandAnswer content(std::uint64_t number, std::optional<std::string> locale = std::nullopt) {
    return answered(
        run_to_end(get_hexagram_content(auth, &services, number, std::move(locale), server().origin())));
  }
  CommandAnswer image(std::string kind, std::uint64_t number) {
    return answered(
        run_to_end(get_hexagram_image(auth, &services, std::move(kind), number, server().origin())));
  }
  CommandAnswer analysis(std::string lines, std::optional<std::string> locale = std::nullopt) {
    return answered(
        run_to_end(get_daily_hexagram_analysis(auth, &services, std::move(lines), std::move(locale))));
  }
  void answer_with(const std::string& path, const json& body) {
    server().fault({{"path", path}, {"body", body.dump()}});
  }

  static std::unique_ptr<StandinProcess> server_;
  api::AuthState auth;
  api::MemorySecretStore store;
  platform::Services services;
};

std::unique_ptr<StandinProcess> HexagramOnStandin::server_;

TEST_F(HexagramOnStandin, ContentOfTheServerIsDecoded) {
  auto answer = content(11);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ((*answer)["number"], 11);
  EXPECT_EQ((*answer)["name"], "泰");
  EXPECT_EQ((*answer)["source"], "remote");
  EXPECT_EQ((*answer)["fallback"], false);
  EXPECT_EQ((*answer)["imageGuaxiang"], server().origin() + "/dumar/64hexagram_guaxiang/11.webp");
  EXPECT_EQ((*answer)["imageFolk"], server().origin() + "/dumar/64hexagram_folk/11.webp");
  EXPECT_EQ((*answer)["zhanduanData"]["yao"].size(), 6u);
  EXPECT_TRUE((*answer)["zhanduanData"]["gua"]["summary"].is_string());

  const json sent = server().requests_to("/v1/hexagram/content/11");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["method"], "GET");
  EXPECT_EQ(header_of(sent[0], "x-custom-lang"), "zh-Hans");
  EXPECT_EQ(header_of(sent[0], "authorization"), "");
}

TEST_F(HexagramOnStandin, ContentLocaleIsNormalised) {
  auto english = content(1, "en");
  ASSERT_TRUE(english.ok()) << english.error();
  auto odd = content(2, "../etc");
  ASSERT_TRUE(odd.ok()) << odd.error();
  EXPECT_EQ(header_of(server().requests_to("/v1/hexagram/content/1")[0], "x-custom-lang"), "en");
  EXPECT_EQ(header_of(server().requests_to("/v1/hexagram/content/2")[0], "x-custom-lang"), "zh-Hans");
}

TEST_F(HexagramOnStandin, NumbersOutsideTheSequenceSendNothing) {
  EXPECT_EQ(content(0).error(), "INVALID_HEXAGRAM_NUMBER");
  EXPECT_EQ(content(65).error(), "INVALID_HEXAGRAM_NUMBER");
  EXPECT_EQ(image("guaxiang", 0).error(), "INVALID_HEXAGRAM_NUMBER");
  EXPECT_EQ(image("folk", 65).error(), "INVALID_HEXAGRAM_NUMBER");
  EXPECT_EQ(image("Guaxiang", 1).error(), "INVALID_HEXAGRAM_IMAGE_KIND");
  EXPECT_EQ(image("64hexagram_guaxiang", 1).error(), "INVALID_HEXAGRAM_IMAGE_KIND");
  EXPECT_EQ(image(" folk", 1).error(), "INVALID_HEXAGRAM_IMAGE_KIND");
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(HexagramOnStandin, ArgumentsThatDoNotDecodeAreRefusedBeforeTheBody) {
  local::testing::LocalCommands app;
  register_hexagram_commands(app.bodies);
  app.auth.server = server().settings();
  EXPECT_NE(app.error("get_hexagram_content", {{"number", 300}}), "INVALID_HEXAGRAM_NUMBER");
  EXPECT_NE(app.error("get_hexagram_image", {{"number", 1}}), "INVALID_HEXAGRAM_IMAGE_KIND");
  EXPECT_EQ(app.error("get_hexagram_image", {{"kind", "folk"}, {"number", 0}}), "INVALID_HEXAGRAM_NUMBER");
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(HexagramOnStandin, ContentFailures) {
  const std::string path = "/v1/hexagram/content/11";
  struct Case {
    const char* what;
    json body;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"server message", {{"data", nullptr}, {"error", 500}, {"message", "服务繁忙"}}, "服务繁忙"},
      {"message of 240",
       {{"data", nullptr}, {"error", 1}, {"message", std::string(240, 'm')}},
       std::string(240, 'm')},
      {"message of 241",
       {{"data", nullptr}, {"error", 1}, {"message", std::string(241, 'm')}},
       "HEXAGRAM_CONTENT_LOAD_FAILED"},
      {"blank message", {{"data", nullptr}, {"error", 1}, {"message", "  "}}, "HEXAGRAM_CONTENT_LOAD_FAILED"},
      {"no data", {{"data", nullptr}, {"error", 0}}, "HEXAGRAM_CONTENT_INVALID_RESPONSE"},
      {"another hexagram", {{"data", {{"number", 12}}}, {"error", 0}}, "HEXAGRAM_CONTENT_INVALID_RESPONSE"},
  };
  for (const auto& c : cases) {
    answer_with(path, c.body);
    EXPECT_EQ(content(11).error(), c.error) << c.what;
  }
  server().fault({{"path", path}, {"bodySize", 4'194'305}});
  EXPECT_EQ(content(11).error(), "卦象内容返回内容异常");
}

TEST_F(HexagramOnStandin, PicturesOfBothStylesAreServed) {
  for (const char* kind : {"guaxiang", "folk"}) {
    for (std::uint64_t n : {1u, 11u, 64u}) {
      auto answer = image(kind, n);
      ASSERT_TRUE(answer.ok()) << kind << n << ": " << answer.error();
      // "RIFF" in Base64.
      EXPECT_EQ((*answer)["dataUrl"].get<std::string>().rfind("data:image/webp;base64,UklGR", 0), 0u);
    }
  }
  const json sent = server().requests_to("/dumar/64hexagram_folk/11.webp");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(header_of(sent[0], "x-custom-lang"), "");
  EXPECT_EQ(header_of(sent[0], "x-platform"), "linux");
}

TEST_F(HexagramOnStandin, PictureFaults) {
  server().fault({{"path", "/dumar/64hexagram_guaxiang/5.webp"}, {"status", 404}, {"body", "gone"}});
  EXPECT_EQ(image("guaxiang", 5).error(), "HEXAGRAM_IMAGE_LOAD_FAILED_404");
  server().fault({{"path", "/dumar/64hexagram_guaxiang/6.webp"}, {"drop", "before_head"}, {"times", 2}});
  EXPECT_EQ(image("guaxiang", 6).error(), "HEXAGRAM_IMAGE_NETWORK_ERROR");
}

TEST_F(HexagramOnStandin, DailyAnalysisChecksTheLinesBeforeTheSession) {
  for (const char* bad : {"11100", "1110001", "111200", " 111000"}) {
    EXPECT_EQ(analysis(bad).error(), "INVALID_DAILY_HEXAGRAM_LINES") << bad;
  }
  EXPECT_EQ(store.loads, 0);
  EXPECT_EQ(analysis("111000").error(), "AUTH_REQUIRED");
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(HexagramOnStandin, DailyAnalysisOfTheSignedInUser) {
  sign_in();
  auto answer = analysis("111000", "en");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ((*answer)["hexagramNumber"], 11);
  EXPECT_EQ((*answer)["fullName"], "Tai - Peace");
  EXPECT_FALSE((*answer)["answerContent"].get<std::string>().empty());

  const json sent = server().requests_to("/v1/hexagram/getDailyAnalysis");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["method"], "POST");
  EXPECT_EQ(sent[0]["body"], R"({"yinYangString":"111000"})");
  EXPECT_EQ(header_of(sent[0], "x-custom-lang"), "en");
  EXPECT_EQ(header_of(sent[0], "authorization").rfind("Bearer ", 0), 0u);
}

TEST_F(HexagramOnStandin, DailyAnalysisFailures) {
  sign_in();
  const std::string path = "/v1/hexagram/getDailyAnalysis";
  struct Case {
    const char* what;
    json body;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"message of 240",
       {{"data", nullptr}, {"error", 1}, {"message", std::string(240, 'x')}},
       std::string(240, 'x')},
      {"message of 241",
       {{"data", nullptr}, {"error", 1}, {"message", std::string(241, 'x')}},
       "DAILY_HEXAGRAM_ANALYSIS_FAILED"},
      {"no data", {{"error", 0}}, "DAILY_HEXAGRAM_ANALYSIS_INVALID_RESPONSE"},
      {"number 0",
       {{"data", {{"hexagramNumber", 0}}}, {"error", 0}},
       "DAILY_HEXAGRAM_ANALYSIS_INVALID_RESPONSE"},
      {"number 65",
       {{"data", {{"hexagramNumber", 65}}}, {"error", 0}},
       "DAILY_HEXAGRAM_ANALYSIS_INVALID_RESPONSE"},
  };
  for (const auto& c : cases) {
    answer_with(path, c.body);
    EXPECT_EQ(analysis("111000").error(), c.error) << c.what;
  }
  // Sent once only: a transport failure is not repeated.
  server().control("DELETE", "/__standin/requests");
  server().fault({{"path", path}, {"drop", "before_head"}});
  EXPECT_EQ(analysis("111000").error(), "DAILY_HEXAGRAM_ANALYSIS_NETWORK_ERROR");
  EXPECT_EQ(server().requests_to(path).size(), 1u);

  server().fault({{"path", path}, {"unauthorized", true}});
  EXPECT_EQ(analysis("111000").error(), "AUTH_EXPIRED");
  // The session that drew the 401 was the current one: it is gone.
  EXPECT_EQ(store.removes, 1);
}

// A picture answer of any head and bytes, from a bare TLS server.
std::string http_reply(const std::string& head_lines, const std::string& body, bool declare_length = true) {
  std::string reply = "HTTP/1.1 " + head_lines + "\r\nConnection: close\r\n";
  if (declare_length) reply += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return reply + "\r\n" + body;
}

std::string webp_of(std::size_t size) {
  std::string bytes(size, 'w');
  bytes.replace(0, 12, std::string("RIFF\0\0\0\0WEBP", 12));
  return bytes;
}

TEST(HexagramImageAnswers, HeadAndBytesAreChecked) {
  const std::string webp = webp_of(64);
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR";
  const std::string jpeg = "\xFF\xD8\xFF\xE0JFIF";
  constexpr std::size_t kLimit = 4'194'304;
  struct Case {
    const char* what;
    std::string reply;
    std::string expected;  // a data URL prefix, or an error text
  };
  const std::vector<Case> cases = {
      {"webp with a parameter", http_reply("200 OK\r\nContent-Type: image/webp; q=1", webp),
       "data:image/webp;base64,"},
      {"no content type", http_reply("200 OK", webp), "data:image/webp;base64,"},
      {"png", http_reply("200 OK\r\nContent-Type: image/png", png), "data:image/png;base64,iVBORw0KGg"},
      {"jpeg", http_reply("200 OK\r\nContent-Type: image/jpeg", jpeg), "data:image/jpeg;base64,/9j/"},
      {"upper-case type", http_reply("200 OK\r\nContent-Type: IMAGE/WEBP", webp),
       "HEXAGRAM_IMAGE_INVALID_RESPONSE"},
      {"png said, webp sent", http_reply("200 OK\r\nContent-Type: image/png", webp),
       "HEXAGRAM_IMAGE_INVALID_RESPONSE"},
      {"not a picture", http_reply("200 OK\r\nContent-Type: image/webp", "<html>"),
       "HEXAGRAM_IMAGE_INVALID_RESPONSE"},
      {"a RIFF file that is not WebP", http_reply("200 OK", std::string("RIFF\0\0\0\0WAVEfmt ", 16)),
       "HEXAGRAM_IMAGE_INVALID_RESPONSE"},
      {"empty", http_reply("200 OK", ""), "HEXAGRAM_IMAGE_INVALID_RESPONSE"},
      {"exactly the limit", http_reply("200 OK", webp_of(kLimit)), "data:image/webp;base64,"},
      {"declared above the limit", http_reply("200 OK", webp_of(kLimit + 1)), "HEXAGRAM_IMAGE_TOO_LARGE"},
      {"streamed above the limit", http_reply("200 OK", webp_of(kLimit + 1), false),
       "HEXAGRAM_IMAGE_INVALID_RESPONSE"},
      {"cut short", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 500\r\n\r\n" + webp,
       "HEXAGRAM_IMAGE_READ_FAILED"},
      {"not found", http_reply("404 Not Found", "no"), "HEXAGRAM_IMAGE_LOAD_FAILED_404"},
      {"redirect", http_reply("302 Found\r\nLocation: https://127.0.0.1:1/x.webp", ""),
       "HEXAGRAM_IMAGE_LOAD_FAILED_302"},
  };
  for (const auto& c : cases) {
    RawServer site(true, c.reply);
    api::AuthState auth;
    auth.server = site.settings();
    auto answer = run_to_end(get_hexagram_image(auth, nullptr, "guaxiang", 11, site.origin()));
    if (c.expected.rfind("data:", 0) == 0) {
      ASSERT_TRUE(answer.ok()) << c.what << ": " << answer.error();
      EXPECT_EQ(answer->data_url.rfind(c.expected, 0), 0u) << c.what;
    } else {
      EXPECT_EQ(answer.ok() ? "(a picture)" : answer.error(), c.expected) << c.what;
    }
    ASSERT_FALSE(site.heads().empty()) << c.what;
    EXPECT_EQ(site.heads()[0].rfind("GET /dumar/64hexagram_guaxiang/11.webp HTTP/1.1\r\n", 0), 0u) << c.what;
  }
}

TEST(HexagramImageAnswers, AnUnavailableSiteIsAskedTwice) {
  RawServer site(true, http_reply("503 Service Unavailable", "busy"));
  api::AuthState auth;
  auth.server = site.settings();
  auto answer = run_to_end(get_hexagram_image(auth, nullptr, "folk", 64, site.origin()));
  EXPECT_EQ(answer.ok() ? "" : answer.error(), "HEXAGRAM_IMAGE_LOAD_FAILED_503");
  EXPECT_EQ(site.heads().size(), 2u);
  EXPECT_EQ(site.heads()[0].rfind("GET /dumar/64hexagram_folk/64.webp ", 0), 0u);
}

}  // namespace
}  // namespace kestrane::divination
