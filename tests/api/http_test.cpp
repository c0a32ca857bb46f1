// Request building and sending against real HTTPS servers on loopback.
#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "api/http.hpp"
#include "api/request_headers.hpp"
#include "api/response.hpp"
#include "api/runtime.hpp"
#include "build_config.hpp"
#include "core/settings.hpp"
#include "platform/services.hpp"
#include "standin_fixture.hpp"

namespace kestrane::api {
namespace {

using testing::RawServer;
using testing::StandinProcess;

constexpr const char* kNetwork = "PROBE_NETWORK_ERROR";

ApiRequest probe_request(const ApiSettings& at, const std::string& method = "GET",
                         const std::string& path = "probe") {
  ApiRequest request;
  request.method = method;
  request.url = at.url(path);
  apply_standard_headers(request, nullptr);
  return request;
}

ApiClient client(const ApiSettings& at, std::chrono::milliseconds total = kDefaultTotalTimeout) {
  auto built = build_api_client(at, total);
  EXPECT_TRUE(built.ok());
  return *built;
}

class AppDataIn final : public platform::AppDataDir {
 public:
  explicit AppDataIn(std::filesystem::path p) : path_(std::move(p)) {}
  Result<std::filesystem::path> path() override { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(RequestOnTheWire, StandardHeadersThenBearerThenLocaleInOrder) {
  RawServer server(true, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
  auto dir = testing::fresh_temp_dir("kestrane-appdata");
  AppDataIn app_data(dir / "org.bellwarth.native.app.pirl");
  platform::Services app;
  app.app_data = &app_data;

  ApiRequest request;
  request.url = server.settings().url("qimen/42");
  apply_standard_headers(request, &app);
  add_bearer(request, "tok_abcdefghijklmnopqrstuvwxyz");
  add_locale(request, std::string("zh-Hant"));
  auto response = send_once(client(server.settings()), request, kNetwork);
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response->status(), 200);

  auto heads = server.heads();
  ASSERT_EQ(heads.size(), 1u);
  const std::string& head = heads[0];
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /v1/qimen/42 HTTP/1.1");
  std::vector<std::pair<std::string, std::string>> ours;
  std::istringstream lines(head);
  std::string line;
  const std::set<std::string> tracked = {"x-distribution-channel",
                                         "x-platform",
                                         "x-app-version",
                                         "x-device-architecture",
                                         "x-device-model",
                                         "x-os-family",
                                         "user-agent",
                                         "x-client-installation-id",
                                         "authorization",
                                         "x-custom-lang",
                                         "accept",
                                         "accept-encoding",
                                         "cookie"};
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto colon = line.find(": ");
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    if (tracked.count(name) && name != "accept") ours.emplace_back(name, line.substr(colon + 2));
  }
  ASSERT_EQ(ours.size(), 10u) << head;
  const std::vector<std::pair<std::string, std::string>> expected_start = {
      {"x-distribution-channel", "direct-international"},
      {"x-platform", "linux"},
      {"x-app-version", "1.0.1"},
      {"x-device-architecture", build::arch},
      {"x-device-model", "Linux PC"},
      {"x-os-family", "linux"},
      {"user-agent", "KestraneDesktop/1.0.1"},
  };
  for (std::size_t i = 0; i < expected_start.size(); ++i) EXPECT_EQ(ours[i], expected_start[i]);
  EXPECT_EQ(ours[7].first, "x-client-installation-id");
  EXPECT_TRUE(parse_installation_id(ours[7].second).has_value());
  EXPECT_EQ(ours[8],
            (std::pair<std::string, std::string>{"authorization", "Bearer tok_abcdefghijklmnopqrstuvwxyz"}));
  EXPECT_EQ(ours[9], (std::pair<std::string, std::string>{"x-custom-lang", "zh-Hant"}));
  EXPECT_NE(head.find("accept: */*"), std::string::npos) << "the client's default accept header";
  std::string lower = head;
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  EXPECT_EQ(lower.find("accept-encoding"), std::string::npos);
  EXPECT_EQ(lower.find("cookie"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(RequestOnTheWire, ARequestWithItsOwnAcceptKeepsIt) {
  RawServer server(true, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
  ApiRequest request = probe_request(server.settings());
  request.add_header("accept", "image/*");
  ASSERT_TRUE(send_once(client(server.settings()), request, kNetwork).ok());
  auto head = server.heads().at(0);
  EXPECT_NE(head.find("accept: image/*"), std::string::npos);
  EXPECT_EQ(head.find("*/*"), std::string::npos);
}

class RetryableStatus : public ::testing::TestWithParam<int> {};

TEST_P(RetryableStatus, IsSentOnceMoreAfterOneSecondAndTheSecondAnswerCounts) {
  StandinProcess standin;
  standin.fault({{"path", "/v1/probe"}, {"status", GetParam()}});
  auto response = send_with_retry(client(standin.settings()), probe_request(standin.settings()), kNetwork);
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response->status(), 200);
  auto sent = standin.requests_to("/v1/probe");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_GE(sent[1]["atMs"].get<long>() - sent[0]["atMs"].get<long>(), 1000);
  EXPECT_EQ(sent[0]["headers"], sent[1]["headers"]);
}

INSTANTIATE_TEST_SUITE_P(Send, RetryableStatus,
                         ::testing::Values(408, 413, 429, 500, 502, 503, 504, 520, 521, 522, 524));

class FinalStatus : public ::testing::TestWithParam<int> {};

TEST_P(FinalStatus, IsAnsweredAtOnce) {
  StandinProcess standin;
  standin.fault({{"path", "/v1/probe"}, {"status", GetParam()}});
  auto response = send_with_retry(client(standin.settings()), probe_request(standin.settings()), kNetwork);
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response->status(), GetParam());
  EXPECT_EQ(standin.requests_to("/v1/probe").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Send, FinalStatus, ::testing::Values(200, 302, 400, 401, 404, 501, 505, 523));

TEST(SendWithRetry, TwoRetryableAnswersGiveTheSecondToTheReader) {
  StandinProcess standin;
  standin.fault({{"path", "/v1/probe"}, {"status", 503}, {"times", 2}});
  auto response = send_with_retry(client(standin.settings()), probe_request(standin.settings()), kNetwork);
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response->status(), 503);
  EXPECT_EQ(standin.requests_to("/v1/probe").size(), 2u);
  auto read = read_api_response_default(*response, "奇门遁甲档案");
  EXPECT_EQ(read.error(), "奇门遁甲档案暂不可用（503）");
}

TEST(SendWithRetry, ATransportFailureIsRetriedAndA401AfterItIsAnswered) {
  StandinProcess standin;
  standin.fault(json::array(
      {{{"path", "/v1/probe"}, {"drop", "before_head"}}, {{"path", "/v1/probe"}, {"unauthorized", true}}}));
  auto response = send_with_retry(client(standin.settings()), probe_request(standin.settings()), kNetwork);
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response->status(), 401);
  EXPECT_EQ(standin.requests_to("/v1/probe").size(), 2u);
}

TEST(SendWithRetry, TwoTransportFailuresAnswerTheNetworkCode) {
  StandinProcess standin;
  standin.fault({{"path", "/v1/probe"}, {"drop", "before_head"}, {"times", 2}});
  auto response = send_with_retry(client(standin.settings()), probe_request(standin.settings()), kNetwork);
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error(), kNetwork);
  EXPECT_EQ(standin.requests_to("/v1/probe").size(), 2u);
}

TEST(SendWithRetry, ARefusedConnectionAnswersTheNetworkCode) {
  int port = 0;
  {
    RawServer closed(false);  // binds a free port, then gives it back
    port = std::stoi(closed.origin().substr(closed.origin().rfind(':') + 1));
  }
  const auto gone = ApiSettings::of("https://127.0.0.1:" + std::to_string(port));
  auto response = send_with_retry(client(gone), probe_request(gone), kNetwork);
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error(), kNetwork);
}

TEST(SendOnce, WritesAreNeverRetried) {
  StandinProcess standin;
  for (const char* method : {"POST", "PUT", "PATCH", "DELETE"}) {
    standin.fault({{"path", "/v1/probe"}, {"status", 503}});
    ApiRequest request = probe_request(standin.settings(), method);
    request.body = R"({"a":1})";
    request.add_header("content-type", "application/json");
    auto response = send_once(client(standin.settings()), request, kNetwork);
    ASSERT_TRUE(response.ok()) << method;
    EXPECT_EQ(response->status(), 503) << method;
  }
  EXPECT_EQ(standin.requests_to("/v1/probe").size(), 4u);
  // Without a fault the route answers and the body reaches it.
  ApiRequest request = probe_request(standin.settings(), "POST");
  request.body = R"({"a":1})";
  auto response = send_once(client(standin.settings()), request, kNetwork);
  ASSERT_TRUE(response.ok());
  EXPECT_EQ((*read_api_response_default(*response, "探针")->data)["bodyBytes"], 7);
  EXPECT_EQ(standin.requests_to("/v1/probe").back()["body"], R"({"a":1})");
}

TEST(SendWithRetry, ARequestWithAStreamedBodyHasNoCopyAndGoesOnce) {
  StandinProcess standin;
  standin.fault({{"path", "/v1/probe"}, {"status", 503}});
  ApiRequest request = probe_request(standin.settings(), "POST");
  request.form.push_back(FormPart{"file", "photo.png", "image/png", std::string("\x89PNG\r\n\x1a\n", 8)});
  auto response = send_with_retry(client(standin.settings()), request, kNetwork);
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response->status(), 503);
  EXPECT_EQ(standin.requests_to("/v1/probe").size(), 1u);
}

TEST(Redirects, AreHandedBackNotFollowed) {
  StandinProcess standin;
  standin.fault({{"path", "/v1/probe"},
                 {"status", 302},
                 {"headers", {{"Location", standin.origin() + "/v1/probe/target"}}},
                 {"body", R"({"data":null,"error":302,"message":"已迁移"})"}});
  auto response = send_with_retry(client(standin.settings()), probe_request(standin.settings()), kNetwork);
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response->status(), 302);
  EXPECT_EQ(read_api_response_default(*response, "探针").error(), "已迁移");
  EXPECT_TRUE(standin.requests_to("/v1/probe/target").empty());
}

