// The shared input validators.
#include <gtest/gtest.h>

#include "../core/repeat_text.hpp"
#include "api/validators.hpp"

namespace kestrane::api {
namespace {

using kestrane::testing::repeat;

TEST(IsValidCalendarDay, MonthLengthsAndLeapYears) {
  EXPECT_TRUE(is_valid_calendar_day(2024, 2, 29));
  EXPECT_FALSE(is_valid_calendar_day(2023, 2, 29));
  EXPECT_TRUE(is_valid_calendar_day(2000, 2, 29));
  EXPECT_FALSE(is_valid_calendar_day(1900, 2, 29));
  EXPECT_FALSE(is_valid_calendar_day(2100, 2, 29));
  EXPECT_TRUE(is_valid_calendar_day(2023, 4, 30));
  EXPECT_FALSE(is_valid_calendar_day(2023, 4, 31));
  EXPECT_FALSE(is_valid_calendar_day(2023, 13, 1));
  EXPECT_FALSE(is_valid_calendar_day(2023, 0, 1));
  EXPECT_FALSE(is_valid_calendar_day(2023, 1, 0));
}

TEST(ValidateIsoDate, Table) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {" 2024-02-29\t", "2024-02-29"}, {"1900-01-01", "1900-01-01"},     {"2200-12-31", "2200-12-31"},
      {"2023-02-29", std::nullopt},    {"1899-12-31", std::nullopt},     {"2201-01-01", std::nullopt},
      {"2024-2-29", std::nullopt},     {"2024-02-9", std::nullopt},      {"2024-+2-01", std::nullopt},
      {"2024/02/01", std::nullopt},    {"２０２４-02-01", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    auto out = validate_iso_date(text);
    if (expected) {
      EXPECT_EQ(*out, *expected) << text;
    } else {
      EXPECT_EQ(out.error(), "INVALID_PREDICTION_NOTE_DATE") << text;
    }
  }
  EXPECT_EQ(validate_iso_date("x", "INVALID_DREAM_FILTER_DATE").error(), "INVALID_DREAM_FILTER_DATE");
}

TEST(IsIsoUtcTimestamp, Table) {
  EXPECT_TRUE(is_iso_utc_timestamp("2024-02-29T23:59:59.999Z"));
  EXPECT_TRUE(is_iso_utc_timestamp("0000-01-01T00:00:00.000Z"));
  EXPECT_FALSE(is_iso_utc_timestamp("2023-02-29T23:59:59.999Z"));
  EXPECT_FALSE(is_iso_utc_timestamp("2024-02-28T24:00:00.000Z"));
  EXPECT_FALSE(is_iso_utc_timestamp("2024-02-28T23:60:00.000Z"));
  EXPECT_FALSE(is_iso_utc_timestamp("2024-02-28T23:59:59Z"));
  EXPECT_FALSE(is_iso_utc_timestamp("2024-02-28T23:59:59.999z"));
  EXPECT_FALSE(is_iso_utc_timestamp("2024-02-28T23:59:59.999+08:00"));
  EXPECT_FALSE(is_iso_utc_timestamp(" 2024-02-28T23:59:59.999Z"));
}

TEST(FourPillarsAndStemBranch, Table) {
  EXPECT_TRUE(is_valid_four_pillars("甲子乙丑丙寅丁卯"));
  EXPECT_TRUE(is_valid_four_pillars("甲丑乙子丙卯丁寅")) << "pairs are not checked against the sixty";
  EXPECT_FALSE(is_valid_four_pillars("甲子乙丑丙寅丁"));
  EXPECT_FALSE(is_valid_four_pillars("甲子乙丑丙寅丁卯戊"));
  EXPECT_FALSE(is_valid_four_pillars("甲子乙丑 丙寅丁卯"));
  EXPECT_FALSE(is_valid_four_pillars("子甲乙丑丙寅丁卯"));
  EXPECT_TRUE(is_valid_four_pillars_or_empty(""));
  EXPECT_FALSE(is_valid_four_pillars_or_empty(" "));
  EXPECT_TRUE(is_valid_stem_branch("", true));
  EXPECT_FALSE(is_valid_stem_branch("", false));
  EXPECT_TRUE(is_valid_stem_branch("甲子", false));
  EXPECT_FALSE(is_valid_stem_branch("子甲", true));
  EXPECT_FALSE(is_valid_stem_branch("甲子乙", true));
  EXPECT_FALSE(is_valid_stem_branch("\xE7\x94", true)) << "broken UTF-8 simply fails";
}

TEST(HasNonTimezoneByte, Table) {
  EXPECT_FALSE(has_non_timezone_byte("America/Port-au-Prince"));
  EXPECT_FALSE(has_non_timezone_byte("Etc/GMT-8"));
  EXPECT_FALSE(has_non_timezone_byte("UTC+8"));
  EXPECT_FALSE(has_non_timezone_byte(""));
  EXPECT_TRUE(has_non_timezone_byte("America Port-au-Prince"));
  EXPECT_TRUE(has_non_timezone_byte("Asia/Shanghaï"));
}

TEST(ValidateTextField, CountsUtf16UnitsAndRefusesControls) {
  const char* code = "INVALID_HEHUN_PROFILE";
  EXPECT_EQ(validate_text_field("  张三 ", 1, 80, code).value(), "张三");
  EXPECT_EQ(validate_text_field("   ", 1, 80, code).error(), code);
  EXPECT_TRUE(validate_text_field(repeat("名", 80), 1, 80, code).ok());
  EXPECT_FALSE(validate_text_field(repeat("名", 81), 1, 80, code).ok());
  EXPECT_TRUE(validate_text_field(repeat("\xF0\xA0\x80\x80", 40), 1, 80, code).ok());
  EXPECT_FALSE(validate_text_field(repeat("\xF0\xA0\x80\x80", 41), 1, 80, code).ok());
  EXPECT_EQ(validate_text_field("张\t三", 1, 80, code).error(), code);
  EXPECT_EQ(validate_text_field("张\n三", 1, 80, code).error(), code);
  EXPECT_EQ(validate_text_field("张\xC2\x85三", 1, 80, "INVALID_HEHUO_PARTNERSHIP_TYPE").error(),
            "INVALID_HEHUO_PARTNERSHIP_TYPE");
}

TEST(NormalizeStatusFilter, Table) {
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> ok = {
      {std::nullopt, std::nullopt}, {std::string("  "), std::nullopt},     {std::string(" 2 , -1 "), "2,-1"},
      {std::string("+1"), "1"},     {std::string("0,1,2,-1"), "0,1,2,-1"}, {std::string("-01"), "-1"},
  };
  for (const auto& [input, expected] : ok) {
    auto out = normalize_status_filter(input);
    ASSERT_TRUE(out.ok()) << input.value_or("<none>");
    EXPECT_EQ(*out, expected);
  }
  for (const char* bad : {"1,1", "1,,2", "1,", ",1", "3", "-2", "a", "128", "0,1,2,-1,0", "1 2"}) {
    EXPECT_EQ(normalize_status_filter(std::string(bad)).error(), "INVALID_HEHUN_STATUS") << bad;
  }
  EXPECT_EQ(normalize_status_filter(std::string("9"), "INVALID_KLINE_STATUS").error(),
            "INVALID_KLINE_STATUS");
}

TEST(StatusCodeHelpers, ReadAndWrite) {
  EXPECT_EQ(parse_status_codes({" 127", "-128"}), (std::vector<std::int8_t>{127, -128}));
  EXPECT_FALSE(parse_status_codes({"-129"}));
  EXPECT_EQ(status_codes_to_text({-1, 0, 2}), (std::vector<std::string>{"-1", "0", "2"}));
}

TEST(NormalizeNewlines, ReplacesTheSequenceLeftToRight) {
  EXPECT_EQ(normalize_newlines("a\rb\r\nc", "\r\n"), "a\rb\nc");
  EXPECT_EQ(normalize_newlines(R"(一\n二\\n)", R"(\n)"), "一\n二\\\n");
  EXPECT_EQ(normalize_newlines("", "\r\n"), "");
}

TEST(Chars, CollectAndSplit) {
  EXPECT_EQ(collect_chars("甲😀a"), (std::vector<char32_t>{U'甲', U'😀', U'a'}));
  EXPECT_EQ(split_chars_to_strings("甲子"), (std::vector<std::string>{"甲", "子"}));
}

}  // namespace
}  // namespace kestrane::api
