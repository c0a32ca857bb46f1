// Reading the server's hexagram answers: which fields survive their checks,
// which reject the whole answer, and the order the page reads them in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "divination/hexagram_content.hpp"

namespace kestrane::divination {
namespace {

// Base address handed to the decoder on each call; the picture tests below build their accepted
// addresses on it.
constexpr const char* kDocs = "https://docs.example.org";

// Starts from a valid answer for hexagram 11 and copies the extra members over it, so a test names
// only the fields it cares about. An extra "number" would replace the default.
json content_with(json extra, int number = 11) {
  json data = {{"number", number}};
  for (auto& [key, value] : extra.items()) data[key] = value;
  return data;
}

// Tests that dereference the result directly rely on the number being 11 on both sides; a mismatch
// would leave the optional empty.
std::optional<HexagramContentData> decode(const json& data, int requested = 11) {
  return decode_hexagram_content(data, requested, kDocs);
}

TEST(HexagramContentDecoding, TheNumberDecidesWhetherTheAnswerCounts) {
  struct Case {
    const char* what;
    json data;
    bool accepted;
  };
  // Presence alone picks the alias: with "number" set to "eleven", the good "hexagramNumber" is
  // not tried and the whole answer is rejected.
  const std::vector<Case> cases = {
      {"the requested number", {{"number", 11}}, true},
      {"another number", {{"number", 12}}, false},
      {"the second alias as text", {{"hexagramNumber", "11"}}, true},
      {"a bad first alias hides a good second", {{"number", "eleven"}, {"hexagramNumber", 11}}, false},
      {"no number", {{"name", "泰"}}, false},
      {"zero", {{"number", 0}}, false},
      {"above 64", {{"number", 65}}, false},
      {"not an object", json::array({11}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.data).has_value(), c.accepted) << c.what;
  }
  // Requested and answered numbers agree here, so only the range check can reject it. In the
  // table, 65 would already fail for differing from 11.
  EXPECT_FALSE(decode({{"number", 65}}, 65).has_value());
}

// A wrongly typed flag reads as false and does not reject the answer, which is why each result can
// be dereferenced.
TEST(HexagramContentDecoding, FallbackIsOnlyAJsonBoolean) {
  EXPECT_TRUE(decode(content_with({{"fallback", true}}))->fallback);
  EXPECT_FALSE(decode(content_with({{"fallback", "true"}}))->fallback);
  EXPECT_FALSE(decode(content_with({{"fallback", 1}}))->fallback);
  EXPECT_FALSE(decode(content_with({}))->fallback);
}

TEST(HexagramContentDecoding, OverlongTextsAreDroppedNotCut) {
  // The cap is inclusive: 300000 characters are kept whole, and one more empties the field instead
  // of shortening it.
  const std::string at_cap(300000, 'a');
  EXPECT_EQ(decode(content_with({{"baihua", at_cap}}))->baihua, at_cap);
  EXPECT_FALSE(decode(content_with({{"baihua", at_cap + "a"}}))->baihua.has_value());
  // Characters, not bytes, are counted.
  std::string han;
  // Each of these characters takes three bytes in UTF-8, so 200 of them make 600 bytes and still
  // fit a cap of 200 characters.
  for (int i = 0; i < 200; ++i) han += "泰";
  EXPECT_EQ(decode(content_with({{"name", han}}))->name, han);
  // An overlong name becomes an empty string, not an empty optional as with baihua.
  EXPECT_EQ(decode(content_with({{"name", han + "泰"}}))->name, "");
}

TEST(HexagramContentDecoding, LineEndingsBecomeLineFeeds) {
  // The outer blanks and the final line feed are trimmed. The CR LF pair must give one line feed,
  // not two, and a lone CR gives one as well.
  auto c = decode(content_with({{"yunshi", "  一\r\n二\r三\n "}, {"requested_lang", "en"}}));
  EXPECT_EQ(c->yunshi, "一\n二\n三");
  EXPECT_EQ(c->requested_lang, "en");
  // The input carries no source, so this value comes from the decoder.
  EXPECT_EQ(c->source, "remote");
}

TEST(HexagramContentDecoding, JiexiItemsAreFilteredBeforeTheyCount) {
  // Only the last of these four survives: the others are blank, one character over 8000, and not
  // text. Its backslash and "n" are two literal characters, which the decoder turns into a real
  // line feed.
  json items = json::array({"   ", std::string(8001, 'x'), 7, "甲\\n乙"});
  for (int i = 0; i < 40; ++i) items.push_back("item " + std::to_string(i));
  auto c = decode(content_with({{"jiexi", {{"items", items}, {"ke_xiang", "象"}}}}));
  ASSERT_TRUE(c->jiexi.has_value());
  // 41 usable items are cut to 32, so index 0 holds the two-line text and index 31 holds "item
  // 30". Cutting before filtering would leave 29 items, ending at "item 27".
  ASSERT_EQ(c->jiexi->items.size(), 32u);
  EXPECT_EQ(c->jiexi->items[0], "甲\n乙");
  EXPECT_EQ(c->jiexi->items[31], "item 30");
  EXPECT_EQ(c->jiexi->ke_xiang, "象");

  // A section with nothing usable in it counts as absent, while a single filled field, as in the
  // tuZhong check below, is enough to keep it.
  EXPECT_FALSE(decode(content_with({{"jiexi", {{"items", {"  "}}, {"explain", ""}}}}))->jiexi.has_value());
  EXPECT_FALSE(decode(content_with({{"jiexi", "text"}}))->jiexi.has_value());
  EXPECT_EQ(decode(content_with({{"jiexi", {{"tuZhong", "图"}}}}))->jiexi->tu_zhong, "图");
}

TEST(HexagramContentDecoding, PrognosisNeedsMoreThanAPosition) {
  json only_position = {{"gua", {{"pos", "全卦"}}}, {"yao", json::array()}};
  EXPECT_FALSE(decode(content_with({{"zhanduanData", only_position}}))->zhanduan_data.has_value());

  json yao = json::array();
  for (int i = 0; i < 10; ++i) yao.push_back({{"pos", std::to_string(i)}, {"ji", "吉"}});
  // This entry has a position but no content, so it is dropped before the limit of eight applies.
  // If it took up a place, the last line kept would be "6", not "7".
  yao.insert(yao.begin(), json{{"pos", "skipped"}});
  auto c = decode(content_with({{"zhanduan_data", {{"yao", yao}}}}));
  ASSERT_TRUE(c->zhanduan_data.has_value());
  EXPECT_FALSE(c->zhanduan_data->gua.has_value());
  ASSERT_EQ(c->zhanduan_data->yao.size(), 8u);
  EXPECT_EQ(c->zhanduan_data->yao[0].position, "0");
  EXPECT_EQ(c->zhanduan_data->yao[7].position, "7");

  // The snake-case member decides when present, even when it is not usable.
  json both = {{"zhanduan_data", "none"}, {"zhanduanData", {{"gua", {{"summary", "s"}}}}}};
  EXPECT_FALSE(decode(content_with(both))->zhanduan_data.has_value());
}

TEST(HexagramContentDecoding, AspectsReadTheChineseKeysFirst) {
  // Both "事业" and "career" are given, so the expected "c" shows which one wins. The other aspects
  // appear only under their Chinese keys.
  auto a = normalize_hexagram_aspects({{"事业", "c"},
                                       {"career", "x"},
                                       {"时运", "f"},
                                       {"身体", "h"},
                                       {"婚恋", "r"},
                                       {"财运", "w"},
                                       {"position", "p"}});
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->career, "c");
  EXPECT_EQ(a->fortune, "f");
  EXPECT_EQ(a->health, "h");
  EXPECT_EQ(a->relationship, "r");
  EXPECT_EQ(a->wealth, "w");
  EXPECT_EQ(a->position, "p");
  EXPECT_FALSE(a->ji.has_value());
  EXPECT_FALSE(normalize_hexagram_aspects(json("吉")).has_value());
}

TEST(HexagramContentDecoding, PictureAddressesMustLieOnTheDocsSite) {
  struct Case {
    std::string url;
    bool kept;
  };
  // A matching beginning is not enough: one host merely starts with the docs host's name. Scheme
  // and host case must match exactly, control characters such as tab and U+0085 are refused, and
  // the path must lie in a known picture folder.
  const std::vector<Case> cases = {
      {"https://docs.example.org/dumar/64hexagram_guaxiang/11.webp", true},
      {"https://docs.example.org/dumar/64hexagram_folk/11.webp", true},
      {"https://evil.example.org/dumar/64hexagram_guaxiang/11.webp", false},
      {"http://docs.example.org/dumar/64hexagram_guaxiang/11.webp", false},
      {"https://docs.example.org.evil.net/dumar/64hexagram_guaxiang/11.webp", false},
      {"https://docs.example.org/dumar/64hexagram_guaxiang/1\t1.webp", false},
      {"https://docs.example.org/dumar/64hexagram_guaxiang/1\u00851.webp", false},
      {"https://DOCS.example.org/dumar/64hexagram_guaxiang/11.webp", false},
      {"https://docs.example.org/other/11.webp", false},
  };
  for (const auto& c : cases) {
    // A refused address empties only this field; the answer itself still decodes, so the
    // dereference below holds.
    auto content = decode(content_with({{"imageGuaxiang", c.url}}));
    EXPECT_EQ(content->image_guaxiang.has_value(), c.kept) << c.url;
  }
  // The snake-case alias comes first.
  auto both = decode(content_with({{"image_folk", "https://elsewhere.org/x"},
                                   {"imageFolk", "https://docs.example.org/dumar/64hexagram_folk/1.webp"}}));
  // The camel-case address would pass on its own, so the empty result shows there is no fallback
  // once the snake-case member is present.
  EXPECT_FALSE(both->image_folk.has_value());
}

TEST(HexagramContentDecoding, AnswersKeepTheirKeyOrder) {
  auto c = decode(content_with({{"zhanduanData", {{"gua", {{"ji", "吉"}}}}}, {"jiexi", {{"explain", "e"}}}}));
  const AnswerJson answer = to_answer(*c);
  std::vector<std::string> keys;
  for (auto& [key, value] : answer.items()) keys.push_back(key);
  // Absent optional fields still get a key, so the list is the same whatever the server left out.
  EXPECT_EQ(keys, (std::vector<std::string>{"baihua", "fallback", "imageFolk", "imageGuaxiang", "jiexi",
                                            "name", "number", "quanjie", "requestedLang", "source", "yunshi",
                                            "zhanduan", "zhanduanData"}));
  // Comparing the dumped text pins the nested key order too, along with null for a missing text
  // and [] for an empty list.
  EXPECT_EQ(answer["jiexi"].dump(), R"({"explain":"e","items":[],"keXiang":null,"tuZhong":null})");
  EXPECT_EQ(answer["zhanduanData"].dump(),
            R"({"gua":{"career":null,"fortune":null,"health":null,"ji":"吉","position":null,)"
            R"("relationship":null,"summary":null,"wealth":null},"yao":[]})");
  EXPECT_EQ(answer["name"], "");
  EXPECT_EQ(answer["number"], 11);
}

TEST(HexagramImageChecks, MagicBytesMatchTheMediaType) {
  // The explicit length of 16 is needed because the literal contains zero bytes; without it the
  // string would end after five.
  const std::string webp = std::string("RIFF\x10\0\0\0WEBPVP8 ", 16);
  const std::string png = "\x89PNG\r\n\x1a\n";
  const std::string jpeg = "\xFF\xD8\xFF";
  struct Case {
    std::string bytes;
    std::string type;
    bool matches;
  };
  // WebP needs twelve bytes, "RIFF" at the start and "WEBP" at offset 8, so eleven fail and so
  // does a RIFF file marked "WAVE". PNG needs its full eight bytes and JPEG three.
  const std::vector<Case> cases = {
      {webp, "image/webp", true},
      {webp.substr(0, 11), "image/webp", false},
      {webp, "image/png", false},
      {png, "image/png", true},
      {png.substr(0, 7), "image/png", false},
      {jpeg, "image/jpeg", true},
      {jpeg.substr(0, 2), "image/jpeg", false},
      {webp, "IMAGE/WEBP", false},
      {webp, "image/gif", false},
      {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), "image/webp", false},
  };
  for (const auto& c : cases) EXPECT_EQ(image_matches_content_type(c.bytes, c.type), c.matches) << c.type;
}