// The servers below never finish on their own: the exchange can only end
// through the client's time-out under test, whatever the machine's load.

TEST(Timeouts, AServerThatNeverFinishesTheHandshakeTripsTheConnectTimeout) {
  RawServer silent(false);
  // A total far beyond the test's time limit: only the connect time-out can
  // end the call.
  auto response = send_once(client(silent.settings(), std::chrono::minutes(30)),
                            probe_request(silent.settings()), kNetwork);
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error(), kNetwork);
}

TEST(Timeouts, AServerThatStallsBeforeItsHeadTripsTheTotalTimeout) {
  RawServer stalled(true, "", testing::AfterReply::stall);
  auto response = send_once(client(stalled.settings(), std::chrono::milliseconds(1000)),
                            probe_request(stalled.settings()), kNetwork);
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error(), kNetwork);
}

TEST(Timeouts, ABodySlowerThanTheTotalTimeoutFailsWhileBeingRead) {
  // The head and the start of the body, then nothing. The total is generous
  // so that the head arrives within it on a busy machine.
  RawServer stalled(true,
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 8000\r\n\r\n"
                    "{\"data\":\"",
                    testing::AfterReply::stall);
  auto response = send_once(client(stalled.settings(), std::chrono::seconds(5)),
                            probe_request(stalled.settings()), kNetwork);
  ASSERT_TRUE(response.ok()) << "the head arrives in time";
  auto read = read_api_response_default(*response, "探针");
  EXPECT_EQ(read.error(), "无法读取探针结果");
}

