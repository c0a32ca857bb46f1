// The ziwei inputs: reading both forms of the records, the report index
// grammar, the four checks with their order, and the birth as it is sent.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/text.hpp"
#include "ziwei/ziwei_inputs.hpp"
#include "ziwei/ziwei_palace.hpp"
#include "ziwei/ziwei_reports.hpp"

namespace kestrane::ziwei {
namespace {

// A complete, valid birth that leaves out `longitude`, which the reader takes as optional. Tests
// change one thing at a time on top of it, so a refusal can be traced to the changed key.
json birth_json() {
  return {{"day", 15},  {"dayDivide", "forward"}, {"gender", "female"}, {"hour", 9}, {"isUnknownTime", false},
          {"month", 3}, {"name", "张三"},         {"year", 1990}};
}

// Builds the typed birth through the reader instead of setting fields, so it matches `birth_json`
// by construction. The result is dereferenced unchecked: if the reader ever refuses the base
// record, the tests that use this helper break before reaching their own expectations.
ZiweiBirthInfoInput birth_input() {
  return *read_record<ZiweiBirthInfoInput>(birth_json());
}

// A request that passes the other checks when given a good type and index: id 7 is above zero, so
// no birth is needed, and "forward" is a valid day divide.
ZiweiGenerateReportInput request(std::string type, std::string index) {
  ZiweiGenerateReportInput r;
  r.bazi_id = 7;
  r.day_divide = "forward";
  r.report_index = std::move(index);
  r.report_type = std::move(type);
  return r;
}

// Folds a result into one string, so a table can hold "ok" beside the error codes. `error()` is
// read only on the failing branch.
std::string error_of(const Result<ZiweiGenerateReportInput>& r) {
  return r ? std::string("ok") : r.error();
}

// Runs the index grammar through the whole request check rather than a parser of its own. The rest
// of the request is valid, so the index is the one thing that can fail a row.
TEST(ZiweiReportIndex, GrammarByType) {
  struct Case {
    const char* type;
    const char* index;
    bool valid;
  };
  // `ziwei_analysis` takes the exact text "0" once trimmed, so "00" fails. The other types read
  // numbers: leading zeros and one plus sign pass, "0200" being 200, the upper limit for dayun.
  // Liunian years run from 1900 to 2200. Liuyue splits at the dash into a year and a month from 1
  // to 12, each part following the number rules, so "2024-012" is month 12, while "-3" fails for
  // its empty year and "2024-03-01" for its second dash.
  const std::vector<Case> cases = {
      {"ziwei_analysis", "0", true},
      {"ziwei_analysis", " 0 ", true},
      {"ziwei_analysis", "00", false},
      {"ziwei_analysis", "+0", false},
      {"ziwei_analysis", "", false},
      {"ziwei_dayun_analysis", "0", true},
      {"ziwei_dayun_analysis", "00", true},
      {"ziwei_dayun_analysis", "+5", true},
      {"ziwei_dayun_analysis", "200", true},
      {"ziwei_dayun_analysis", "0200", true},
      {"ziwei_dayun_analysis", "201", false},
      {"ziwei_dayun_analysis", "-0", false},
      {"ziwei_dayun_analysis", "5.0", false},
      {"ziwei_dayun_analysis", "+", false},
      {"ziwei_dayun_analysis", "-", false},
      {"ziwei_dayun_analysis", "1 2", false},
      {"ziwei_dayun_analysis", "++5", false},
      {"ziwei_dayun_analysis", "99999999999999999999", false},
      {"ziwei_liunian_analysis", "1900", true},
      {"ziwei_liunian_analysis", "2200", true},
      {"ziwei_liunian_analysis", "+2024", true},
      {"ziwei_liunian_analysis", "1899", false},
      {"ziwei_liunian_analysis", "2201", false},
      {"ziwei_liunian_analysis", "2024-3", false},
      {"ziwei_liuyue_analysis", "2024-3", true},
      {"ziwei_liuyue_analysis", "2024-03", true},
      {"ziwei_liuyue_analysis", "2024-012", true},
      {"ziwei_liuyue_analysis", "+2024-+3", true},
      {"ziwei_liuyue_analysis", "2024-12", true},
      {"ziwei_liuyue_analysis", "2024-13", false},
      {"ziwei_liuyue_analysis", "2024-0", false},
      {"ziwei_liuyue_analysis", "2024-", false},
      {"ziwei_liuyue_analysis", "-3", false},
      {"ziwei_liuyue_analysis", "2024-03-01", false},
      {"ziwei_liuyue_analysis", "2024", false},
      {"ziwei_liuyue_analysis", "1899-5", false},
      {"ziwei_liuyue_analysis", "2024-0003", true},
      {"ziwei_liuyue_analysis", "2024-256", false},
  };
  for (const auto& c : cases) {
    const auto result = validate_ziwei_report_request(request(c.type, c.index));
    if (c.valid) {
      // An assertion here, not an expectation, because the next line dereferences the result. The
      // streamed message is evaluated only on failure, so `error()` is not called on a good
      // result.
      ASSERT_TRUE(result.ok()) << c.type << " " << c.index << ": " << result.error();
      // The accepted index comes back trimmed but otherwise as typed: "+5" stays "+5" and
      // "2024-03" is not shortened to "2024-3".
      EXPECT_EQ(result->report_index, std::string(trim_white_space(c.index)));
    } else {
      EXPECT_EQ(error_of(result), "INVALID_ZIWEI_REPORT_INDEX") << c.type << " '" << c.index << "'";
    }
  }
}

// Both checks trim first and then compare exactly, so outer spaces pass while a different case or
// an inner word does not.
TEST(ZiweiChecks, DayDivideAndReportType) {
  // The trailing character is the ideographic space U+3000, so trimming has to cover Unicode white
  // space and not just ASCII.
  EXPECT_EQ(*validate_ziwei_day_divide(" current\u3000"), "current");
  EXPECT_EQ(*validate_ziwei_day_divide("forward"), "forward");
  for (const char* bad : {"Forward", "", "back", "forward x"})
    EXPECT_EQ(validate_ziwei_day_divide(bad).error(), "INVALID_ZIWEI_DAY_DIVIDE") << bad;
  // Walks the list the code itself publishes, so a type added there is tried here without editing
  // the test.
  for (auto type : ziwei_report_types())
    EXPECT_EQ(*validate_ziwei_report_type(" " + std::string(type) + "\n"), type);
  // The "ziwei_" prefix is part of the type: "dayun_analysis" alone is refused although its
  // prefixed form is valid.
  for (const char* bad : {"dayun_analysis", "bazi_analysis", "ZIWEI_ANALYSIS", ""})
    EXPECT_EQ(validate_ziwei_report_type(bad).error(), "INVALID_ZIWEI_REPORT_TYPE") << bad;
}

// One row per limit of the birth check, with values on both sides of most edges. Gender is
// compared without trimming, so " male" fails, whereas the name and the day divide are trimmed
// before they are judged.
TEST(ZiweiChecks, BirthInfoTable) {
  struct Case {
    const char* what;
    // Receives the row's own copy by reference and edits it in place. The lambdas take `auto&`,
    // which the function type settles as the birth input.
    std::function<void(ZiweiBirthInfoInput&)> change;
    const char* expected;  // "ok" or the error
  };
  // The name limit counts characters, not bytes. This character takes three bytes in UTF-8, so the
  // 80-character name is 240 bytes long and must still pass, while one more character must fail.
  std::string name80, name81;
  for (int i = 0; i < 80; ++i) name80 += "张";
  name81 = name80 + "张";
  // Days follow the Gregorian calendar: 2000 divides by 400 and is a leap year, 1900 divides by
  // 100 but not by 400 and is not, so 29 February passes for the first and fails for the second.
  // NaN has its own row because it compares false with both bounds, and a test written as "below
  // -180 or above 180" would let it through. The row with two faults fixes the order: the day
  // divide is judged before the date.
  const std::vector<Case> cases = {
      {"29 Feb 2000", [](auto& b) { b.year = 2000, b.month = 2, b.day = 29; }, "ok"},
      {"29 Feb 2024", [](auto& b) { b.year = 2024, b.month = 2, b.day = 29; }, "ok"},
      {"29 Feb 1900", [](auto& b) { b.year = 1900, b.month = 2, b.day = 29; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"31 Apr", [](auto& b) { b.month = 4, b.day = 31; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"year 1900", [](auto& b) { b.year = 1900; }, "ok"},
      {"year 2099", [](auto& b) { b.year = 2099; }, "ok"},
      {"year 1899", [](auto& b) { b.year = 1899; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"year 2100", [](auto& b) { b.year = 2100; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"hour 23", [](auto& b) { b.hour = 23; }, "ok"},
      {"hour 24", [](auto& b) { b.hour = 24; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"month 0", [](auto& b) { b.month = 0; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"month 13", [](auto& b) { b.month = 13; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"day 0", [](auto& b) { b.day = 0; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"male", [](auto& b) { b.gender = "male"; }, "ok"},
      {"Male", [](auto& b) { b.gender = "Male"; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"spaced gender", [](auto& b) { b.gender = " male"; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"男", [](auto& b) { b.gender = "男"; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"blank name", [](auto& b) { b.name = " \u3000 "; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"80 characters", [&](auto& b) { b.name = name80; }, "ok"},
      {"81 characters", [&](auto& b) { b.name = name81; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"tab in name", [](auto& b) { b.name = "张\t三"; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"line break in name", [](auto& b) { b.name = "张\n三"; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"C1 control in name", [](auto& b) { b.name = "张\u0085三"; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"longitude 180", [](auto& b) { b.longitude = 180.0; }, "ok"},
      {"longitude -180", [](auto& b) { b.longitude = -180.0; }, "ok"},
      {"longitude 180.5", [](auto& b) { b.longitude = 180.5; }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"longitude NaN", [](auto& b) { b.longitude = std::nan(""); }, "INVALID_ZIWEI_BIRTH_INFO"},
      {"longitude infinite", [](auto& b) { b.longitude = std::numeric_limits<double>::infinity(); },
       "INVALID_ZIWEI_BIRTH_INFO"},
      {"Forward", [](auto& b) { b.day_divide = "Forward"; }, "INVALID_ZIWEI_DAY_DIVIDE"},
      {"Forward wins over a bad year", [](auto& b) { b.day_divide = "Forward", b.year = 1800; },
       "INVALID_ZIWEI_DAY_DIVIDE"},
      {"unknown time", [](auto& b) { b.is_unknown_time = true; }, "ok"},
  };
  for (const auto& c : cases) {
    // A fresh birth for each row keeps one row's change from leaking into the next.
    ZiweiBirthInfoInput b = birth_input();
    c.change(b);
    const auto result = validate_ziwei_birth_info(b);
    EXPECT_EQ(result ? std::string("ok") : result.error(), c.expected) << c.what;
  }
}

// The check returns a tidied copy, and later steps are meant to use that copy: here the name and
// day divide differ from what was passed in.
TEST(ZiweiChecks, BirthInfoIsNormalised) {
  ZiweiBirthInfoInput b = birth_input();
  // The tab stands at the end, so trimming removes it before control characters are looked for.
  // The same tab between two characters is refused in the table above.
  b.name = " \u3000张三\t";
  b.day_divide = "  current ";
  b.is_unknown_time = true;
  const auto clean = validate_ziwei_birth_info(b);
  ASSERT_TRUE(clean.ok());
  EXPECT_EQ(clean->name, "张三");
  EXPECT_EQ(clean->day_divide, "current");
  EXPECT_TRUE(clean->is_unknown_time);
  // An unknown time does not clear the hour: the given 9 is passed on beside the flag.
  EXPECT_EQ(clean->hour, 9);
}

// Several rows carry two faults at once, and the error that comes back shows which check ran
// first. The order is id, type, index, the request's day divide, then the birth. A caller sees
// just the first error, so reordering the checks changes what is reported.
TEST(ZiweiChecks, ReportRequestOrder) {
  struct Case {
    const char* what;
    std::function<void(ZiweiGenerateReportInput&)> change;
    const char* expected;
  };
  // The unchanged request has id 7 and no birth. A birth that is present gets checked even for
  // such a stored record, which is why year 1850 fails there. A bad day divide inside the birth
  // gives the same code as a bad one on the request, so the code does not tell the two apart. Id 0
  // means there is no stored record, and the birth becomes required.
  const std::vector<Case> cases = {
      {"negative id first", [](auto& r) { r.bazi_id = -1, r.report_type = "x"; }, "INVALID_ZIWEI_BAZI_ID"},
      {"type before index", [](auto& r) { r.report_type = "x", r.report_index = "bad"; },
       "INVALID_ZIWEI_REPORT_TYPE"},
      {"index before day divide", [](auto& r) { r.report_index = "00", r.day_divide = "x"; },
       "INVALID_ZIWEI_REPORT_INDEX"},
      {"day divide before birth",
       [](auto& r) {
         r.day_divide = "x";
         r.birth_info = birth_input();
         r.birth_info->year = 1800;
       },
       "INVALID_ZIWEI_DAY_DIVIDE"},
      {"birth's own day divide",
       [](auto& r) {
         r.birth_info = birth_input();
         r.birth_info->day_divide = "Forward";
       },
       "INVALID_ZIWEI_DAY_DIVIDE"},
      {"a broken birth fails a stored record too",
       [](auto& r) {
         r.birth_info = birth_input();
         r.birth_info->year = 1850;
       },
       "INVALID_ZIWEI_BIRTH_INFO"},
      {"no birth for id 0", [](auto& r) { r.bazi_id = 0; }, "ZIWEI_BIRTH_INFO_REQUIRED"},
      {"type refused before the missing birth", [](auto& r) { r.bazi_id = 0, r.report_type = "x"; },
       "INVALID_ZIWEI_REPORT_TYPE"},
      {"id 0 with a birth", [](auto& r) { r.bazi_id = 0, r.birth_info = birth_input(); }, "ok"},
  };
  for (const auto& c : cases) {
    auto r = request("ziwei_analysis", "0");
    c.change(r);
    // Compares the code alone; `what` names the row when the comparison fails, since several rows
    // expect the same code.
    EXPECT_EQ(error_of(validate_ziwei_report_request(r)), c.expected) << c.what;
  }
}

// For an id above zero the birth is checked and then removed from the result, so it cannot reach
// the body that is sent. The three text fields come back trimmed.
TEST(ZiweiChecks, AStoredRecordDropsTheBirth) {
  auto r = request(" ziwei_liuyue_analysis ", " 2025-3 ");
  r.birth_info = birth_input();
  r.day_divide = " current ";
  const auto clean = validate_ziwei_report_request(r);
  ASSERT_TRUE(clean.ok());
  EXPECT_FALSE(clean->birth_info.has_value());
  EXPECT_EQ(clean->report_type, "ziwei_liuyue_analysis");
  EXPECT_EQ(clean->report_index, "2025-3");
  EXPECT_EQ(clean->day_divide, "current");
}

TEST(ZiweiReaders, BirthInfoForms) {
  // The array form has no keys, so position is everything: the fields stand in the byte order of
  // their names, from `day` to `year`. The null in the sixth place is `longitude`; leaving it out
  // would shift month, name and year.
  const json array = json::array({15, "forward", "female", 9, false, nullptr, 3, "张三", 1990});
  const auto from_array = read_record<ZiweiBirthInfoInput>(array);
  ASSERT_TRUE(from_array.ok()) << from_array.error();
  // The base birth came from an object without `longitude`, so equality here also shows that a
  // null and an absent longitude read the same.
  EXPECT_EQ(*from_array, birth_input());
  // Unknown keys are skipped instead of refused, and a whole number is accepted where a floating
  // point value is wanted: 116 reads as 116.0.
  json extra = birth_json();
  extra["unknownKey"] = "ignored";
  extra["longitude"] = 116;
  const auto with_longitude = read_record<ZiweiBirthInfoInput>(extra);
  ASSERT_TRUE(with_longitude.ok());
  EXPECT_EQ(with_longitude->longitude, 116.0);
}

// The reader judges shape, JSON type and integer width, not meaning, and it explains itself in
// full sentences, where the checks answer with fixed codes.
TEST(ZiweiReaders, BirthInfoRefusals) {
  // Returns a changed copy of the base birth. Assigning through the key replaces an existing value
  // and inserts a missing one, which the `longitude` row relies on.
  const auto change = [](const char* key, json value) {
    json b = birth_json();
    b[key] = std::move(value);
    return b;
  };
  json no_name = birth_json();
  // The key is erased because null is a different fault: a null name is reported as a wrong type,
  // an absent one as a missing field.
  no_name.erase("name");
  struct Case {
    json value;
    const char* expected;
  };
  // The width decides the first errors: 300 is above 255, the largest u8, and 3000000000 is above
  // 2147483647, the largest i32. Nothing is converted across types, so "9" is not an hour and 0 is
  // not a boolean. Arrays fail in two wordings: one that is too short names the record and its 9
  // elements, one that is too long does not.
  const std::vector<Case> cases = {
      {change("month", 300), "invalid value: integer `300`, expected u8"},
      {change("month", -1), "invalid value: integer `-1`, expected u8"},
      {change("day", 1.5), "invalid type: floating point `1.5`, expected u8"},
      {change("hour", "9"), "invalid type: string \"9\", expected u8"},
      {change("year", 3000000000LL), "invalid value: integer `3000000000`, expected i32"},
      {change("name", nullptr), "invalid type: null, expected a string"},
      {change("isUnknownTime", 0), "invalid type: integer `0`, expected a boolean"},
      {change("longitude", "116"), "invalid type: string \"116\", expected f64"},
      {no_name, "missing field `name`"},
      {json::array({1, 2, 3, 4}), "invalid length 4, expected struct ZiweiBirthInfoInput with 9 elements"},
      {json::array({15, "forward", "female", 9, false, nullptr, 3, "张三", 1990, 0}),
       "invalid length 10, expected fewer elements in array"},
      {"text", "invalid type: string \"text\", expected struct ZiweiBirthInfoInput"},
  };
  for (const auto& c : cases) {
    const auto read = read_record<ZiweiBirthInfoInput>(c.value);
    // The next line calls `error()`, which is meaningful only after a refusal, so a row that is
    // read by mistake ends the test here.
    ASSERT_FALSE(read.ok()) << c.value.dump();
    EXPECT_EQ(read.error(), c.expected) << c.value.dump();
  }
  // `month` 13 is read; only the check refuses it.
  EXPECT_TRUE(read_record<ZiweiBirthInfoInput>(change("month", 13)).ok());
}

TEST(ZiweiReaders, ReportRequestForms) {
  // The positions are baziId, birthInfo, dayDivide, reportIndex and reportType.
  const auto from_array =
      read_record<ZiweiGenerateReportInput>(json::array({0, nullptr, "forward", "0", "ziwei_analysis"}));
  ASSERT_TRUE(from_array.ok());
  EXPECT_EQ(from_array->bazi_id, 0);
  EXPECT_FALSE(from_array->birth_info.has_value());
  // Id 0 without a birth is well formed, so the reader lets it through; the rule that such a
  // request needs a birth belongs to the check.
  EXPECT_EQ(error_of(validate_ziwei_report_request(*from_array)), "ZIWEI_BIRTH_INFO_REQUIRED");

  // The two forms can be mixed: the outer record is an object while its birth is an array.
  const json nested = {
      {"baziId", 0},
      {"birthInfo", json::array({15, "forward", "female", 9, false, 121.5, 3, "张三", 1990})},
      {"dayDivide", "forward"},
      {"reportIndex", "0"},
      {"reportType", "ziwei_analysis"}};
  const auto read = read_record<ZiweiGenerateReportInput>(nested);
  ASSERT_TRUE(read.ok()) << read.error();
  ASSERT_TRUE(read->birth_info.has_value());
  EXPECT_EQ(read->birth_info->longitude, 121.5);

  EXPECT_EQ(read_record<ZiweiGenerateReportInput>(json::array({0, nullptr, "forward", "0"})).error(),
            "invalid length 4, expected struct ZiweiGenerateReportInput with 5 elements");
  EXPECT_EQ(read_record<ZiweiGenerateReportInput>(json::array({0, nullptr, "forward", "0", "x", 1})).error(),
            "invalid length 6, expected fewer elements in array");
  // A fault inside the birth is reported in the inner record's terms, so the message names the
  // birth type and not the request.
  json bad_birth = nested;
  bad_birth["birthInfo"] = 5;
  EXPECT_EQ(read_record<ZiweiGenerateReportInput>(bad_birth).error(),
            "invalid type: integer `5`, expected struct ZiweiBirthInfoInput");
  json fraction = nested;
  fraction["baziId"] = 1.5;
  EXPECT_EQ(read_record<ZiweiGenerateReportInput>(fraction).error(),
            "invalid type: floating point `1.5`, expected i64");
  // This is the largest unsigned 64-bit value, about twice the i64 maximum. It must be refused
  // with its full digits; a plain cast would turn it into -1.
  json too_big = nested;
  too_big["baziId"] = 18446744073709551615ULL;
  EXPECT_EQ(read_record<ZiweiGenerateReportInput>(too_big).error(),
            "invalid value: integer `18446744073709551615`, expected i64");
  EXPECT_EQ(read_record<ZiweiPalaceReadingInput>(json::array({0, nullptr})).error(),
            "invalid length 2, expected struct ZiweiPalaceReadingInput with 3 elements");
  // `birthInfo` is absent as well, but it is optional, so the error names `palace`.
  EXPECT_EQ(read_record<ZiweiPalaceReadingInput>(json::object({{"baziId", 1}})).error(),
            "missing field `palace`");
}

// The expected text is compared byte for byte. `day` sorts before `dayDivide`, and an unset
// longitude is written as null instead of being left out.
TEST(ZiweiBirthJson, KeysInByteOrder) {
  ZiweiBirthInfoInput b = birth_input();
  EXPECT_EQ(dump_json(*ziwei_birth_info_to_json(b)),
            R"({"day":15,"dayDivide":"forward","gender":"female","hour":9,"isUnknownTime":false,)"
            R"("longitude":null,"month":3,"name":"张三","year":1990})");
  b.longitude = 121.5;
  EXPECT_EQ((*ziwei_birth_info_to_json(b))["longitude"], 121.5);
  // JSON has no number for infinity, so the conversion returns nothing instead of writing a null
  // that would look like an unset longitude.
  b.longitude = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(ziwei_birth_info_to_json(b).has_value());
}

// Checks the body text after the request has passed validation, so trimming and the dropping of
// the birth show in it. Key spelling is mixed, `bazi_id` next to `dayDivide`, and has to stay
// exactly so.
TEST(ZiweiGenerationBody, ExactlyAsSent) {
  auto stored = request(" ziwei_analysis ", " 0 ");
  stored.bazi_id = 12;
  // Id 12 is a stored record, so this birth must be absent from the expected body.
  stored.birth_info = birth_input();
  EXPECT_EQ(
      *report_generation_body(*validate_ziwei_report_request(stored)),
      R"({"bazi_id":12,"dayDivide":"forward","report_index":"0","report_type":"ziwei_analysis","version":1})");

  auto carried = request("ziwei_liuyue_analysis", "2025-3");
  // Id 0 keeps the birth, which is nested under `birthInfo` with its name trimmed.
  carried.bazi_id = 0;
  carried.birth_info = birth_input();
  carried.birth_info->name = " 张三 ";
  EXPECT_EQ(
      *report_generation_body(*validate_ziwei_report_request(carried)),
      R"({"bazi_id":0,"birthInfo":{"day":15,"dayDivide":"forward","gender":"female","hour":9,)"
      R"("isUnknownTime":false,"longitude":null,"month":3,"name":"张三","year":1990},)"
      R"("dayDivide":"forward","report_index":"2025-3","report_type":"ziwei_liuyue_analysis","version":1})");
}

TEST(ZiweiPalace, NamesAndBody) {
  // 交友 and 仆役 are both accepted; neither is rewritten into the other, as the 仆役 body below shows.
  for (const char* name : {"命宫", "兄弟", "夫妻", "子女", "财帛", "疾厄", "迁移", "交友", "仆役", "官禄",
                           "田宅", "福德", "父母"})
    EXPECT_TRUE(is_ziwei_palace_name(name)) << name;
  // The match is on the whole name: 命宫 needs its last character, while 仆役 must not have one added.
  for (const char* name : {"命", "仆役宫", "", "Life"}) EXPECT_FALSE(is_ziwei_palace_name(name)) << name;

  struct Case {
    std::int64_t bazi_id;
    std::optional<ZiweiBirthInfoInput> birth;
    const char* palace;
    const char* expected;  // the body or the error
  };
  // A birth that reads well but fails the check, its year being below 1900.
  auto old = birth_input();
  old.year = 1850;
  // The double faults fix the order: id, palace, the birth if present, then the missing birth. As
  // with reports, a birth sent with id 12 is checked and left out of the body, so the 1850 birth
  // fails even there. The palace is sent trimmed.
  const std::vector<Case> cases = {
      {12, birth_input(), " 财帛 ", R"({"bazi_id":12,"palace":"财帛"})"},
      {12, std::nullopt, "仆役", R"({"bazi_id":12,"palace":"仆役"})"},
      {0, birth_input(), "命宫",
       R"({"bazi_id":0,"birthInfo":{"day":15,"dayDivide":"forward","gender":"female","hour":9,)"
       R"("isUnknownTime":false,"longitude":null,"month":3,"name":"张三","year":1990},"palace":"命宫"})"},
      {12, old, "命宫", "INVALID_ZIWEI_BIRTH_INFO"},
      {-1, std::nullopt, "命", "INVALID_ZIWEI_BAZI_ID"},
      {0, std::nullopt, "命", "INVALID_ZIWEI_PALACE"},
      {0, old, "命宫", "INVALID_ZIWEI_BIRTH_INFO"},
      {0, std::nullopt, "命宫", "ZIWEI_BIRTH_INFO_REQUIRED"},
  };
  for (const auto& c : cases) {
    // The builder gets the raw input and runs the checks itself, unlike the report body, which is
    // given an already validated request.
    const auto body = palace_reading_body(ZiweiPalaceReadingInput{c.bazi_id, c.birth, c.palace});
    EXPECT_EQ(body ? *body : body.error(), c.expected) << c.bazi_id << " " << c.palace;
  }
}

TEST(ZiweiPalace, ReadingText) {
  // One character over the limit of 200000; a string of exactly that length is accepted below.
  const std::string long_text(200'001, 'x');
  struct Case {
    json data;
    std::optional<std::string> expected;
  };
  // The data may be bare text or an object with the text under one of several keys. The first key
  // present decides: an empty `content` gives nothing although `reading` has text, and `reading`
  // is taken before `markdown`. A number becomes its text, 42 giving "42". Overlong text is
  // refused whole, not cut.
  const std::vector<Case> cases = {
      {"  解读全文 \n", "解读全文"},
      {{{"content", " 正文 "}}, "正文"},
      {{{"content", ""}, {"reading", "另一段"}}, std::nullopt},
      {{{"reading", "读"}, {"markdown", "md"}}, "读"},
      {{{"answer", 42}}, "42"},
      {{{"answerContent", "AC"}}, "AC"},
      {long_text, std::nullopt},
      {{{"content", long_text}}, std::nullopt},
      {std::string(200'000, 'y'), std::string(200'000, 'y')},
      {"   ", std::nullopt},
      {json::array({"x"}), std::nullopt},
      {{{"other", "x"}}, std::nullopt},
  };
  // The failure message is cut to 60 bytes, since some rows hold around 200000 characters.
  for (const auto& c : cases)
    EXPECT_EQ(read_palace_reading(c.data), c.expected) << c.data.dump().substr(0, 60);
}

}  // namespace
}  // namespace kestrane::ziwei
