// Reading answers under their byte limits, the envelope and its texts.
#include <gtest/gtest.h>

#include "../core/repeat_text.hpp"
#include "api/http.hpp"
#include "api/request_headers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "core/settings.hpp"
#include "standin_fixture.hpp"

namespace kestrane::api {
namespace {

using testing::StandinProcess;
constexpr const char* kLabel = "奇门遁甲档案";

// The probe route through the road, read under `limit`.
ServerCommand limited_probe(std::size_t limit = kDefaultBodyLimit) {
  ServerCommand command;
  command.path = "probe";
  command.byte_limit = limit;
  command.label = kLabel;
  command.network_code = "PROBE_NETWORK_ERROR";
  return command;
}

// One answer of the probe route, its head and its body as received.
Result<ServerAnswer> get_probe(const StandinProcess& standin, std::size_t limit = kDefaultBodyLimit) {
  AuthState auth;
  auth.server = standin.settings();
  return testing::run_to_end(send(auth, nullptr, limited_probe(limit)));
}

template <class Call>
auto through_road(const StandinProcess& standin, Call call, ServerCommand command) {
  AuthState auth;
  auth.server = standin.settings();
  return testing::run_to_end(call(auth, nullptr, std::move(command)));
}

// The envelope reader's answer on what the probe route sent.
Result<ApiEnvelope> read_probe(const ServerAnswer& answer) {
  auto body = received_body(answer.outcome, kLabel);
  if (!body) return err(body.error());
  return read_api_envelope(answer.status, *body, kLabel);
}

struct LimitCase {
  const char* name;
  long long size;
  bool chunked;
  bool ok;
};

class BodyLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(BodyLimit, ExactlyTheLimitIsReadAndOneByteMoreIsRefused) {
  constexpr std::size_t kLimit = 40000;
  StandinProcess standin;
  const auto& c = GetParam();
  standin.fault({{"path", "/v1/probe"}, {"bodySize", c.size}, {"chunked", c.chunked}});
  auto response = get_probe(standin, kLimit);
  ASSERT_TRUE(response.ok());
  if (c.chunked) {
    EXPECT_FALSE(response->outcome.content_length.has_value());
  }
  auto read = read_probe(*response);
  if (c.ok) {
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->data->get<std::string>().size(), static_cast<std::size_t>(c.size) - 21);
  } else {
    EXPECT_EQ(read.error(), "奇门遁甲档案返回内容异常");
  }
}

INSTANTIATE_TEST_SUITE_P(Read, BodyLimit,
                         ::testing::Values(LimitCase{"declared_at_limit", 40000, false, true},
                                           LimitCase{"declared_over", 40001, false, false},
                                           LimitCase{"chunked_at_limit", 40000, true, true},
                                           LimitCase{"chunked_over", 40001, true, false},
                                           LimitCase{"chunked_far_over", 3'000'000, true, false}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(Read, ADeclaredLengthOverTheLimitIsRefusedBeforeTheBodyIsRead) {
  StandinProcess standin;
  // The body would break half-way; a reader that tried to receive it would
  // answer the read-failure text instead.
  standin.fault({{"path", "/v1/probe"}, {"bodySize", 5000}, {"drop", "mid_body"}});
  auto response = get_probe(standin, 4999);
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(read_probe(*response).error(), "奇门遁甲档案返回内容异常");
}

struct TextCase {
  const char* name;
  json fault;
  std::string expected;
};

class ReaderTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReaderTexts, EachFailureHasItsText) {
  StandinProcess standin;
  json fault = GetParam().fault;
  fault["path"] = "/v1/probe";
  standin.fault(fault);
  auto read = through_road(standin, call_envelope, limited_probe());
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), GetParam().expected);
}

const std::string kLongMessage(300, 'm');

