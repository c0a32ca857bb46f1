// The tolerant field readers.
#include <gtest/gtest.h>

#include "api/json_readers.hpp"

namespace kestrane::api {
namespace {

json rec(const char* text) {
  return json::parse(text);
}

TEST(JsonFirstKey, TheFirstPresentAliasWinsEvenWhenNull) {
  const json r = rec(R"({"items":null,"list":[1],"records":[2]})");
  ASSERT_NE(json_first_key(r, {"items", "list"}), nullptr);
  EXPECT_TRUE(json_first_key(r, {"items", "list"})->is_null());
  EXPECT_EQ(*json_first_key(r, {"missing", "records"}), json::parse("[2]"));
  EXPECT_EQ(json_first_key(r, {"Items"}), nullptr) << "case-sensitive";
  EXPECT_EQ(json_first_key(json::parse("[1]"), {"0"}), nullptr);
  EXPECT_EQ(json_first_key(json::object(), {"a"}), nullptr);
}

TEST(JsonFirstReaders, ANullFirstAliasHidesLaterOnes) {
  const json r = rec(R"({"a":null,"b":"7"})");
  EXPECT_FALSE(json_first_i64(r, {"a", "b"}));
  EXPECT_FALSE(json_first_f64(r, {"a", "b"}));
  EXPECT_FALSE(json_first_bool(r, {"a", "b"}));
  EXPECT_FALSE(json_first_string(r, {"a", "b"}, 10));
  EXPECT_FALSE(json_first_value(r, {"a", "b"}, true));
}

TEST(JsonFirstI64, Table) {
  const std::vector<std::pair<const char*, std::optional<std::int64_t>>> cases = {
      {R"({"v":42})", 42},
      {R"({"v":-42})", -42},
      {R"({"v":" 42 "})", 42},
      {R"({"v":"+42"})", 42},
      {R"({"v":"-0042"})", -42},
      {R"({"v":"9223372036854775807"})", INT64_MAX},
      {R"({"v":"9223372036854775808"})", std::nullopt},
      {R"({"v":9223372036854775807})", INT64_MAX},
      {R"({"v":18446744073709551615})", std::nullopt},
      {R"({"v":"42.0"})", std::nullopt},
      {R"({"v":42.0})", std::nullopt},
      {R"({"v":"1e3"})", std::nullopt},
      {R"({"v":""})", std::nullopt},
      {R"({"v":"-"})", std::nullopt},
      {R"({"v":true})", std::nullopt},
      {R"({"v":[1]})", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(json_first_i64(rec(text), {"v"}), expected) << text;
}

TEST(JsonFirstF64, Table) {
  const std::vector<std::pair<const char*, std::optional<double>>> cases = {
      {R"({"v":1.5})", 1.5},
      {R"({"v":7})", 7.0},
      {R"({"v":"1e3"})", 1000.0},
      {R"({"v":" -2.5E-1 "})", -0.25},
      {R"({"v":"5."})", 5.0},
      {R"({"v":".5"})", 0.5},
      {R"({"v":"."})", std::nullopt},
      {R"({"v":"1e"})", std::nullopt},
      {R"({"v":"nan"})", std::nullopt},
      {R"({"v":"Infinity"})", std::nullopt},
      {R"({"v":"-inf"})", std::nullopt},
      {R"({"v":"1e999"})", std::nullopt},
      {R"({"v":"0x10"})", std::nullopt},
      {R"({"v":false})", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(json_first_f64(rec(text), {"v"}), expected) << text;
}

TEST(JsonFirstBool, Table) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {R"({"v":true})", true},  {R"({"v":false})", false},  {R"({"v":2})", true},
      {R"({"v":0})", false},    {R"({"v":"1"})", true},     {R"({"v":"-3"})", true},
      {R"({"v":"0"})", false},  {R"({"v":"true"})", false}, {R"({"v":1.0})", false},
      {R"({"v":null})", false}, {R"({"x":true})", false},   {R"({"v":18446744073709551615})", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(json_first_bool(rec(text), {"v"}), expected) << text;
}

TEST(JsonFirstString, TrimsCapsAndWritesNumbers) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  EXPECT_EQ(json_first_string(json{{"m", " hi "}}, {"m"}, 240), "hi");
  EXPECT_EQ(json_first_string(json{{"m", std::string(240, 'x')}}, {"m"}, 240), std::string(240, 'x'));
  EXPECT_FALSE(json_first_string(json{{"m", std::string(241, 'x')}}, {"m"}, 240));
  EXPECT_TRUE(json_first_string(json{{"m", repeat("\xF0\x9F\x98\x80", 240)}}, {"m"}, 240));
  EXPECT_FALSE(json_first_string(json{{"m", "   "}}, {"m"}, 240));
  EXPECT_FALSE(json_first_string(json{{"m", 12}}, {"m"}, 1));
  EXPECT_EQ(json_first_string(rec(R"({"m":-12})"), {"m"}, 5), "-12");
  EXPECT_EQ(json_first_string(rec(R"({"m":2.0})"), {"m"}, 5), "2.0");
  EXPECT_EQ(json_first_string(rec(R"({"m":0.1})"), {"m"}, 5), "0.1");
  EXPECT_FALSE(json_first_string(rec(R"({"m":true})"), {"m"}, 5));
}

TEST(JsonFirstValue, OnlyWhenEnabledAndNotNull) {
  const json r = rec(R"({"report":{"a":1},"empty":null})");
  EXPECT_EQ(json_first_value(r, {"answerContent", "report"}, true), json::parse(R"({"a":1})"));
  EXPECT_FALSE(json_first_value(r, {"report"}, false));
  EXPECT_FALSE(json_first_value(r, {"empty"}, true));
  json big = {{"report", std::string(kEmbeddedJsonLimit, 'x')}};
  EXPECT_FALSE(json_first_value(big, {"report"}, true))
      << "its JSON text is two quotes longer than the limit";
}

TEST(ParseEmbeddedJson, Table) {
  EXPECT_EQ(parse_embedded_json(json::parse("[1]")), json::parse("[1]"));
  EXPECT_EQ(parse_embedded_json(json(R"(  {"a":1}  )")), json::parse(R"({"a":1})"));
  EXPECT_EQ(parse_embedded_json(json(R"("text")")), json("text"));
  EXPECT_EQ(parse_embedded_json(json("null")), json(nullptr));
  EXPECT_FALSE(parse_embedded_json(json("[1,2]x")));
  EXPECT_FALSE(parse_embedded_json(json(5)));
  EXPECT_FALSE(parse_embedded_json(json(nullptr)));
  EXPECT_TRUE(parse_embedded_json(json(std::string(127, '[') + std::string(127, ']'))));
  EXPECT_FALSE(parse_embedded_json(json(std::string(128, '[') + std::string(128, ']'))));
}

TEST(ReadFourPillarsValue, TextsArraysAndEmbeddedArrays) {
  const std::string pillars = "甲子乙丑丙寅丁卯";
  EXPECT_EQ(read_four_pillars_value(nullptr), std::nullopt);
  const std::vector<json> same = {
      json(pillars), json("甲子 乙丑　丙寅 丁卯"), json::parse(R"(["甲子","乙丑","丙寅","丁卯"])"),
      json(R"(["甲子","乙丑","丙寅","丁卯"])"), json::parse(R"(["甲子乙丑",7,"丙寅丁卯"])")};
  for (const auto& v : same) EXPECT_EQ(read_four_pillars_value(&v), pillars) << v.dump();
  json seven("甲子乙丑丙寅丁");
  EXPECT_FALSE(read_four_pillars_value(&seven));
  json number(8);
  EXPECT_FALSE(read_four_pillars_value(&number));
}

TEST(ParseNumberOrText, FiniteOnly) {
  EXPECT_EQ(parse_number_or_text(json(121.5)), 121.5);
  EXPECT_EQ(parse_number_or_text(json(" 31.25 ")), 31.25);
  EXPECT_FALSE(parse_number_or_text(json("NaN")));
  EXPECT_FALSE(parse_number_or_text(json("east")));
  EXPECT_FALSE(parse_number_or_text(json(true)));
}

TEST(IsNonEmptyValue, Table) {
  json f(false), arr = json::array(), obj = json::object(), spaces("  "), text(" a "), null(nullptr), zero(0);
  EXPECT_TRUE(is_non_empty_value(&f));
  EXPECT_TRUE(is_non_empty_value(&arr));
  EXPECT_TRUE(is_non_empty_value(&obj));
  EXPECT_TRUE(is_non_empty_value(&zero));
  EXPECT_TRUE(is_non_empty_value(&text));
  EXPECT_FALSE(is_non_empty_value(&spaces));
  EXPECT_FALSE(is_non_empty_value(&null));
  EXPECT_FALSE(is_non_empty_value(nullptr));
}

}  // namespace
}  // namespace kestrane::api
