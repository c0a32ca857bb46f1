// The record-family road without a server: the commands an action makes and
// the check of a list answer that every family's page shaper reads after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/record_family.hpp"

namespace kestrane::api {
namespace {

const RecordAction kList{"jiemeng", "解梦历史", "DREAM_RECORDS_NETWORK_ERROR", "DREAM_RECORDS_LOAD_FAILED",
                         "DREAM_RECORDS_INVALID_RESPONSE"};

TEST(RecordFamily, CommandsOfAnAction) {
  RecordAction save{"qimen",
                    "奇门遁甲保存",
                    "QIMEN_SAVE_NETWORK_ERROR",
                    "QIMEN_SAVE_FAILED",
                    "QIMEN_SAVE_INVALID_RESPONSE",
                    kRecordWriteLimit,
                    std::chrono::milliseconds(60000)};
  const ServerCommand post = record_command(save, "POST", save.path, "en");
  EXPECT_EQ(post.path, "qimen");
  EXPECT_TRUE(post.signed_in);
  EXPECT_FALSE(post.retry) << "only a reading GET is sent twice";
  EXPECT_EQ(post.byte_limit, kRecordWriteLimit);
  EXPECT_EQ(post.timeout, std::chrono::milliseconds(60000));
  EXPECT_EQ(post.label, "奇门遁甲保存");
  EXPECT_EQ(post.network_code, "QIMEN_SAVE_NETWORK_ERROR");
  EXPECT_EQ(post.locale, "en");
  const ServerCommand get = record_command(kList, "GET", kList.path + "?limit=30", std::nullopt);
  EXPECT_TRUE(get.retry);
  EXPECT_EQ(get.byte_limit, kRecordReadLimit);
  EXPECT_EQ(get.timeout, kRecordTimeout);
}

TEST(RecordFamily, InvalidAnswerIsTheCodeElseTheUnrecognisedText) {
  EXPECT_EQ(invalid_answer(kList), "DREAM_RECORDS_INVALID_RESPONSE");
  RecordAction without = kList;
  without.invalid_code = {};
  EXPECT_EQ(invalid_answer(without), "解梦历史返回了无法识别的结果");
}

// A failure is never read as a page without records: a failure flag answers
// the server's message or the failure code, anything but an object with a
// readable flag the invalid answer.
TEST(RecordFamily, ListAnswerCheck) {
  struct Case {
    const char* answer;
    const char* expected;  // nullptr: passed on as it is
  };
  const std::vector<Case> cases = {
      {R"({"error":0,"data":{"items":[]}})", nullptr},
      {R"({"data":[]})", nullptr},
      {R"({"error":null,"data":[]})", nullptr},
      {R"({"error":"0","data":"oops"})", nullptr},  // the page shaper finds no list in it
      {R"({"error":1,"message":"  维护中  "})", "维护中"},
      {R"({"error":"7"})", "DREAM_RECORDS_LOAD_FAILED"},
      {R"({"error":1,"message":"   "})", "DREAM_RECORDS_LOAD_FAILED"},
      {R"({"error":"x","data":[]})", "DREAM_RECORDS_INVALID_RESPONSE"},
      {R"({"error":1.5,"data":[]})", "DREAM_RECORDS_INVALID_RESPONSE"},
      {R"({"error":[0],"data":[]})", "DREAM_RECORDS_INVALID_RESPONSE"},
      {"[1,2,3]", "DREAM_RECORDS_INVALID_RESPONSE"},
      {R"("text")", "DREAM_RECORDS_INVALID_RESPONSE"},
      {"null", "DREAM_RECORDS_INVALID_RESPONSE"},
  };
  for (const auto& c : cases) {
    const json answer = json::parse(c.answer);
    auto checked = check_list_answer(answer, kList);
    if (!c.expected) {
      ASSERT_TRUE(checked.ok()) << c.answer << ": " << checked.error();
      EXPECT_EQ(*checked, answer);
    } else {
      ASSERT_FALSE(checked.ok()) << c.answer;
      EXPECT_EQ(checked.error(), c.expected) << c.answer;
    }
  }
  EXPECT_EQ(check_list_answer(json{{"error", 1}, {"message", std::string(241, 'm')}}, kList).error(),
            "DREAM_RECORDS_LOAD_FAILED");
}

}  // namespace
}  // namespace kestrane::api
