// The record readers, the item a listed record becomes, the page counts, the
// list arguments and the checks of a record before it is saved: all pure.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bazi/bazi_records.hpp"

namespace kestrane::bazi {
namespace {

std::string item_of(const json& record) {
  auto read = read_bazi_record(record);
  EXPECT_TRUE(read.ok()) << record.dump() << ": " << (read.ok() ? "" : read.error());
  if (!read) return "";
  return to_answer(normalize_bazi_record(std::move(*read))).dump();
}

std::string error_of(const json& record) {
  auto read = read_bazi_record(record);
  EXPECT_FALSE(read.ok()) << record.dump();
  return read.ok() ? "" : read.error();
}

TEST(BaziRecordReader, EmptyRecordGivesEveryKeyInOrder) {
  EXPECT_EQ(
      item_of(json::object()),
      R"({"bazi":"","birthLatitude":null,"birthLocation":"","birthLongitude":null,"birthTime":null,)"
      R"("birthTimezone":"","category":"","gender":"","id":"unknown-record","isDefault":false,)"
      R"("isDST":false,"isSolarTime":false,"isSouth":false,"isUnknownTime":false,"name":"","note":null,)"
      R"("serverId":null,"solarTime":null,"tags":[],"updatedAt":null})");
}

TEST(BaziRecordReader, FieldsAndTheirSnakeCaseKeysAreRead) {
  const json snake = {{"bazi_id", 42},
                      {"birth_location", "Paris"},
                      {"birth_latitude", 48.85},
                      {"birth_longitude", "2.35"},
                      {"birth_time", "t"},
                      {"is_default", true},
                      {"is_dst", true},
                      {"is_solar_time", true},
                      {"is_south", true},
                      {"is_unknown_time", true},
                      {"solar_time", "s"},
                      {"updated_at", "u"},
                      {"birth_timezone", "Europe/Paris"}};
  const json item = json::parse(item_of(snake));
  EXPECT_EQ(item["serverId"], 42);
  EXPECT_EQ(item["id"], "42");
  EXPECT_EQ(item["birthLocation"], "Paris");
  EXPECT_EQ(item["birthLatitude"], 48.85);
  EXPECT_EQ(item["birthLongitude"], 2.35);
  EXPECT_EQ(item["birthTime"], "t");
  EXPECT_EQ(item["solarTime"], "s");
  EXPECT_EQ(item["updatedAt"], "u");
  for (const char* flag : {"isDefault", "isDST", "isSolarTime", "isSouth", "isUnknownTime"})
    EXPECT_EQ(item[flag], true) << flag;
  // There is no snake-case key for the time zone: it is skipped as unknown.
  EXPECT_EQ(item["birthTimezone"], "");
}

TEST(BaziRecordReader, RecordIdText) {
  struct Case {
    json record;
    std::string id;
  };
  const std::vector<Case> cases = {
      {{{"id", 0}}, "0"},
      {{{"id", 1024}}, "1024"},
      {{{"id", 1.5}}, "1.5"},
      {{{"id", " 12 "}}, " 12 "},
      {{{"id", "  "}, {"uuid", "a1"}}, "a1"},
      {{{"id", nullptr}, {"baziId", -5}}, "-5"},
      {{{"id", true}, {"baziId", 7}}, "7"},
      {{{"id", json::array()}, {"uuid", " "}, {"baziId", 3}}, "3"},
      {{{"id", json::object()}}, "unknown-record"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::parse(item_of(c.record))["id"], c.id) << c.record.dump();
}

TEST(BaziRecordReader, PlaceCoordinatesAndTags) {
  EXPECT_EQ(json::parse(item_of({{"birthLocation", "  "}, {"location", "Beijing"}}))["birthLocation"],
            "Beijing");
  EXPECT_EQ(json::parse(item_of({{"birthLocation", ""}}))["birthLocation"], "");
  EXPECT_EQ(json::parse(item_of({{"birthLocation", " Xi'an "}, {"location", "x"}}))["birthLocation"],
            " Xi'an ");

  struct Coordinate {
    json value;
    json expected;
  };
  const std::vector<Coordinate> coordinates = {{" 39.9 ", 39.9}, {"abc", nullptr},   {"1e400", nullptr},
                                               {31, 31.0},       {nullptr, nullptr}, {"-0.5e1", -5.0}};
  for (const auto& c : coordinates)
    EXPECT_EQ(json::parse(item_of({{"birthLatitude", c.value}}))["birthLatitude"], c.expected)
        << c.value.dump();

  const json tags = {"", " a ", {{"name", "b"}, {"colour", 1}}, {{"name", " "}}};
  EXPECT_EQ(json::parse(item_of({{"tags", tags}}))["tags"], json({"a", "b"}));
  json fourteen = json::array();
  for (int i = 0; i < 14; ++i) fourteen.push_back("t" + std::to_string(i));
  fourteen.insert(fourteen.begin(), "   ");  // a skipped tag does not count
  const json kept = json::parse(item_of({{"tags", fourteen}}))["tags"];
  ASSERT_EQ(kept.size(), 12u);
  EXPECT_EQ(kept[11], "t11");
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "命";
  const std::string cut = json::parse(item_of({{"tags", {sixty}}}))["tags"][0];
  EXPECT_EQ(cut, sixty.substr(0, 48 * 3));
}

TEST(BaziRecordReader, StrictFailures) {
  struct Case {
    json record;
    std::string error;
  };
  const std::string tag = "data did not match any variant of untagged enum BaziTagData";
  const std::string coordinate = "data did not match any variant of untagged enum BaziCoordinateData";
  const std::vector<Case> cases = {
      {{{"tags", {1}}}, tag},
      {{{"tags", {{{"name", 2}}}}}, tag},
      {{{"tags", {json::object()}}}, tag},
      {{{"tags", {nullptr}}}, tag},
      {{{"tags", nullptr}}, "invalid type: null, expected a sequence"},
      {{{"isDefault", nullptr}}, "invalid type: null, expected a boolean"},
      {{{"isSouth", 1}}, "invalid type: integer `1`, expected a boolean"},
      {{{"name", nullptr}}, "invalid type: null, expected a string"},
      {{{"gender", 1}}, "invalid type: integer `1`, expected a string"},
      {{{"baziId", 2.0}}, "invalid type: floating point `2.0`, expected i64"},
      {{{"baziId", "2"}}, "invalid type: string \"2\", expected i64"},
      {{{"baziId", 9223372036854775808ULL}}, "invalid value: integer `9223372036854775808`, expected i64"},
      {{{"birthLatitude", true}}, coordinate},
      {{{"birthLongitude", json::array()}}, coordinate},
      {{{"isDST", true}, {"is_dst", false}}, "duplicate field `isDst`"},
      {{{"isDst", true}, {"isDST", true}}, "duplicate field `isDst`"},
      {{{"baziId", 1}, {"bazi_id", 1}}, "duplicate field `baziId`"},
      {json(5), "invalid type: integer `5`, expected struct BaziRecordData"},
      {json("x"), "invalid type: string \"x\", expected struct BaziRecordData"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.record), c.error) << c.record.dump();
}

TEST(BaziRecordReader, ArrayForm) {
  const json single = json::parse(item_of(json::array({"x"})));
  EXPECT_EQ(single["bazi"], "x");
  EXPECT_EQ(single["id"], "unknown-record");
  // Declaration order: bazi, baziId, birthLocation, birthLatitude, birthLongitude, birthTime, ...
  const json item = json::parse(item_of(json::array({"甲子", 9, "Rome", "41.9", 12.5, nullptr})));
  EXPECT_EQ(item["serverId"], 9);
  EXPECT_EQ(item["birthLocation"], "Rome");
  EXPECT_EQ(item["birthLatitude"], 41.9);
  EXPECT_EQ(item["birthLongitude"], 12.5);
  json full = json::array();
  for (int i = 0; i < 22; ++i) full.push_back(nullptr);
  full[0] = "";
  EXPECT_EQ(error_of(full), "invalid type: null, expected a string");  // the 3rd field is a text
  json too_long = json::array();
  for (int i = 0; i < 23; ++i) too_long.push_back(nullptr);
  EXPECT_EQ(error_of(too_long), "invalid length 23, expected fewer elements in array");
}

TEST(BaziRecordPage, CountsWithAndWithoutPagination) {
  auto page = [](const json& data, std::uint32_t limit, std::uint32_t number) {
    auto read = read_bazi_list_data(data);
    EXPECT_TRUE(read.ok()) << data.dump();
    json answer = json::parse(to_answer(bazi_record_page(std::move(*read), limit, number)).dump());
    answer.erase("items");
    return answer;
  };
  EXPECT_EQ(page({{"list", json::array()}}, 20, 1),
            json({{"limit", 20}, {"page", 1}, {"total", 0}, {"totalPages", 0}}));
  EXPECT_EQ(page({{"list", {json::object(), json::object()}}, {"pagination", nullptr}}, 20, 3),
            json({{"limit", 20}, {"page", 3}, {"total", 2}, {"totalPages", 1}}));
  EXPECT_EQ(page({{"pagination", json::object()}}, 20, 3),
            json({{"limit", 1}, {"page", 1}, {"total", 0}, {"totalPages", 0}}));
  EXPECT_EQ(page({{"pagination", {{"total", 45}, {"totalPages", 3}, {"page", 2}, {"limit", 20}}}}, 5, 9),
            json({{"limit", 20}, {"page", 2}, {"total", 45}, {"totalPages", 3}}));
  EXPECT_EQ(page(json::array({json::array(), {10, 2, 30, 3}}), 5, 9),
            json({{"limit", 10}, {"page", 2}, {"total", 30}, {"totalPages", 3}}));
}

TEST(BaziRecordPage, StrictListFailures) {
  const std::vector<json> bad = {
      {{"list", nullptr}},
      {{"list", {{{"name", nullptr}}}}},
      {{"pagination", {{"page", -1}}}},
      {{"pagination", {{"total", 1.5}}}},
      {{"pagination", {{"limit", "20"}}}},
      {{"pagination", {{"totalPages", nullptr}}}},
      {{"pagination", {{"page", 4294967296ULL}}}},
      json::array({json::array()}),  // the array form needs its pagination
      json(3),
  };
  for (const auto& data : bad) EXPECT_FALSE(read_bazi_list_data(data).ok()) << data.dump();
  // "total_pages" is an unknown key, and total takes the whole unsigned range.
  auto read =
      read_bazi_list_data({{"pagination", {{"total_pages", "x"}, {"total", 18446744073709551615ULL}}}});
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->pagination->total, 18446744073709551615ULL);
  EXPECT_EQ(read->pagination->total_pages, 0u);
}

TEST(BaziRecordPage, EnvelopeDecoding) {
  EXPECT_TRUE(decode_record_list_envelope(R"({"error":0,"data":{"list":[]}})").has_value());
  EXPECT_TRUE(decode_record_list_envelope(" {\"error\":0} \n").has_value());
  const std::vector<std::string> bad = {
      R"({"data":{"list":[]}})",                                   // no error member
      R"({"error":0,"data":{"list":[]}} trailing)",                // trailing text
      R"({"error":0,"data":{"list":[{"name":null}]}})",            // one bad field of one record
      R"({"error":0,"data":{"list":[{"name":"a","name":"b"}]}})",  // a repeated key in a record
      R"({"error":0,"error":0})",                                  // a repeated envelope key
      R"({"error":0,"data":{"list":[],"list":[]}})",
      "<html></html>",
  };
  for (const auto& body : bad) EXPECT_FALSE(decode_record_list_envelope(body).has_value()) << body;
}

TEST(BaziRecordList, ArgumentsAndQuery) {
  struct Case {
    std::optional<std::string> category;
    std::optional<std::string> search;
    std::optional<std::uint64_t> page;
    std::optional<std::uint64_t> limit;
    std::string expected;  // the path, or the error
  };
  const std::string chinese_100 = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "命";
    return s;
  }();
  const std::vector<Case> cases = {
      {{}, {}, {}, {}, "bazi/get_list?category=default&limit=20&page=1&searchQuery=&source=my"},
      {{}, {}, 0, 0, "bazi/get_list?category=default&limit=1&page=1&searchQuery=&source=my"},
      {{}, {}, 7, 500, "bazi/get_list?category=default&limit=100&page=7&searchQuery=&source=my"},
      {"", "   ", {}, {}, "bazi/get_list?category=&limit=20&page=1&searchQuery=&source=my"},
      {"family",
       " 命 ",
       {},
       {},
       "bazi/get_list?category=family&limit=20&page=1&searchQuery=%E5%91%BD&source=my"},
      {{},
       "a b&c=d",
       {},
       {},
       "bazi/get_list?category=default&limit=20&page=1&searchQuery=a+b%26c%3Dd&source=my"},
      {std::string(48, 'a'),
       {},
       {},
       {},
       "bazi/get_list?category=" + std::string(48, 'a') + "&limit=20&page=1&searchQuery=&source=my"},
      {std::string(49, 'a'), {}, {}, {}, "INVALID_RECORD_CATEGORY"},
      {"a b", {}, {}, {}, "INVALID_RECORD_CATEGORY"},
      {"a.b", {}, {}, {}, "INVALID_RECORD_CATEGORY"},
      {"家人", {}, {}, {}, "INVALID_RECORD_CATEGORY"},
      {{}, chinese_100, {}, {}, ""},
      {{}, chinese_100 + "命", {}, {}, "INVALID_SEARCH_QUERY"},
  };
  for (const auto& c : cases) {
    auto query = check_record_list_arguments(c.category, c.search, c.page, c.limit);
    const std::string got = query ? record_list_path(*query) : query.error();
    if (c.expected.empty())
      EXPECT_TRUE(query.ok());
    else
      EXPECT_EQ(got, c.expected);
  }
}

// A valid record, changed one field at a time by the cases below.
json valid_input() {
  return {{"bazi", "甲子 乙丑 丙寅 丁卯"},
          {"birthLatitude", 30},
          {"birthLocation", " 杭州 "},
          {"birthLongitude", 120.15},
          {"birthTime", "2024-02-29T12:00:00.000Z"},
          {"birthTimezone", " Asia/Shanghai "},
          {"category", " family "},
          {"gender", "male"},
          {"id", "  7f3c-a_B  "},
          {"isDST", false},
          {"isSolarTime", true},
          {"isSouth", true},
          {"isUnknownTime", false},
          {"location", "杭州"},
          {"name", " 张三 "},
          {"note", " 备注\t第一行\n第二行 "},
          {"solarTime", "2024-02-29T11:40:00.000Z"}};
}

std::string check_record(const json& input) {
  auto read = read_record<BaziRecordMutationInput>(input);
  if (!read) return "read: " + read.error();
  auto valid = validate_bazi_record_input(std::move(*read));
  return valid ? "" : valid.error();
}

TEST(BaziRecordInput, ValidRecordIsNormalised) {
  auto read = read_record<BaziRecordMutationInput>(valid_input());
  ASSERT_TRUE(read.ok());
  auto valid = validate_bazi_record_input(std::move(*read));
  ASSERT_TRUE(valid.ok()) << valid.error();
  EXPECT_EQ(
      bazi_record_save_body(*valid),
      R"({"bazi":"甲子乙丑丙寅丁卯","birthLatitude":30.0,"birthLocation":"杭州","birthLongitude":120.15,)"
      R"("birthTime":"2024-02-29T12:00:00.000Z","birthTimezone":"Asia/Shanghai","category":"family",)"
      R"("gender":"male","id":"7f3c-a_B","isDST":false,"isSolarTime":true,"isSouth":false,)"
      R"("isUnknownTime":false,"location":"杭州","name":"张三","note":"备注\t第一行\n第二行",)"
      R"("solarTime":"2024-02-29T11:40:00.000Z"})");
}

TEST(BaziRecordInput, ChecksInTheirOrder) {
  struct Case {
    const char* key;
    json value;
    std::string expected;  // "" passes
  };
  const auto repeat = [](const std::string& unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
  };
  const double eps = std::numeric_limits<double>::epsilon();
  const std::vector<Case> cases = {
      {"id", "6f1c0b1e-3c1d-4e7a-9b2f-0a1b2c3d4e5f", ""},
      {"id", std::string(255, 'a'), ""},
      {"id", std::string(256, 'a'), "INVALID_RECORD_ID"},
      {"id", "a.b", "INVALID_RECORD_ID"},
      {"id", "a b", "INVALID_RECORD_ID"},
      {"id", "é", "INVALID_RECORD_ID"},
      {"id", "   ", "INVALID_RECORD_ID"},
      {"name", repeat("张", 50), ""},
      {"name", repeat("张", 51), "INVALID_RECORD_NAME"},
      {"name", "  ", "INVALID_RECORD_NAME"},
      {"name", "张\t三", "INVALID_RECORD_NAME"},
      {"name", "张\u0085三", "INVALID_RECORD_NAME"},
      {"gender", "female", ""},
      {"gender", "Male", "INVALID_RECORD_GENDER"},
      {"gender", " male", "INVALID_RECORD_GENDER"},
      {"birthTime", "2023-02-29T12:00:00.000Z", "INVALID_RECORD_BIRTH_TIME"},
      {"birthTime", "2024-02-29T12:00:00Z", "INVALID_RECORD_BIRTH_TIME"},
      {"birthTime", "2024-02-29 12:00:00.000Z", "INVALID_RECORD_BIRTH_TIME"},
      {"birthTime", "2024-02-29T24:00:00.000Z", "INVALID_RECORD_BIRTH_TIME"},
      {"solarTime", "2024-13-01T12:00:00.000Z", "INVALID_RECORD_SOLAR_TIME"},
      {"birthTimezone", "UTC", ""},
      {"birthTimezone", "Etc/GMT+8", ""},
      {"birthTimezone", "Asia/ Shanghai", "INVALID_RECORD_TIMEZONE"},
      {"birthTimezone", "", "INVALID_RECORD_TIMEZONE"},
      {"birthTimezone", std::string(100, 'A'), ""},
      {"birthTimezone", std::string(101, 'A'), "INVALID_RECORD_TIMEZONE"},
      {"birthLocation", "", ""},
      {"birthLocation", repeat("杭", 200), ""},
      {"birthLocation", repeat("杭", 201), "INVALID_RECORD_LOCATION"},
      {"location", repeat("杭", 201), "INVALID_RECORD_LOCATION"},
      {"location", "杭\u0001州", "INVALID_RECORD_LOCATION"},
      {"birthLatitude", 90, ""},
      {"birthLatitude", -90, ""},
      {"birthLatitude", 90.000001, "INVALID_RECORD_COORDINATES"},
      {"birthLongitude", 180, ""},
      {"birthLongitude", -180, ""},
      {"birthLongitude", 180.5, "INVALID_RECORD_COORDINATES"},
      {"birthLongitude", 0, "INVALID_RECORD_COORDINATES"},  // true solar time is on
      {"birthLongitude", 1e-17, "INVALID_RECORD_COORDINATES"},
      {"birthLongitude", eps, ""},
      {"category", "", "INVALID_RECORD_CATEGORY"},
      {"category", repeat("类", 64), ""},
      {"category", repeat("类", 65), "INVALID_RECORD_CATEGORY"},
      {"category", "team", ""},
      {"note", repeat("注", 2000), ""},
      {"note", repeat("注", 2001), "INVALID_RECORD_NOTE"},
      {"note", "a\rb", "INVALID_RECORD_NOTE"},
      {"bazi", "", ""},
      {"bazi", " 甲子\u3000乙丑 丙寅 丁卯 ", ""},
      {"bazi", "甲子乙丑丙寅丁", "INVALID_RECORD_BAZI"},
      {"bazi", "甲子乙丑丙寅丁卯戊辰", "INVALID_RECORD_BAZI"},
      {"bazi", "子甲乙丑丙寅丁卯", "INVALID_RECORD_BAZI"},
  };
  for (const auto& c : cases) {
    json input = valid_input();
    input[c.key] = c.value;
    EXPECT_EQ(check_record(input), c.expected) << c.key << " = " << c.value.dump();
  }
  // The first failing check wins.
  json both = valid_input();
  both["id"] = "a.b";
  both["name"] = "";
  EXPECT_EQ(check_record(both), "INVALID_RECORD_ID");
  json later = valid_input();
  later["note"] = "a\rb";
  later["bazi"] = "x";
  EXPECT_EQ(check_record(later), "INVALID_RECORD_NOTE");
}

TEST(BaziRecordInput, LongitudeZeroPassesWithoutTrueSolarTimeAndSouthIsRecomputed) {
  json input = valid_input();
  input["isSolarTime"] = false;
  input["birthLongitude"] = 0;
  input["birthLatitude"] = -0.5;
  input["isSouth"] = false;
  auto valid = validate_bazi_record_input(*read_record<BaziRecordMutationInput>(input));
  ASSERT_TRUE(valid.ok());
  EXPECT_TRUE(valid->is_south);
  input["birthLatitude"] = -0.0;
  input["isSouth"] = true;
  valid = validate_bazi_record_input(*read_record<BaziRecordMutationInput>(input));
  ASSERT_TRUE(valid.ok());
  EXPECT_FALSE(valid->is_south);
}

TEST(BaziRecordInput, ReaderRefusals) {
  struct Case {
    json input;
    std::string error;
  };
  json latitude_text = valid_input();
  latitude_text["birthLatitude"] = "30";
  json flag_number = valid_input();
  flag_number["isDST"] = 0;
  json null_note = valid_input();
  null_note["note"] = nullptr;
  json missing = valid_input();
  missing.erase("gender");
  missing.erase("note");
  json extra = valid_input();
  extra["extra"] = 1;
  const json whole = valid_input();
  json sixteen = json::array();
  for (const auto& [key, value] : whole.items()) sixteen.push_back(value);
  json eighteen = sixteen;
  eighteen.push_back(nullptr);
  json seventeen = sixteen;
  sixteen.erase(sixteen.end() - 1);
  const std::vector<Case> cases = {
      {latitude_text, "invalid type: string \"30\", expected f64"},
      {flag_number, "invalid type: integer `0`, expected a boolean"},
      {null_note, "invalid type: null, expected a string"},
      {missing, "missing field `gender`"},
      {extra, ""},
      {seventeen, ""},
      {sixteen, "invalid length 16, expected struct BaziRecordMutationInput with 17 elements"},
      {eighteen, "invalid length 18, expected fewer elements in array"},
      {json("x"), "invalid type: string \"x\", expected struct BaziRecordMutationInput"},
  };
  for (const auto& c : cases) {
    auto read = read_record<BaziRecordMutationInput>(c.input);
    EXPECT_EQ(read ? std::string() : read.error(), c.error) << c.input.dump();
  }
}

}  // namespace
}  // namespace kestrane::bazi
