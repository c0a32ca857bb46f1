// Lesson video: the page's address, the request rules as tables, and the
// handler against the stand-in (descriptor routes, the video host with byte
// ranges) and its fault switches. The loopback server that carries the
// handler has tests of its own (tests/platform).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "../api/memory_secret_store.hpp"
#include "../api/standin_fixture.hpp"
#include "../auth/auth_fixture.hpp"
#include "academy/media.hpp"
#include "api/session.hpp"
#include "platform/loopback_server.hpp"
#include "platform/services.hpp"

namespace kestrane::academy {
namespace {

using kestrane::testing::run_to_end;
using kestrane::testing::StandinProcess;
using platform::SchemeAnswer;

std::string text_of(const std::vector<std::uint8_t>& body) {
  return std::string(body.begin(), body.end());
}

std::string header(const SchemeAnswer& answer, const std::string& name) {
  const std::string* value = answer.header(name);
  return value ? *value : "";
}

TEST(AcademyVideoSource, AnswersTheMediaAddressOfTheLesson) {
  const std::string origin = "http://127.0.0.1:4000/token";
  EXPECT_EQ(*get_academy_video_source(origin, 12, "en", false),
            origin + "/academy/lessons/12?locale=en&preview=0");
  EXPECT_EQ(*get_academy_video_source(origin, 12, "zh-Hant", true),
            origin + "/academy/lessons/12?locale=zh-Hant&preview=1");
  for (const std::optional<std::string>& locale :
       {std::optional<std::string>("EN"), std::optional<std::string>("fr"),
        std::optional<std::string>("zh-hant"), std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("en_US")}) {
    EXPECT_EQ(*get_academy_video_source(origin, 7, locale, false),
              origin + "/academy/lessons/7?locale=zh-Hans&preview=0");
  }
  EXPECT_EQ(*get_academy_video_source(origin, 10'000'000, "th", false),
            origin + "/academy/lessons/10000000?locale=th&preview=0");
  EXPECT_EQ(get_academy_video_source(origin, 0, "en", false).error(), "INVALID_ACADEMY_ID");
  EXPECT_EQ(get_academy_video_source(origin, 10'000'001, "en", false).error(), "INVALID_ACADEMY_ID");
  EXPECT_EQ(get_academy_video_source(origin, -3, "en", false).error(), "INVALID_ACADEMY_ID");
}

struct ParseCase {
  std::string method;
  std::string target;
  std::optional<std::string> range;
  int status;  // 0: parsed
  std::int64_t lesson = 0;
  std::string locale = "zh-Hans";
  bool preview = false;
  std::string upstream = "bytes=0-2097151";
};

TEST(MediaRequest, PathQueryRangeAndMethodAsATable) {
  const ParseCase cases[] = {
      {"GET", "/academy/lessons/12", std::nullopt, 0, 12},
      {"HEAD", "/academy/lessons/12", std::nullopt, 0, 12},
      {"POST", "/academy/lessons/12", std::nullopt, 405},
      {"get", "/academy/lessons/12", std::nullopt, 405},
      // The path.
      {"GET", "/academy/lessons/+12", std::nullopt, 0, 12},
      {"GET", "/academy/lessons/012", std::nullopt, 0, 12},
      {"GET", "/academy/lessons/10000000", std::nullopt, 0, 10'000'000},
      {"GET", "/academy/lessons/10000001", std::nullopt, 400},
      {"GET", "/academy/lessons/0", std::nullopt, 400},
      {"GET", "/academy/lessons/-1", std::nullopt, 400},
      {"GET", "/academy/lessons/+", std::nullopt, 400},
      {"GET", "/academy/lessons/12/", std::nullopt, 400},
      {"GET", "/academy/lessons/", std::nullopt, 400},
      {"GET", "/academy/lesson/12", std::nullopt, 400},
      {"GET", "/academy/lessons/1%32", std::nullopt, 400},
      {"GET", "/academy/lessons/99999999999999999999999", std::nullopt, 400},
      // The query: raw values, the last occurrence counts.
      {"GET", "/academy/lessons/5?locale=en&preview=1", std::nullopt, 0, 5, "en", true},
      {"GET", "/academy/lessons/5?preview=true", std::nullopt, 0, 5, "zh-Hans", false},
      {"GET", "/academy/lessons/5?preview=1&preview=0", std::nullopt, 0, 5, "zh-Hans", false},
      {"GET", "/academy/lessons/5?preview=0&preview=1", std::nullopt, 0, 5, "zh-Hans", true},
      {"GET", "/academy/lessons/5?locale=ja&locale=ko", std::nullopt, 0, 5, "ko"},
      {"GET", "/academy/lessons/5?locale=%65n&preview", std::nullopt, 0, 5, "zh-Hans"},
      {"GET", "/academy/lessons/5?locale=EN&other=1", std::nullopt, 0, 5, "zh-Hans"},
      // The range.
      {"GET", "/academy/lessons/5", "bytes=1-", 0, 5, "zh-Hans", false, "bytes=1-2097152"},
      {"GET", "/academy/lessons/5", "bytes=0-999", 0, 5, "zh-Hans", false, "bytes=0-999"},
      {"GET", "/academy/lessons/5", "bytes=0-99999999", 0, 5, "zh-Hans", false, "bytes=0-2097151"},
      {"GET", "/academy/lessons/5", "bytes=+5-+9", 0, 5, "zh-Hans", false, "bytes=5-9"},
      {"GET", "/academy/lessons/5", "  bytes=7-8\t", 0, 5, "zh-Hans", false, "bytes=7-8"},
      {"GET", "/academy/lessons/5", "bytes=5-5", 0, 5, "zh-Hans", false, "bytes=5-5"},
      {"GET", "/academy/lessons/5", "bytes=0-\xC3\xA9", 0, 5},  // not header text: as if absent
      {"GET", "/academy/lessons/5", "bytes=18446744073707454464-", 0, 5, "zh-Hans", false,
       "bytes=18446744073707454464-18446744073709551615"},
      {"GET", "/academy/lessons/5", "bytes=18446744073707454465-", 416},
      {"GET", "/academy/lessons/5", "bytes=99999999999999999999-", 416},
      {"GET", "/academy/lessons/5", "bytes=-500", 416},
      {"GET", "/academy/lessons/5", "bytes=5-4", 416},
      {"GET", "/academy/lessons/5", "bytes=0-1,5-9", 416},
      {"GET", "/academy/lessons/5", "items=0-9", 416},
      {"GET", "/academy/lessons/5", "Bytes=0-9", 416},
      {"GET", "/academy/lessons/5", "bytes=a-9", 416},
      {"GET", "/academy/lessons/5", "bytes=5", 416},
      {"GET", "/academy/lessons/5", "bytes=+-9", 416},
      {"GET", "/academy/lessons/5", "bytes=0--9", 416},
      {"GET", "/academy/lessons/5", "", 416},
  };
  for (const auto& c : cases) {
    auto parsed = parse_media_request_path(c.method, c.target, c.range);
    const std::string what = c.method + " " + c.target + " range=" + c.range.value_or("(none)");
    if (c.status != 0) {
      ASSERT_TRUE(std::holds_alternative<int>(parsed)) << what;
      EXPECT_EQ(std::get<int>(parsed), c.status) << what;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<MediaRequest>(parsed)) << what << " -> " << std::get<int>(parsed);
    const auto& r = std::get<MediaRequest>(parsed);
    EXPECT_EQ(r.lesson_id, c.lesson) << what;
    EXPECT_EQ(r.locale, c.locale) << what;
    EXPECT_EQ(r.preview, c.preview) << what;
    EXPECT_EQ(r.upstream_range, c.upstream) << what;
  }
}

TEST(MediaAnswer, ErrorsAndHeadersInTheirOrder) {
  const auto missing = media_error_response(404);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(text_of(missing.body), "404");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"access-control-allow-origin", "*"},
      {"cache-control", "no-store"},
      {"x-content-type-options", "nosniff"},
      {"content-type", "text/plain; charset=utf-8"}};
  EXPECT_EQ(missing.headers, expected);
  EXPECT_FALSE(media_response_headers(200, {}, {{"content-range", "bytes 0-1/2\n"}}));
  EXPECT_TRUE(media_response_headers(200, {}, {{"content-type", "video/webm;\tcodecs=vp8"}}));
}

