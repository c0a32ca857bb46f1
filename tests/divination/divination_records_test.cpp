// The checks, readers and list shaping of the divination record tools, without
// a server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/repeat_text.hpp"
#include "divination/divination_records.hpp"
#include "divination/liuyao_records.hpp"
#include "divination/meihua_records.hpp"
#include "divination/qimen_records.hpp"
#include "divination/xiaoliuren_records.hpp"

namespace kestrane::divination {
namespace {

using kestrane::testing::repeat;

std::string error_of(const Result<std::string>& r) {
  return r.ok() ? "ok:" + r.value() : r.error();
}

// A record as the page receives it, or nothing when it was refused.
template <class Record>
std::optional<AnswerJson> answer_of(const std::optional<Record>& record) {
  if (!record) return std::nullopt;
  return to_answer(*record);
}
std::optional<AnswerJson> xlr_answer(const json& v, bool with_answer) {
  return answer_of(normalize_xiao_liu_ren_record(v, with_answer));
}
std::optional<AnswerJson> meihua_answer(const json& v, bool with_answer) {
  return answer_of(normalize_meihua_record(v, with_answer));
}
std::optional<AnswerJson> qimen_answer(const json& v, bool with_answer) {
  return answer_of(normalize_qimen_record(v, with_answer));
}
std::optional<AnswerJson> liuyao_answer(const json& v, bool with_answer) {
  return answer_of(normalize_liuyao_record(v, with_answer));
}

TEST(QikeTime, AcceptsRealInstantsAndRefusesTheRest) {
  EXPECT_EQ(error_of(validate_qike_time(" 2024-02-29T23:59:59.999Z\u3000")), "ok:2024-02-29T23:59:59.999Z");
  EXPECT_EQ(error_of(validate_qike_time("1800-01-01T00:00:00.000Z")), "ok:1800-01-01T00:00:00.000Z");
  EXPECT_EQ(error_of(validate_qike_time("2300-12-31T23:59:59.000Z")), "ok:2300-12-31T23:59:59.000Z");
  for (const char* bad : {"2023-02-29T10:00:00.000Z", "1900-02-29T10:00:00.000Z", "1799-12-31T23:59:59.999Z",
                          "2301-01-01T00:00:00.000Z", "2024-01-01T24:00:00.000Z", "2024-01-01T10:60:00.000Z",
                          "2024-01-01T10:00:60.000Z", "2024-01-01T10:00:00Z", "2024-01-01 10:00:00.000Z",
                          "2024-13-01T10:00:00.000Z", "2024-04-31T10:00:00.000Z", "2024-01-01T10:00:00.000+",
                          "２024-01-01T10:00:00.000Z", ""}) {
    EXPECT_EQ(error_of(validate_qike_time(bad)), "INVALID_LIUYAO_QIKE_TIME") << bad;
  }
}

TEST(DivinationText, CountsCharactersAndRefusesControls) {
  EXPECT_TRUE(check_divination_text(repeat("问", 300), 300, false));
  EXPECT_FALSE(check_divination_text(repeat("问", 301), 300, false));
  EXPECT_FALSE(check_divination_text("", 300, true));
  EXPECT_FALSE(check_divination_text("a\nb", 300, false));
  EXPECT_TRUE(check_divination_text("a\nb\r\tc", 300, true));
  EXPECT_FALSE(check_divination_text("a\u0085b", 300, false));
  EXPECT_FALSE(check_divination_text("a\u0085b", 300, true));
  EXPECT_TRUE(check_divination_text("😀", 1, false));
  // Trimming takes the ideographic space; what is left inside counts.
  EXPECT_EQ(trimmed("\u3000 问事 \u3000"), "问事");
  EXPECT_EQ(trimmed("\u0085问事"), "问事");
}

TEST(Categories, ExactKeysOnly) {
  EXPECT_TRUE(is_divination_category("homeProperty"));
  EXPECT_FALSE(is_divination_category("Wealth"));
  EXPECT_FALSE(is_divination_category(" wealth"));
  EXPECT_EQ(keep_known_category(std::string("career")), "career");
  EXPECT_FALSE(keep_known_category(std::string("求财")).has_value());
}

// ---- xiao liu ren

json xlr(json changes = json::object()) {
  json in = {{"categoryKey", " wealth "},
             {"heartNumber", 123},
             {"matter", "问\n财运"},
             {"method", 1},
             {"qikeTime", "2024-05-01T10:30:00.000Z"},
             {"result", "大安 留连 速喜"}};
  in.update(changes);
  return in;
}

std::string xlr_check(const json& in) {
  auto read = read_record<XiaoLiuRenSaveInput>(in);
  if (!read) return "read:" + read.error();
  auto valid = validate_xiao_liu_ren_input(std::move(*read));
  return valid ? "ok" : valid.error();
}

TEST(XiaoLiuRenInput, ChecksInOrder) {
  const std::vector<std::pair<json, std::string>> cases = {
      {xlr(), "ok"},
      {xlr({{"heartNumber", 111}}), "ok"},
      {xlr({{"heartNumber", 999}}), "ok"},
      {xlr({{"heartNumber", 110}}), "INVALID_XIAOLIU_INPUT"},
      {xlr({{"heartNumber", 120}}), "INVALID_XIAOLIU_INPUT"},
      {xlr({{"heartNumber", 100}}), "INVALID_XIAOLIU_INPUT"},
      {xlr({{"heartNumber", 1000}}), "INVALID_XIAOLIU_INPUT"},
      {xlr({{"heartNumber", nullptr}}), "INVALID_XIAOLIU_INPUT"},
      {xlr({{"method", 2}}), "INVALID_XIAOLIU_INPUT"},
      {xlr({{"method", 2}, {"heartNumber", nullptr}}), "ok"},
      {xlr({{"method", 0}}), "INVALID_XIAOLIU_INPUT"},
      {xlr({{"method", 3}}), "INVALID_XIAOLIU_INPUT"},
      {xlr({{"categoryKey", "Wealth"}}), "INVALID_XIAOLIU_INPUT"},
      {xlr({{"categoryKey", "nope"}, {"qikeTime", "2024-05-01 10:30"}}), "INVALID_LIUYAO_QIKE_TIME"},
      {xlr({{"matter", repeat("问", 299) + "\n"}}), "ok"},
      {xlr({{"matter", repeat("问", 301)}}), "INVALID_XIAOLIU_INPUT"},
      {xlr({{"matter", " \u3000 "}}), "INVALID_XIAOLIU_INPUT"},
      {xlr({{"result", repeat("安", 255)}}), "ok"},
      {xlr({{"result", repeat("安", 256)}}), "INVALID_XIAOLIU_INPUT"},
      {xlr({{"result", "大安\n留连"}}), "INVALID_XIAOLIU_INPUT"},
      {xlr({{"heartNumber", 70000}}), "read:invalid value: integer `70000`, expected u16"},
      {xlr({{"method", "1"}}), "read:invalid type: string \"1\", expected u8"},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(xlr_check(in), expected) << in.dump();
}

TEST(XiaoLiuRenInput, SendsTrimmedFieldsUnderTheServersNames) {
  auto valid = validate_xiao_liu_ren_input(
      *read_record<XiaoLiuRenSaveInput>(xlr({{"qikeTime", " 2024-05-01T10:30:00.000Z "}})));
  ASSERT_TRUE(valid.ok());
  EXPECT_EQ(xiao_liu_ren_save_body(*valid).dump(),
            R"({"categoryName":"wealth","heartNumber":123,"matter":"问\n财运","method":1,)"
            R"("qikeTime":"2024-05-01T10:30:00.000Z","result":"大安 留连 速喜"})");
}

TEST(XiaoLiuRenRecord, ReadsTolerantlyAndRefusesWhatIsOutOfRange) {
  const json base = {{"id", "7"},
                     {"method", 2},
                     {"status", 0},
                     {"qike_time", "2024-05-01T10:30:00.000Z"},
                     {"matter", "问"},
                     {"result", "大安"},
                     {"categoryName", "wealth"},
                     {"answerContent", "# 报告"}};
  auto record = xlr_answer(base, true);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->dump(),
            R"({"answerContent":"# 报告","categoryKey":"wealth","createdAt":null,"estimatedEndTime":null,)"
            R"("heartNumber":null,"id":7,"matter":"问","method":2,"qikeTime":"2024-05-01T10:30:00.000Z",)"
            R"("result":"大安","status":0,"updatedAt":null})");
  EXPECT_FALSE(xlr_answer(base, false)->contains("answerContent"));

  const auto changed = [&](json changes) {
    json v = base;
    v.update(changes);
    return xlr_answer(v, false);
  };
  EXPECT_EQ((*changed({{"heart_number", 105}}))["heartNumber"], nullptr);
  EXPECT_FALSE(changed({{"method", 1}, {"heart_number", 105}}).has_value());
  EXPECT_EQ((*changed({{"method", 1}, {"heartNumber", "456"}}))["heartNumber"], 456);
  EXPECT_EQ((*changed({{"categoryName", "求财"}}))["categoryKey"], nullptr);
  for (const json& bad : {json{{"status", 3}}, json{{"method", 3}}, json{{"id", 0}},
                          json{{"result", nullptr}}, json{{"result", " "}}}) {
    EXPECT_FALSE(changed(bad).has_value()) << bad.dump();
  }
}

// ---- meihua

json meihua(json changes = json::object()) {
  json in = {{"categoryKey", "career"},
             {"lowerGua", nullptr},
             {"matter", "问事"},
             {"method", 2},
             {"movingYao", nullptr},
             {"number1", 12},
             {"number2", 999},
             {"qikeTime", "2024-05-01T10:30:00.000Z"},
             {"result", "乾为天 → 天风姤"},
             {"upperGua", nullptr},
             {"useTimeForYao", true}};
  in.update(changes);
  return in;
}

std::string meihua_check(const json& in) {
  auto read = read_record<MeihuaSaveInput>(in);
  if (!read) return "read:" + read.error();
  auto valid = validate_meihua_input(std::move(*read));
  return valid ? "ok" : valid.error();
}

TEST(MeihuaInput, ChecksEachMethodsFacts) {
  const json time = {{"method", 1}, {"number1", nullptr}, {"number2", nullptr}, {"useTimeForYao", false}};
  const json manual = {{"method", 3},           {"number1", nullptr}, {"number2", nullptr},
                       {"upperGua", "qian "},   {"lowerGua", "kun"},  {"movingYao", 6},
                       {"useTimeForYao", false}};
  const auto with = [](json base, json changes) {
    base.update(changes);
    return base;
  };
  const std::vector<std::pair<json, std::string>> cases = {
      {meihua(), "ok"},
      {meihua({{"number1", 1}}), "ok"},
      {meihua({{"number1", 0}}), "INVALID_MEIHUA_INPUT"},
      {meihua({{"number2", 1000}}), "INVALID_MEIHUA_INPUT"},
      {meihua({{"number2", nullptr}}), "INVALID_MEIHUA_INPUT"},
      {meihua({{"movingYao", 3}}), "INVALID_MEIHUA_INPUT"},
      {meihua(time), "ok"},
      {meihua(with(time, {{"useTimeForYao", true}})), "INVALID_MEIHUA_INPUT"},
      {meihua(with(time, {{"lowerGua", ""}})), "INVALID_MEIHUA_INPUT"},
      {meihua(manual), "ok"},
      {meihua(with(manual, {{"upperGua", "Qian"}})), "INVALID_MEIHUA_INPUT"},
      {meihua(with(manual, {{"movingYao", 7}})), "INVALID_MEIHUA_INPUT"},
      {meihua(with(manual, {{"useTimeForYao", true}})), "INVALID_MEIHUA_INPUT"},
      {meihua({{"method", 4}}), "INVALID_MEIHUA_INPUT"},
      {meihua({{"result", "a\nb"}}), "INVALID_MEIHUA_INPUT"},
      {meihua({{"matter", "a\nb"}}), "ok"},
      {meihua({{"matter", repeat("问", 301)}}), "INVALID_MEIHUA_INPUT"},
      {meihua({{"qikeTime", "2024-05-01T10:30:00Z"}, {"method", 9}}), "INVALID_LIUYAO_QIKE_TIME"},
      {meihua({{"useTimeForYao", "true"}}), "read:invalid type: string \"true\", expected a boolean"},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(meihua_check(in), expected) << in.dump();
}

TEST(MeihuaInput, BodyCarriesTheFactsAsText) {
  auto valid = validate_meihua_input(*read_record<MeihuaSaveInput>(meihua()));
  ASSERT_TRUE(valid.ok());
  EXPECT_EQ(
      meihua_save_body(*valid).dump(),
      R"({"categoryName":"career","extraData":{"category":"career","dateTime":"2024-05-01T10:30:00.000Z",)"
      R"("lowerGua":"","matter":"问事","method":"2","movingYao":"","number1":"12","number2":"999",)"
      R"("upperGua":"","useTimeForYao":true},"matter":"问事","method":2,)"
      R"("qikeTime":"2024-05-01T10:30:00.000Z","result":"乾为天 → 天风姤"})");
}

TEST(MeihuaRecord, FactsFromObjectOrText) {
  const json facts = {{"category", "career"}, {"number1", "12"},   {"number2", ""},          {"movingYao", 3},
                      {"upperGua", "qian"},   {"lowerGua", "Kun"}, {"useTimeForYao", "true"}};
  json v = {{"id", 9},
            {"method", 2},
            {"status", 2},
            {"qikeTime", "t"},
            {"matter", "问"},
            {"result", "r"},
            {"categoryName", "wealth"},
            {"extraData", facts}};
  auto from_object = meihua_answer(v, false);
  ASSERT_TRUE(from_object.has_value());
  EXPECT_EQ(
      from_object->dump(),
      R"({"categoryKey":"career","createdAt":null,"estimatedEndTime":null,"id":9,"lowerGua":null,)"
      R"("matter":"问","method":2,"movingYao":3,"number1":12,"number2":null,"qikeTime":"t","result":"r",)"
      R"("status":2,"updatedAt":null,"upperGua":"qian","useTimeForYao":false})");
  v["extraData"] = facts.dump();
  EXPECT_EQ(meihua_answer(v, false)->dump(), from_object->dump());
  v["extraData"] = json(facts.dump() + std::string(32'769 - facts.dump().size(), ' '));
  EXPECT_EQ((*meihua_answer(v, false))["number1"], nullptr);
  EXPECT_EQ((*meihua_answer(v, false))["categoryKey"], "wealth");
  v["extraData"] = {{"category", "Career"}};
  EXPECT_EQ((*meihua_answer(v, false))["categoryKey"], nullptr);
  v["status"] = 3;
  EXPECT_FALSE(meihua_answer(v, false).has_value());
}

// ---- qimen

json qimen_pan() {
  return {{"basicInfo", {{"ju", 3}}},
          {"siZhu", json::object()},
          {"juShu", json::object()},
          {"jiuGongAnalysis", json::object()}};
}

json qimen(json changes = json::object()) {
  json in = {{"categoryKey", "career"},
             {"clientRef", "qm_1717000000000_0a1b2c3d4e5f"},
             {"divineAt", "2024-05-01T10:30:00.000Z"},
             {"lateZiSect", 1},
             {"matter", "问事"},
             {"pan", qimen_pan()},
             {"purpose", " 事业 "}};
  in.update(changes);
  return in;
}

std::string qimen_check(const json& in) {
  auto read = read_record<QimenSaveInput>(in);
  if (!read) return "read:" + read.error();
  auto valid = validate_qimen_save_input(std::move(*read));
  return valid ? "ok" : valid.error();
}

TEST(QimenInput, ChecksThePanOutlineAndTheFields) {
  json no_analysis = qimen_pan();
  no_analysis.erase("jiuGongAnalysis");
  json array_ju = qimen_pan();
  array_ju["juShu"] = json::array();
  json big = qimen_pan();
  big["basicInfo"]["fill"] = "";
  const std::size_t base = big.dump().size();
  json at_limit = big;
  at_limit["basicInfo"]["fill"] = std::string(kMaxPanBytes - base, 'x');
  json over = big;
  over["basicInfo"]["fill"] = std::string(kMaxPanBytes - base + 1, 'x');
  const std::vector<std::pair<json, std::string>> cases = {
      {qimen(), "ok"},
      {qimen({{"pan", no_analysis}}), "INVALID_QIMEN_PAN"},
      {qimen({{"pan", array_ju}}), "INVALID_QIMEN_PAN"},
      {qimen({{"pan", nullptr}}), "INVALID_QIMEN_PAN"},
      {qimen({{"pan", at_limit}}), "ok"},
      {qimen({{"pan", over}}), "INVALID_QIMEN_PAN"},
      {qimen({{"divineAt", "2024-05-01 10:30:00"}, {"pan", nullptr}}), "INVALID_LIUYAO_QIKE_TIME"},
      {qimen({{"lateZiSect", 0}}), "INVALID_QIMEN_INPUT"},
      {qimen({{"lateZiSect", 3}}), "INVALID_QIMEN_INPUT"},
      {qimen({{"lateZiSect", 256}}), "read:invalid value: integer `256`, expected u8"},
      {qimen({{"purpose", "事业运"}}), "INVALID_QIMEN_INPUT"},
      {qimen({{"clientRef", "qm.1"}}), "INVALID_QIMEN_INPUT"},
      {qimen({{"clientRef", std::string(65, 'a')}}), "INVALID_QIMEN_INPUT"},
      {qimen({{"clientRef", std::string(64, 'a')}}), "ok"},
      {qimen({{"matter", repeat("问", 300)}}), "ok"},
      {qimen({{"matter", repeat("问", 301)}}), "INVALID_QIMEN_INPUT"},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(qimen_check(in), expected) << in.dump().substr(0, 200);
}

TEST(QimenRecord, KeepsWhatIsValidAndDropsTheRest) {
  json v = {{"id", 3},
            {"client_ref", "qm_1"},
            {"divineAt", "2024-05-01T10:30:00.000Z"},
            {"lateZiSect", "2"},
            {"matter", "问"},
            {"pan", qimen_pan()},
            {"status", 1},
            {"category", "career"},
            {"purpose", "综合运势"},
            {"answerContent", "报告"}};
  auto record = qimen_answer(v, false);
  ASSERT_TRUE(record.has_value());
  EXPECT_FALSE(record->contains("answerContent"));
  EXPECT_EQ((*record)["purpose"], nullptr);
  EXPECT_EQ((*record)["categoryKey"], "career");
  EXPECT_EQ((*record)["lateZiSect"], 2);
  EXPECT_EQ((*qimen_answer(v, true))["answerContent"], "报告");
  for (const json& bad : {json{{"lateZiSect", 0}}, json{{"status", 3}},
                          json{{"pan", {{"basicInfo", json::object()}}}}, json{{"client_ref", "a.b"}}}) {
    json changed = v;
    changed.update(bad);
    EXPECT_FALSE(qimen_answer(changed, false).has_value()) << bad.dump();
  }
}

// ---- liuyao

json line(const char* kind, bool moving, int value) {
  return {{"kind", kind}, {"moving", moving}, {"value", value}};
}

// Lines 6, 5, 4 yang and 3, 2, 1 yin, none moving: 111000 both ways.
json liuyao(json changes = json::object()) {
  json in = {{"baseBinary", "111000"},
             {"baseName", "天地否"},
             {"baseNumber", 12},
             {"categoryKey", "career"},
             {"categoryName", "事业"},
             {"changedBinary", "111000"},
             {"changedName", "天地否"},
             {"changedNumber", 12},
             {"lines",
              {line(" youngYin ", false, 0), line("youngYin", false, 0), line("youngYin", false, 0),
               line("youngYang", false, 1), line("youngYang", false, 1), line("youngYang", false, 1)}},
             {"lowerName", "坤"},
             {"matter", "问事"},
             {"method", 1},
             {"qikeTime", "2024-05-01T10:30:00.000Z"},
             {"upperName", "乾"},
             {"userMessage", "## 摘要"}};
  in.update(changes);
  return in;
}

std::string liuyao_check(const json& in) {
  auto read = read_record<LiuyaoSaveInput>(in);
  if (!read) return "read:" + read.error();
  auto valid = validate_liuyao_save_input(std::move(*read));
  return valid ? "ok" : valid.error();
}

TEST(LiuyaoInput, ChecksInOrder) {
  json seven = liuyao()["lines"];
  seven.push_back(line("youngYin", false, 0));
  json wrong_kind = liuyao()["lines"];
  wrong_kind[3] = line("oldYang", false, 1);
  json lower_case = liuyao()["lines"];
  lower_case[0] = line("youngyin", false, 0);
  json array_line = liuyao()["lines"];
  array_line[0] = json::array({"oldYin", true, 0});
  const std::vector<std::pair<json, std::string>> cases = {
      {liuyao(), "ok"},
      {liuyao({{"numbers", {1, 2, 3}}}), "INVALID_LIUYAO_NUMBERS"},
      {liuyao({{"method", 2}, {"numbers", {999, 1, 1}}}), "ok"},
      {liuyao({{"method", 2}, {"numbers", {0, 5, 5}}}), "INVALID_LIUYAO_NUMBERS"},
      {liuyao({{"method", 2}, {"numbers", {1000, 5, 5}}}), "INVALID_LIUYAO_NUMBERS"},
      {liuyao({{"method", 2}, {"numbers", nullptr}}), "INVALID_LIUYAO_NUMBERS"},
      {liuyao({{"method", 4}}), "INVALID_LIUYAO_INPUT"},
      {liuyao({{"method", 256}}), "read:invalid value: integer `256`, expected u8"},
      {liuyao({{"method", -1}}), "read:invalid value: integer `-1`, expected u8"},
      {liuyao({{"method", 9}, {"qikeTime", "x"}}), "INVALID_LIUYAO_QIKE_TIME"},
      {liuyao({{"matter", repeat("问", 300)}}), "ok"},
      {liuyao({{"matter", repeat("问", 301)}}), "INVALID_LIUYAO_INPUT"},
      {liuyao({{"matter", " \u3000\u3000 "}}), "INVALID_LIUYAO_INPUT"},
      {liuyao({{"categoryName", "事\t业"}}), "INVALID_LIUYAO_INPUT"},
      {liuyao({{"baseNumber", 0}}), "INVALID_LIUYAO_INPUT"},
      {liuyao({{"changedNumber", 65}}), "INVALID_LIUYAO_INPUT"},
      {liuyao({{"baseNumber", 64}}), "ok"},
      {liuyao({{"lines", seven}}), "INVALID_LIUYAO_INPUT"},
      {liuyao({{"lines", wrong_kind}}), "INVALID_LIUYAO_LINES"},
      {liuyao({{"lines", lower_case}}), "INVALID_LIUYAO_LINES"},
      {liuyao({{"lines", array_line}}), "INVALID_LIUYAO_HEXAGRAM"},
      {liuyao({{"lines", array_line}, {"baseBinary", "111000"}, {"changedBinary", "111001"}}), "ok"},
      {liuyao({{"baseBinary", "000111"}}), "INVALID_LIUYAO_HEXAGRAM"},
      {liuyao({{"baseBinary", "111000 "}}), "INVALID_LIUYAO_HEXAGRAM"},
      {liuyao({{"numbers", {1, 2}}}), "read:invalid length 2, expected a tuple of size 3"},
      {liuyao({{"lines", json::array({json::array({"oldYin", true})})}}),
       "read:invalid length 2, expected struct LiuyaoLineInput with 3 elements"},
      {liuyao({{"lines", {"oldYin"}}}),
       "read:invalid type: string \"oldYin\", expected struct LiuyaoLineInput"},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(liuyao_check(in), expected) << in.dump();
}

TEST(LiuyaoInput, BodyWithResultTextAndExtraData) {
  json lines = liuyao()["lines"];
  lines[0] = line("oldYang", true, 1);
  lines[3] = line("oldYin", true, 0);
  json in = liuyao({{"lines", lines},
                    {"baseBinary", "110001"},
                    {"changedBinary", "111000"},
                    {"method", 2},
                    {"numbers", {12, 7, 301}}});
  auto valid = validate_liuyao_save_input(*read_record<LiuyaoSaveInput>(in));
  ASSERT_TRUE(valid.ok()) << valid.error();
  auto body = build_liuyao_save_body(*valid);
  ASSERT_TRUE(body.ok());
  const std::string first_line =
      R"({"coinDescription":"3背0字","description":"老阳","isMoving":true,"type":"oldYang","value":1})";
  const std::string result = (*body)["result"];
  EXPECT_EQ(result.find(R"({"bianBinary":"111000","bianHexagramName":"天地否","bianHexagramNumber":12,)"
                        R"("binary":"110001","hexagramName":"天地否","hexagramNumber":12,"lowerGua":"坤",)"
                        R"("movingYaos":[1,4],"upperGua":"乾","yaos":[)" +
                        first_line),
            0u);
  const json& extra = (*body)["extraData"];
  EXPECT_EQ(extra["number1"], "12");
  EXPECT_EQ(extra["number3"], "301");
  EXPECT_EQ(extra["method"], "2");
  EXPECT_EQ(extra["heartNumber"], "");
  EXPECT_EQ(extra["source"], "pirl-desktop");
  EXPECT_EQ(extra["schemaVersion"], 1);
  EXPECT_EQ(extra["dateTime"], (*body)["qikeTime"]);
  EXPECT_EQ(extra["category"], "career");
  EXPECT_EQ((*body)["categoryName"], "事业");
  EXPECT_EQ(extra["yaoResults"].dump(), json::parse(result)["yaos"].dump());
  EXPECT_FALSE(body->contains("lines"));
}

TEST(LiuyaoRecord, ReadsLinesFromResultOrExtraData) {
  json minimal = {{"id", "42"}, {"method", 1}, {"status", 0}, {"matter", "问"}, {"qikeTime", "t"}};
  EXPECT_EQ(
      liuyao_answer(minimal, true)->dump(),
      R"({"categoryKey":null,"categoryName":"","createdAt":null,"estimatedEndTime":null,"id":42,)"
      R"("lines":null,"matter":"问","method":1,"numbers":null,"qikeTime":"t","status":0,"updatedAt":null})");
  const auto with = [&](json changes) {
    json v = minimal;
    v.update(changes);
    return liuyao_answer(v, false);
  };
  EXPECT_EQ((*with({{"status", 3}}))["status"], 2);
  EXPECT_EQ((*with({{"status", -2}}))["status"], -2);
  for (const json& bad :
       {json{{"status", 5}}, json{{"status", -3}}, json{{"status", 128}}, json{{"method", 0}},
        json{{"method", 4}}, json{{"id", 0}}, json{{"qikeTime", nullptr}, {"qike_time", "t"}},
        json{{"matter", repeat("问", 301)}}, json{{"matter", "  "}}}) {
    EXPECT_FALSE(with(bad).has_value()) << bad.dump();
  }
  json six = json::array();
  for (int i = 0; i < 6; ++i) six.push_back({{"type", "youngYang"}, {"isMoving", false}, {"value", 1}});
  json five = six;
  five.erase(five.begin());
  json extra_lines = json::array();
  for (int i = 0; i < 6; ++i) extra_lines.push_back({{"kind", " oldYang "}, {"moving", 1}, {"value", 1}});
  auto record = with({{"result", json({{"yaos", six}}).dump()}});
  EXPECT_EQ((*record)["lines"][0].dump(), R"({"kind":"youngYang","moving":false,"value":1})");
  record = with({{"result", json({{"yaos", five}}).dump()}, {"extraData", {{"yaoResults", extra_lines}}}});
  EXPECT_EQ((*record)["lines"][5].dump(), R"({"kind":"oldYang","moving":true,"value":1})");
  record = with({{"result", {{"yaos", "text"}, {"cast", {{"lines", six}}}}}});
  EXPECT_EQ((*record)["lines"].size(), 6u);
  json one_bad = six;
  one_bad[2] = {{"kind", "youngYang"}, {"moving", "true"}, {"value", 1}};
  EXPECT_EQ((*with({{"result", {{"yaos", one_bad}}}}))["lines"], nullptr);
  record =
      with({{"extraData", {{"category", "career"}, {"number1", 3}, {"number2", "5"}, {"number3", 999}}}});
  EXPECT_EQ((*record)["categoryKey"], "career");
  EXPECT_EQ((*record)["numbers"].dump(), "[3,5,999]");
  EXPECT_EQ((*with({{"extraData", {{"number1", 3}, {"number2", 5}, {"number3", 1000}}}}))["numbers"],
            nullptr);
  EXPECT_EQ((*with({{"extraData", {{"category", "Career"}}}}))["categoryKey"], nullptr);
  EXPECT_EQ((*with({{"extraData", json({{"category", "career"}}).dump()}}))["categoryKey"], nullptr);
  json answered = minimal;
  answered["answerContent"] = nullptr;
  EXPECT_EQ(liuyao_answer(answered, true)->dump().rfind(R"({"answerContent":null,)", 0), 0u);
  EXPECT_FALSE(liuyao_answer(answered, false)->contains("answerContent"));
}

// A result text nested far deeper than the strict reader follows is refused
// as no result, never followed down.
TEST(LiuyaoRecord, DeeplyNestedResultTextGivesNoLines) {
  json v = {{"id", 1}, {"method", 1}, {"status", 0}, {"matter", "问"}, {"qikeTime", "t"}};
  v["result"] = std::string(10'000, '[') + std::string(10'000, ']');
  auto record = liuyao_answer(v, false);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ((*record)["lines"], nullptr);
}

// ---- lists and deletes

using Page = DivinationListPage<XiaoLiuRenRecordData>;

std::vector<XiaoLiuRenRecordData> records_with_ids(std::vector<std::int64_t> ids) {
  std::vector<XiaoLiuRenRecordData> out;
  // Built in place: GCC 12 at -O3 takes a moved local's empty optionals for
  // uninitialised (a false -Wmaybe-uninitialized that stops the release build).
  for (auto id : ids) out.emplace_back().id = id;
  return out;
}

std::vector<std::int64_t> ids_of(const Page& page) {
  std::vector<std::int64_t> out;
  for (const auto& item : page.items) out.push_back(item.id);
  return out;
}

// hasMore, lastId, limit and total as the page receives them.
std::string counts_of(const Page& page) {
  AnswerJson answer = to_answer(page);
  return answer["hasMore"].dump() + " " + answer["lastId"].dump() + " " + answer["limit"].dump() + " " +
         answer["total"].dump();
}

TEST(ListPage, ShapesThePageInformation) {
  auto page = build_list_page(records_with_ids({5, 9, 7}), json{{"total", 40}, {"hasMore", true}}, 20);
  EXPECT_EQ(ids_of(page), (std::vector<std::int64_t>{9, 7, 5}));
  EXPECT_EQ(counts_of(page), "true 5 20 40");

  page = build_list_page(records_with_ids({2, 1}),
                         json{{"hasMore", "true"}, {"has_more", true}, {"total", 1}}, 2);
  EXPECT_TRUE(page.has_more);  // the text is no boolean: the count decides
  EXPECT_EQ(page.total, 2);    // raised to the count
  page = build_list_page(records_with_ids({2, 1}), json{{"has_more", false}, {"limit", 0}, {"lastId", 0}}, 2);
  EXPECT_EQ(counts_of(page), "false 1 1 2");
  page = build_list_page(records_with_ids({3, 2, 1}), json{{"lastId", 9}}, 2);
  EXPECT_EQ(ids_of(page), (std::vector<std::int64_t>{3, 2}));
  EXPECT_EQ(counts_of(page), "true 2 2 2");  // cut at the asked size: the next page starts after 2
  page = build_list_page(std::vector<XiaoLiuRenRecordData>{}, json::object(), 20);
  EXPECT_EQ(counts_of(page), "false null 20 0");
  EXPECT_EQ(dump_json(to_answer(page)), R"({"hasMore":false,"items":[],"lastId":null,"limit":20,"total":0})");
}

TEST(ListPage, SplitsTheAnswersForms) {
  const json a = {{"id", 1}}, b = {{"id", 2}};
  auto parts = split_list_answer({{"data", {a, b}}});
  EXPECT_EQ(parts.items.size(), 2u);
  parts = split_list_answer({{"data", {{"items", {a}}, {"pagination", {{"total", 3}}}}}});
  EXPECT_EQ(parts.items.size(), 1u);
  EXPECT_EQ(parts.page_info, json({{"total", 3}}));
  parts = split_list_answer({{"data", {{"items", {a}}}}, {"pagination", {{"total", 40}}}});
  EXPECT_EQ(parts.page_info, json({{"total", 40}}));

  // Liuyao reads only an items array, and its page information from the container.
  parts = split_liuyao_list_answer({{"data", {a, b}}});
  EXPECT_TRUE(parts.items.empty());
  parts = split_liuyao_list_answer({{"items", {a, b}}});
  EXPECT_EQ(parts.items.size(), 2u);
  parts = split_liuyao_list_answer({{"data", {{"items", {a}}}}, {"pagination", {{"total", 40}}}});
  EXPECT_EQ(parts.page_info, json({{"items", {a}}}));
}

TEST(DeleteResult, KeepsPositiveIntegersOnly) {
  EXPECT_EQ(to_answer(delete_result_from({{"deleted", {5, "6", -1, 7.5, 9}}})).dump(),
            R"({"archived":[],"deleted":[5,9],"notFound":[],"skipped":[]})");
  EXPECT_EQ(to_answer(delete_result_from(json::array({1, 2}))).dump(),
            R"({"archived":[],"deleted":[],"notFound":[],"skipped":[]})");
  json many = json::array();
  for (int i = 1; i <= 60; ++i) many.push_back(i);
  EXPECT_EQ(delete_result_from({{"skipped", many}}).skipped.size(), 50u);
}

}  // namespace
}  // namespace kestrane::divination