INSTANTIATE_TEST_SUITE_P(
    Read, ReaderTexts,
    ::testing::Values(
        TextCase{"broken_connection", {{"bodySize", 4000}, {"drop", "mid_body"}}, "无法读取奇门遁甲档案结果"},
        TextCase{"malformed_2xx", {{"malformed", true}}, "奇门遁甲档案返回了无法识别的结果"},
        TextCase{"empty_204", {{"status", 204}, {"body", ""}}, "奇门遁甲档案返回了无法识别的结果"},
        TextCase{"no_error_field", {{"body", R"({"data":1})"}}, "奇门遁甲档案返回了无法识别的结果"},
        TextCase{"html_404",
                 {{"status", 404}, {"body", "<html>not here</html>"}, {"contentType", "text/html"}},
                 "奇门遁甲档案暂不可用（404）"},
        TextCase{"blank_message_500",
                 {{"status", 500}, {"body", R"({"error":500,"message":"   "})"}},
                 "奇门遁甲档案暂不可用（500）"},
        TextCase{"message_without_error_field",
                 {{"status", 400}, {"body", R"({"message":"坏请求"})"}},
                 "奇门遁甲档案暂不可用（400）"},
        TextCase{"long_message_404",
                 {{"status", 404}, {"body", json{{"error", 404}, {"message", std::string(300, 'm')}}.dump()}},
                 std::string(300, 'm')},
        TextCase{"untrimmed_message_409",
                 {{"status", 409}, {"body", R"({"error":1,"message":" 已存在 "})"}},
                 " 已存在 "},
        TextCase{
            "oversized_error_page", {{"status", 502}, {"bodySize", 1'048'577}}, "奇门遁甲档案返回内容异常"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(Read, JsonReaderAnswersABareArray) {
  StandinProcess standin;
  standin.fault({{"path", "/v1/probe"}, {"body", R"([1,2,3])"}});
  auto value = through_road(standin, call_json, limited_probe(1000));
  ASSERT_TRUE(value.ok());
  auto data = unwrap_json_value(*value, "QIMEN_RECORD_LOAD_FAILED");
  EXPECT_EQ(*data, json::parse("[1,2,3]"));
}

TEST(Read, LoginReaderDecodesTheLoginRecordAndFailedStatusesStillUseTheEnvelope) {
  StandinProcess standin;
  standin.fault(json::array(
      {{{"path", "/v1/probe"}, {"body", R"({"accessToken":"abc","expiresIn":60,"user":{"n":1},"error":0})"}},
       {{"path", "/v1/probe"}, {"status", 403}, {"body", R"({"error":403,"message":"验证码错误"})"}}}));
  ServerCommand command = limited_probe();
  command.label = "登录";
  auto login = through_road(standin, call_login, command);
  ASSERT_TRUE(login.ok());
  EXPECT_EQ(login->access_token, "abc");
  EXPECT_EQ(login->expires_in, 60u);
  EXPECT_EQ(through_road(standin, call_login, command).error(), "验证码错误");
}

// --- the decoders and the envelope rule, without a server -----------------------

struct EnvelopeCase {
  const char* body;
  bool decodes;
};

class EnvelopeDecoding : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(EnvelopeDecoding, FollowsTheFieldRules) {
  EXPECT_EQ(decode_api_envelope(GetParam().body).has_value(), GetParam().decodes) << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(
    Envelope, EnvelopeDecoding,
    ::testing::Values(EnvelopeCase{R"({"data":{"a":1},"error":0,"message":null})", true},
                      EnvelopeCase{R"({"error":0})", true}, EnvelopeCase{R"( {"error":-1} )", true},
                      EnvelopeCase{R"({"error":0,"extra":[1,2]})", true},
                      EnvelopeCase{R"({"error":0,"extra":1,"extra":2})", true},
                      EnvelopeCase{R"({"error":0,"data":{"k":1,"k":2}})", true},
                      EnvelopeCase{R"([{"a":1},0,"ok"])", true}, EnvelopeCase{R"([null,0,null])", true},
                      EnvelopeCase{R"({"error":9223372036854775807})", true},
                      EnvelopeCase{R"({"error":9223372036854775808})", false},
                      EnvelopeCase{R"({"error":1.0})", false}, EnvelopeCase{R"({"error":"1"})", false},
                      EnvelopeCase{R"({"error":null})", false}, EnvelopeCase{R"({"data":1})", false},
                      EnvelopeCase{R"({"error":0,"message":5})", false},
                      EnvelopeCase{R"({"error":0,"data":1,"data":2})", false},
                      EnvelopeCase{R"({"error":0,"error":0})", false},
                      EnvelopeCase{R"({"error":0} x)", false}, EnvelopeCase{R"({"error":0}{})", false},
                      EnvelopeCase{R"([null,0])", false}, EnvelopeCase{R"([null,0,null,1])", false},
                      EnvelopeCase{"", false}, EnvelopeCase{"\xEF\xBB\xBF{\"error\":0}", false},
                      EnvelopeCase{"null", false}, EnvelopeCase{R"("text")", false}));

// The JSON library alone would read a NUL as the end of the text.
TEST(Envelope, TextAfterANulIsRefusedAsAnyTrailingText) {
  const std::string answer = R"({"data":{"items":[]},"error":0})";
  EXPECT_TRUE(decode_api_envelope(answer).has_value());
  EXPECT_FALSE(decode_api_envelope(answer + std::string("\0garbage", 8)).has_value());
  EXPECT_FALSE(decode_api_envelope(answer + std::string(1, '\0')).has_value());
  EXPECT_FALSE(decode_json_value(answer + std::string("\0{}", 3)).has_value());
}

TEST(Envelope, NestingBeyondTheDecoderDepthIsRefused) {
  auto nested = [](std::size_t depth) {
    return R"({"error":0,"data":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  EXPECT_TRUE(decode_api_envelope(nested(126)).has_value());
  EXPECT_FALSE(decode_api_envelope(nested(127)).has_value());
}

struct UnwrapCase {
  const char* name;
  json envelope_data;
  std::int64_t error;
  std::optional<std::string> message;
  bool ok;
  std::string answer;  // the error text, or the data's dump
};

class UnwrapRule : public ::testing::TestWithParam<UnwrapCase> {};

TEST_P(UnwrapRule, GivesDataMessageOrCode) {
  const auto& c = GetParam();
  ApiEnvelope envelope;
  if (!c.envelope_data.is_null()) envelope.data = c.envelope_data;
  envelope.error = c.error;
  envelope.message = c.message;
  auto out = unwrap_api_envelope(envelope, "QIMEN_SAVE_FAILED", "QIMEN_RECORD_INVALID_RESPONSE");
  EXPECT_EQ(out.ok(), c.ok);
  EXPECT_EQ(out.ok() ? out->dump() : out.error(), c.answer);
}

using kestrane::testing::repeat;

INSTANTIATE_TEST_SUITE_P(
    Envelope, UnwrapRule,
    ::testing::Values(UnwrapCase{"data", json{{"id", 1}}, 0, std::nullopt, true, R"({"id":1})"},
                      UnwrapCase{"data_false", json(false), 0, std::nullopt, true, "false"},
                      UnwrapCase{"no_data", nullptr, 0, "ok", false, "QIMEN_RECORD_INVALID_RESPONSE"},
                      UnwrapCase{"message_240", nullptr, 3, repeat("档", 240), false, repeat("档", 240)},
                      UnwrapCase{"message_241", nullptr, 3, repeat("档", 241), false, "QIMEN_SAVE_FAILED"},
                      UnwrapCase{"message_240_astral", nullptr, 3, repeat("\xF0\x9F\x98\x80", 240), false,
                                 repeat("\xF0\x9F\x98\x80", 240)},
                      UnwrapCase{"no_message", json(1), 3, std::nullopt, false, "QIMEN_SAVE_FAILED"},
                      UnwrapCase{"blank_message", nullptr, 3, "\xE3\x80\x80 ", false, "QIMEN_SAVE_FAILED"},
                      UnwrapCase{"negative_error", nullptr, -1, " 失败 ", false, " 失败 "}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(JsonValueRule, ErrorsMessagesAndData) {
  EXPECT_EQ(unwrap_json_value(json::parse(R"({"error":"2","message":" 坏 "})"), "F").error(), "坏");
  EXPECT_EQ(unwrap_json_value(json::parse(R"({"error":2})"), "F").error(), "F");
  EXPECT_EQ(*unwrap_json_value(json::parse(R"({"error":0,"data":null})"), "F"), json(nullptr));
  EXPECT_EQ(*unwrap_json_value(json::parse(R"({"items":[1]})"), "F"), json::parse(R"({"items":[1]})"));
}

TEST(LoginDecoding, FieldRules) {
  EXPECT_TRUE(decode_login_response(R"({"error":0,"accessToken":null,"expiresIn":null})").has_value());
  EXPECT_FALSE(decode_login_response(R"({"accessToken":"a"})").has_value());
  EXPECT_FALSE(decode_login_response(R"({"error":0,"expiresIn":-5})").has_value());
  EXPECT_FALSE(decode_login_response(R"({"error":0,"expiresIn":1.5})").has_value());
  EXPECT_FALSE(decode_login_response(R"({"error":0,"user":1,"user":2})").has_value());
  EXPECT_FALSE(decode_login_response(R"({"error":0,"accessToken":5})").has_value());
}

}  // namespace
}  // namespace kestrane::api