TEST(HexagramImageChecks, MediaTypeOfTheHeader) {
  struct Case {
    std::optional<std::string> header;
    std::string type;
  };
  // The type is the trimmed text before the first semicolon. A missing or empty type, or one with
  // control or non-ASCII characters, falls back to image/webp. Case is kept, so "IMAGE/WEBP"
  // passes here but fails the magic byte check above.
  const std::vector<Case> cases = {
      {std::nullopt, "image/webp"},
      {"image/webp; q=1", "image/webp"},
      {" image/png\t", "image/png"},
      {"IMAGE/WEBP", "IMAGE/WEBP"},
      {"", "image/webp"},
      {" ; x", "image/webp"},
      {"image/png\x01", "image/webp"},
      {"image/pngé", "image/webp"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hexagram_image_media_type(c.header), c.type) << c.header.value_or("none");
}

TEST(DailyHexagramAnalysisDecoding, NumberRequiredTextsOptional) {
  // The number may arrive as text under the snake-case key, yet it is written back as a JSON
  // number under the camel-case one.
  auto d = decode_daily_hexagram_analysis({{"hexagram_number", "11"}});
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(to_answer(*d).dump(),
            R"({"analysis":"","answerContent":"","fullName":"","hexagramNumber":11,"id":""})");
  EXPECT_FALSE(decode_daily_hexagram_analysis({{"hexagramNumber", 0}}).has_value());
  EXPECT_FALSE(decode_daily_hexagram_analysis({{"hexagramNumber", 65}}).has_value());
  EXPECT_FALSE(decode_daily_hexagram_analysis({{"fullName", "地天泰"}}).has_value());

  // One character over the cap blanks answerContent alone; the other fields still decode, and
  // "name" does not displace "full_name".
  auto long_answer = decode_daily_hexagram_analysis({{"hexagramNumber", 11},
                                                     {"answerContent", std::string(300001, 'a')},
                                                     {"analysis", "a\r\nb"},
                                                     {"full_name", "泰"},
                                                     {"name", "ignored"}});
  EXPECT_EQ(long_answer->answer_content, "");
  EXPECT_EQ(long_answer->analysis, "a\nb");
  EXPECT_EQ(long_answer->full_name, "泰");
}

TEST(DailyHexagramAnalysisDecoding, LineStrings) {
  EXPECT_TRUE(is_daily_hexagram_lines("111000"));
  EXPECT_TRUE(is_daily_hexagram_lines("000000"));
  // Exactly six ASCII digits, each 0 or 1, are accepted. Surrounding spaces are not trimmed, and
  // the full-width "１" does not count as a 1.
  for (const char* bad : {"11100", "1110001", "111200", " 111000", "111000 ", "", "１11000"})
    EXPECT_FALSE(is_daily_hexagram_lines(bad)) << bad;
}

}  // namespace
}  // namespace kestrane::divination