TEST(ApiHealth, ReportsAnyAnswerAsReachableWithItsStatus) {
  StandinProcess standin;
  auto healthy = testing::run_to_end(check_api_health(standin.settings(), nullptr));
  EXPECT_TRUE(healthy.reachable);
  EXPECT_EQ(healthy.status_code, 200);
  for (int status : {404, 401, 503, 301}) {
    standin.fault({{"path", "/"}, {"status", status}});
    auto health = testing::run_to_end(check_api_health(standin.settings(), nullptr));
    EXPECT_TRUE(health.reachable);
    EXPECT_EQ(health.status_code, status);
  }
  EXPECT_EQ(standin.requests_to("/").size(), 5u) << "sent once each, never retried";
  auto root = standin.requests_to("/")[0];
  EXPECT_EQ(root["target"], "/");
  for (const auto& h : root["headers"]) {
    EXPECT_NE(h[0], "Authorization");
    EXPECT_NE(h[0], "x-custom-lang");
  }
}

TEST(ApiHealth, DoesNotWaitForTheBody) {
  StandinProcess standin;
  standin.fault({{"path", "/"}, {"bodySize", 20000}, {"slowBodyMs", 1000}});
  auto health = testing::run_to_end(check_api_health(standin.settings(), nullptr));
  EXPECT_TRUE(health.reachable);
  EXPECT_EQ(health.status_code, 200);
}

TEST(ApiHealth, NoAnswerIsUnreachableWithNoStatus) {
  StandinProcess standin;
  standin.fault({{"path", "/"}, {"drop", "before_head"}});
  auto health = testing::run_to_end(check_api_health(standin.settings(), nullptr));
  EXPECT_FALSE(health.reachable);
  EXPECT_FALSE(health.status_code.has_value());
  const std::string text = to_json(health).dump();
  EXPECT_EQ(text.rfind("{\"latencyMs\":", 0), 0u);
  EXPECT_NE(text.find(R"(,"reachable":false,"statusCode":null})"), std::string::npos);
}

TEST(RuntimeInfo, DescribesTheBuild) {
  EXPECT_EQ(to_json(runtime_info(ApiSettings::of("https://api.example.test/"))).dump(),
            R"({"apiOrigin":"https://api.example.test","distributionChannel":"direct-international",)"
            R"("name":"Kestrane","platform":"linux","version":"1.0.1"})");
}

}  // namespace
}  // namespace kestrane::api
