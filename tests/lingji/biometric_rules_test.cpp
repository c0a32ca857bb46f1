// The palm and face record rules without a server: the module word, the
// focus note, the record reader and what the dialog's answer means as a path.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lingji/biometric.hpp"

namespace kestrane::lingji {
namespace {

std::string emoji(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += "\xF0\x9F\x98\x80";  // U+1F600
  return out;
}

TEST(BiometricRules, ModuleWord) {
  EXPECT_EQ(check_biometric_module(" palmistry\u3000")->word, "palmistry");
  EXPECT_EQ(check_biometric_module("physiognomy")->label, "面相");
  for (const char* bad : {"Palmistry", "PALMISTRY", "palm", "facial", ""})
    EXPECT_EQ(check_biometric_module(bad).error(), "INVALID_BIOMETRIC_MODULE") << bad;
}

TEST(BiometricRules, FocusNote) {
  struct Case {
    std::optional<std::string> note;
    std::optional<std::string> expected;  // nothing: refused
    bool absent = false;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, true},
      {"   ", std::nullopt, true},
      {"  career  ", "career"},
      {"line\tone\r\nline two", "line\tone\r\nline two"},
      {emoji(250), emoji(250)},
      {emoji(250) + "x", std::nullopt},
      {std::string(500, 'x'), std::string(500, 'x')},
      {std::string(501, 'x'), std::nullopt},
      {"bell\a", std::nullopt},
      {"c1 \xC2\x85 inside", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = validate_biometric_message(c.note);
    if (c.absent) {
      ASSERT_TRUE(got.ok());
      EXPECT_FALSE(got->has_value());
    } else if (c.expected) {
      ASSERT_TRUE(got.ok()) << *c.note;
      EXPECT_EQ(**got, *c.expected);
    } else {
      EXPECT_EQ(got.error(), "INVALID_BIOMETRIC_MESSAGE") << c.note->size();
    }
  }
}

TEST(BiometricRules, RecordIds) {
  for (const json& id : {json(0), json(-3), json(1.5), json("abc"), json(nullptr)})
    EXPECT_FALSE(normalize_biometric_record({{"id", id}}, false)) << id.dump();
  EXPECT_FALSE(normalize_biometric_record({{"status", 1}}, false));
  EXPECT_EQ(normalize_biometric_record({{"id", "12"}}, false)->id, 12);
}

TEST(BiometricRules, RecordFields) {
  const auto read = [](json fields, bool with_reading = false) {
    fields["id"] = 1;
    return *normalize_biometric_record(fields, with_reading);
  };
  EXPECT_EQ(read({{"status", "2"}}).status, 2);
  for (const json& s : {json(7), json(-3), json(2.5), json(true)}) EXPECT_EQ(read({{"status", s}}).status, 0);
  EXPECT_EQ(read({{"status", -2}}).status, -2);
  EXPECT_FALSE(read({{"baziId", 0}}).bazi_id);
  EXPECT_FALSE(read({{"baziId", nullptr}, {"bazi_id", 4}}).bazi_id);
  EXPECT_EQ(read({{"bazi_id", 4}}).bazi_id, 4);
  EXPECT_EQ(read({}).created_at, "");
  EXPECT_FALSE(read({{"imageUrl", "https://x"}, {"imageDeletedAt", "2024-01-01"}}).has_image);
  EXPECT_FALSE(read({{"imageUrl", "  "}}).has_image);
  EXPECT_FALSE(read({{"imageUrl", std::string(4097, 'x')}}).has_image);
  EXPECT_TRUE(read({{"image_url", "https://x"}}).has_image);

  const auto snapshot = read({{"baziSnapshot", R"({"name":"阿明"})"}}).bazi_snapshot;
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->name, "阿明");
  EXPECT_FALSE(snapshot->bazi);
  EXPECT_FALSE(read({{"baziSnapshot", json::object()}}).bazi_snapshot);
  EXPECT_FALSE(read({{"baziSnapshot", "not json"}}).bazi_snapshot);
  EXPECT_FALSE(read({{"bazi_snapshot", {{"name", std::string(81, 'x')}}}}).bazi_snapshot);
  EXPECT_EQ(read({{"bazi_snapshot", {{"nickname", "Li"}, {"gender", "male"}}}}).bazi_snapshot->name, "Li");

  EXPECT_FALSE(read({{"narrativeMarkdown", "# Hi"}}).narrative_markdown);
  EXPECT_EQ(read({{"narrativeMarkdown", "# Hi"}}, true).narrative_markdown, "# Hi");
  EXPECT_FALSE(read({{"narrativeMarkdown", std::string(200'001, 'x')}}, true).narrative_markdown);
}

TEST(BiometricRules, RecordObject) {
  const json bare = {{"id", 3}};
  const json wrapped = {{"record", bare}};
  EXPECT_EQ(unwrap_record_object(wrapped), bare);
  EXPECT_EQ(unwrap_record_object(bare), bare);
  const json text_record = {{"id", 4}, {"record", "x"}};
  EXPECT_EQ(unwrap_record_object(text_record), text_record);
}

}  // namespace
}  // namespace kestrane::lingji
