#include "core/json_strict.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kestrane {
namespace {

struct Case {
  const char* name;
  std::string text;
  bool ok;
  const char* error_part;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class StrictJsonTest : public ::testing::TestWithParam<Case> {};

TEST_P(StrictJsonTest, AcceptsOrRefuses) {
  const auto& c = GetParam();
  auto r = parse_strict(c.text);
  EXPECT_EQ(r.ok(), c.ok) << c.text;
  if (!c.ok && c.error_part) {
    EXPECT_NE(r.error().find(c.error_part), std::string::npos) << r.error();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrictJsonTest,
    ::testing::Values(Case{"object", R"({"a":1,"b":[true,null]})", true, nullptr},
                      Case{"scalar", "42", true, nullptr},
                      Case{"surrounding_whitespace", " \n{\"a\":1}\t ", true, nullptr},
                      Case{"duplicate_key", R"({"a":1,"a":2})", false, "duplicate key"},
                      Case{"duplicate_key_nested", R"({"x":{"k":1,"k":1}})", false, "duplicate key"},
                      Case{"same_key_in_sibling_objects", R"([{"k":1},{"k":2}])", true, nullptr},
                      Case{"trailing_text", R"({"a":1} x)", false, "trailing"},
                      Case{"two_values", "1 2", false, "trailing"}, Case{"empty", "", false, nullptr},
                      // The library would stop at a NUL and skip a byte-order mark.
                      Case{"text_after_nul", std::string("{\"a\":1}\0x", 9), false, "trailing"},
                      Case{"nul_at_end", std::string("[1]\0", 4), false, "trailing"},
                      Case{"nul_in_white_space", std::string("1 \0 ", 5), false, "trailing"},
                      Case{"nul_inside_string", std::string("\"a\0b\"", 5), false, "syntax"},
                      Case{"escaped_nul_in_string", R"("a\u0000b")", true, nullptr},
                      Case{"byte_order_mark", "\xEF\xBB\xBF{}", false, "byte-order mark"},
                      Case{"byte_order_mark_later", "[\"\xEF\xBB\xBF\"]", true, nullptr},
                      Case{"truncated", R"({"a":)", false, "syntax"},
                      Case{"depth_at_limit", std::string(128, '[') + std::string(128, ']'), true, nullptr},
                      Case{"depth_over_limit", std::string(129, '[') + std::string(129, ']'), false,
                           "nesting"},
                      Case{"very_deep", std::string(100000, '['), false, "nesting"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(StrictJson, KeepsIntegerKinds) {
  auto r = parse_strict(R"({"i":-5,"u":18446744073709551615,"f":12.0,"e":1e2})");
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE((*r)["i"].is_number_integer());
  EXPECT_TRUE((*r)["u"].is_number_unsigned());
  EXPECT_TRUE((*r)["f"].is_number_float());
  EXPECT_TRUE((*r)["e"].is_number_float());
}

TEST(StrictJson, DuplicatesAllowedWhenAsked) {
  StrictOptions o;
  o.allow_duplicate_keys = true;
  auto r = parse_strict(R"({"a":1,"a":2})", o);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ((*r)["a"], 2);
}

// A refusal names a text value by an excerpt only: the page may send a text
// of any size, and the error goes back to it whole.
TEST(StrictJson, DescribesALongTextByAnExcerpt) {
  EXPECT_EQ(describe_json_value(json("12")), "string \"12\"");
  EXPECT_EQ(describe_json_value(json(std::string(64, 'a'))), "string \"" + std::string(64, 'a') + "\"");
  EXPECT_EQ(describe_json_value(json(std::string(1'000'000, 'a'))),
            "string \"" + std::string(64, 'a') + "\xE2\x80\xA6\"");
  EXPECT_EQ(invalid_type_text(json(std::string(100, 'x')), "u8"),
            "invalid type: string \"" + std::string(64, 'x') + "\xE2\x80\xA6\", expected u8");
}

}  // namespace
}  // namespace kestrane