constexpr const char* kMediaToken = "media-test-token-0000000001";
constexpr const char* kVideoPath = "/app/video/courses/201/2011.webm";
constexpr std::size_t kClipSize = 2'444'968;

class MediaOnStandin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<StandinProcess>(); }
  static void TearDownTestSuite() { server_.reset(); }

  MediaOnStandin() {
    server().control("DELETE", "/__standin/faults");
    server().control("DELETE", "/__standin/requests");
    server().control("DELETE", "/__standin/sessions");
    auth.server = server().settings();
    services.secrets = &store;
  }

  static StandinProcess& server() { return *server_; }

  void sign_in() {
    server().add_session(kMediaToken, 3);
    store.put(api::encode_stored_session(api::StoredSession{4'000'000'000, kMediaToken, 1}));
  }

  SchemeAnswer serve(const std::string& target, std::optional<std::string> range = std::nullopt,
                     const std::string& method = "GET") {
    platform::LoopbackRequest request;
    request.method = method;
    request.target = target;
    if (range) request.headers.emplace_back("Range", *range);
    return run_to_end(
        serve_media_request(auth, &services, ContentHost::of_origin(server().origin()), std::move(request)));
  }

  std::string logged_header(const std::string& path, const std::string& name) {
    const auto sent = server().requests_to(path);
    if (sent.empty()) return "(not sent)";
    for (const auto& h : sent.back()["headers"])
      if (h[0] == name) return h[1];
    return "";
  }

  void descriptor_answers(const std::string& path, const json& data) {
    server().fault({{"path", path}, {"body", json{{"data", data}, {"error", 0}}.dump()}});
  }

  static std::unique_ptr<StandinProcess> server_;
  api::AuthState auth;
  api::MemorySecretStore store;
  platform::Services services;
};

std::unique_ptr<StandinProcess> MediaOnStandin::server_;

TEST_F(MediaOnStandin, APreviewPlaysWithoutASessionInRangesOfTheVideo) {
  sign_in();  // a stored session is never sent for the preview form
  auto first = serve("/academy/lessons/2011?locale=en&preview=1");
  ASSERT_EQ(first.status, 206) << text_of(first.body);
  EXPECT_EQ(first.body.size(), 2'097'152u);  // one window of the clip
  const std::vector<std::string> names = {"access-control-allow-origin",
                                          "cache-control",
                                          "x-content-type-options",
                                          "accept-ranges",
                                          "content-type",
                                          "content-length",
                                          "content-range"};
  ASSERT_EQ(first.headers.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(first.headers[i].first, names[i]);
  EXPECT_EQ(header(first, "content-type"), "video/webm");
  EXPECT_EQ(header(first, "content-length"), "2097152");
  EXPECT_EQ(header(first, "content-range"), "bytes 0-2097151/" + std::to_string(kClipSize));
  EXPECT_EQ(text_of(first.body).substr(0, 4), "\x1A\x45\xDF\xA3");  // the WebM signature

  const auto descriptor = server().requests_to("/v1/academy/lessons/2011/preview-video");
  ASSERT_EQ(descriptor.size(), 1u);
  EXPECT_EQ(logged_header("/v1/academy/lessons/2011/preview-video", "authorization"), "");
  EXPECT_EQ(logged_header("/v1/academy/lessons/2011/preview-video", "x-custom-lang"), "en");
  EXPECT_EQ(logged_header(kVideoPath, "range"), "bytes=0-2097151");
  EXPECT_EQ(logged_header(kVideoPath, "accept"), "video/*,application/octet-stream");
  EXPECT_EQ(logged_header(kVideoPath, "x-custom-lang"), "");
  EXPECT_EQ(logged_header(kVideoPath, "x-platform"), "");

  auto later = serve("/academy/lessons/2011?preview=1", "bytes=2000000-");
  ASSERT_EQ(later.status, 206);
  EXPECT_EQ(logged_header(kVideoPath, "range"), "bytes=2000000-4097151");
  EXPECT_EQ(header(later, "content-range"), "bytes 2000000-2444967/" + std::to_string(kClipSize));
  EXPECT_EQ(later.body.size(), kClipSize - 2'000'000);

  auto head = serve("/academy/lessons/2011?preview=1", "bytes=0-99", "HEAD");
  EXPECT_EQ(head.status, 206);
  EXPECT_EQ(header(head, "content-length"), "100");
  EXPECT_TRUE(head.body.empty());
  EXPECT_EQ(server().requests_to(kVideoPath).back()["method"], "GET");

  EXPECT_EQ(serve("/academy/lessons/2011?preview=1", "bytes=3000000-").status, 416);
}

TEST_F(MediaOnStandin, TheFullFormNeedsTheSession) {
  auto none = serve("/academy/lessons/2013?preview=0");
  EXPECT_EQ(none.status, 401);
  EXPECT_EQ(text_of(none.body), "401");
  EXPECT_TRUE(server().requests().empty());

  sign_in();
  auto signed_in = serve("/academy/lessons/2013?preview=0&locale=ja");
  EXPECT_EQ(signed_in.status, 206);
  EXPECT_EQ(logged_header("/v1/academy/lessons/2013/video", "authorization"),
            "Bearer " + auth::testing::fingerprint(kMediaToken));
  EXPECT_EQ(logged_header("/v1/academy/lessons/2013/video", "x-custom-lang"), "ja");

  // The API no longer knows the token: 401, and the stored session goes.
  server().control("DELETE", "/__standin/sessions");
  EXPECT_EQ(serve("/academy/lessons/2013").status, 401);
  EXPECT_FALSE(store.peek().has_value());
  // A preview of a lesson that has none is refused by the API.
  EXPECT_EQ(serve("/academy/lessons/2013?preview=1").status, 403);
  // A 401 of the preview form changes nothing.
  sign_in();
  server().fault({{"path", "/v1/academy/lessons/2011/preview-video"}, {"unauthorized", true}});
  EXPECT_EQ(serve("/academy/lessons/2011?preview=1").status, 401);
  EXPECT_TRUE(store.peek().has_value());
}

TEST_F(MediaOnStandin, DescriptorsDecideTheAddress) {
  const std::string descriptor = "/v1/academy/lessons/2011/preview-video";
  const std::string target = "/academy/lessons/2011?preview=1";
  descriptor_answers(descriptor, {{"video", {{"videoUrl", server().origin() + kVideoPath}}}});
  EXPECT_EQ(serve(target).status, 206);
  descriptor_answers(descriptor, {{"videoUrl", "https://media.example" + std::string(kVideoPath)}});
  EXPECT_EQ(serve(target).status, 404);
  descriptor_answers(descriptor, {{"videoUrl", server().origin() + "/app/video/other/1.webm"}});
  EXPECT_EQ(serve(target).status, 404);
  descriptor_answers(descriptor, {{"title", "no video"}});
  EXPECT_EQ(serve(target).status, 404);
  server().fault({{"path", descriptor}, {"body", R"({"data":null,"error":0})"}});
  EXPECT_EQ(serve(target).status, 404);
  server().fault({{"path", descriptor}, {"body", R"({"data":{"videoUrl":"x"},"error":7})"}});
  EXPECT_EQ(serve(target).status, 502);
  server().fault({{"path", descriptor}, {"malformed", true}});
  EXPECT_EQ(serve(target).status, 502);
  server().fault({{"path", descriptor}, {"bodySize", 262'145}});
  EXPECT_EQ(serve(target).status, 502);
  server().fault({{"path", descriptor}, {"status", 500}});
  EXPECT_EQ(serve(target).status, 502);
  EXPECT_EQ(server().requests_to(descriptor).size(), 9u);  // each sent once, no retry
  server().fault({{"path", descriptor}, {"drop", "before_head"}});
  EXPECT_EQ(serve(target).status, 502);
  EXPECT_TRUE(server().requests_to(kVideoPath).size() == 1u);
}

TEST_F(MediaOnStandin, TheVideoHostsAnswersAreCheckedAndCapped) {
  const std::string target = "/academy/lessons/2011?preview=1";
  const auto video_fault = [&](json fault) {
    fault["path"] = kVideoPath;
    server().fault(fault);
    return serve(target);
  };
  EXPECT_EQ(
      video_fault({{"status", 302}, {"headers", {{"Location", server().origin() + kVideoPath}}}}).status,
      502);
  EXPECT_EQ(video_fault({{"status", 200}, {"bodySize", 3'000'000}}).status, 502);
  EXPECT_EQ(video_fault({{"status", 206}, {"bodySize", 2'097'153}}).status, 502);
  auto exact = video_fault({{"status", 206}, {"bodySize", 2'097'152}, {"contentType", "video/mp4"}});
  EXPECT_EQ(exact.status, 206);
  EXPECT_EQ(exact.body.size(), 2'097'152u);
  EXPECT_EQ(header(exact, "content-type"), "video/mp4");
  EXPECT_EQ(header(exact, "content-range"), "");
  auto html = video_fault({{"status", 200}, {"body", "<html>"}, {"contentType", "text/html"}});
  EXPECT_EQ(html.status, 200);
  EXPECT_EQ(header(html, "content-type"), "application/octet-stream");
  EXPECT_EQ(video_fault({{"status", 416}}).status, 416);
  EXPECT_EQ(video_fault({{"status", 404}}).status, 502);
  EXPECT_EQ(video_fault({{"drop", "mid_body"}}).status, 502);
}

}  // namespace
}  // namespace kestrane::academy
