// The I Ching area: the server's five-layer reading of one hexagram, the
// signed-in user's reading of the day's hexagram, and the hexagram pictures
// of the documentation image site (this server stands in for that site too).
// The readings are samples written from the hexagram's name and say so; the
// pictures are the drawings of tools/hexagram-pictures.
#include <filesystem>
#include <string>

#include "routes.hpp"

namespace standin {
namespace {

namespace fs = std::filesystem;

// The text fields point at string literals, and the table built from this type lives for the whole
// run. The lookups can therefore hand out plain pointers that nobody frees.
struct HexagramName {
  int number;
  const char* binary;  // top line first, "1" yang
  const char* chinese;
  const char* english;
  // Sent as the reply's "name" in both languages, while the longer Chinese or English name is
  // chosen by the request's language.
  const char* short_name;
};

// Rows must run from 1 to 64 without gaps, because hexagram_of_number takes row n - 1 and does not
// check the number field. The first three digits of binary are the upper trigram: in row 3, "010"
// is water and "001" is thunder below it.
constexpr HexagramName kHexagrams[] = {
    {1, "111111", "乾为天", "Qian - The Creative", "乾"},
    {2, "000000", "坤为地", "Kun - The Receptive", "坤"},
    {3, "010001", "水雷屯", "Zhun - Difficulty at the Beginning", "屯"},
    {4, "100010", "山水蒙", "Meng - Youthful Ignorance", "蒙"},
    {5, "010111", "水天需", "Xu - Waiting", "需"},
    {6, "111010", "天水讼", "Song - Conflict", "讼"},
    {7, "000010", "地水师", "Shi - The Army", "师"},
    {8, "010000", "水地比", "Bi - Union", "比"},
    {9, "110111", "风天小畜", "Xiao Xu - Small Restraint", "小畜"},
    {10, "111011", "天泽履", "Lü - Conduct", "履"},
    {11, "000111", "地天泰", "Tai - Peace", "泰"},
    {12, "111000", "天地否", "Pi - Stagnation", "否"},
    {13, "111101", "天火同人", "Tong Ren - Fellowship", "同人"},
    {14, "101111", "火天大有", "Da You - Great Possession", "大有"},
    {15, "000100", "地山谦", "Qian - Modesty", "谦"},
    {16, "001000", "雷地豫", "Yu - Delight", "豫"},
    {17, "011001", "泽雷随", "Sui - Following", "随"},
    {18, "100110", "山风蛊", "Gu - Mending Decay", "蛊"},
    {19, "000011", "地泽临", "Lin - Approach", "临"},
    {20, "110000", "风地观", "Guan - Observation", "观"},
    {21, "101001", "火雷噬嗑", "Shi He - Biting Through", "噬嗑"},
    {22, "100101", "山火贲", "Bi - Adornment", "贲"},
    {23, "100000", "山地剥", "Bo - Stripping Away", "剥"},
    {24, "000001", "地雷复", "Fu - Return", "复"},
    {25, "111001", "天雷无妄", "Wu Wang - Without Falsehood", "无妄"},
    {26, "100111", "山天大畜", "Da Xu - Great Restraint", "大畜"},
    {27, "100001", "山雷颐", "Yi - Nourishment", "颐"},
    {28, "011110", "泽风大过", "Da Guo - Great Excess", "大过"},
    {29, "010010", "坎为水", "Kan - Repeated Danger", "坎"},
    {30, "101101", "离为火", "Li - Radiance", "离"},
    {31, "011100", "泽山咸", "Xian - Attraction", "咸"},
    {32, "001110", "雷风恒", "Heng - Endurance", "恒"},
    {33, "111100", "天山遁", "Dun - Retreat", "遁"},
    {34, "001111", "雷天大壮", "Da Zhuang - Great Strength", "大壮"},
    {35, "101000", "火地晋", "Jin - Progress", "晋"},
    {36, "000101", "地火明夷", "Ming Yi - Light Concealed", "明夷"},
    {37, "110101", "风火家人", "Jia Ren - The Family", "家人"},
    {38, "101011", "火泽睽", "Kui - Opposition", "睽"},
    {39, "010100", "水山蹇", "Jian - Obstruction", "蹇"},
    {40, "001010", "雷水解", "Xie - Release", "解"},
    {41, "100011", "山泽损", "Sun - Decrease", "损"},
    {42, "110001", "风雷益", "Yi - Increase", "益"},
    {43, "011111", "泽天夬", "Guai - Resolution", "夬"},
    {44, "111110", "天风姤", "Gou - Encounter", "姤"},
    {45, "011000", "泽地萃", "Cui - Gathering Together", "萃"},
    {46, "000110", "地风升", "Sheng - Ascending", "升"},
    {47, "011010", "泽水困", "Kun - Adversity", "困"},
    {48, "010110", "水风井", "Jing - The Well", "井"},
    {49, "011101", "泽火革", "Ge - Radical Change", "革"},
    {50, "101110", "火风鼎", "Ding - The Cauldron", "鼎"},
    {51, "001001", "震为雷", "Zhen - Thunder", "震"},
    {52, "100100", "艮为山", "Gen - Stillness", "艮"},
    {53, "110100", "风山渐", "Jian - Gradual Advance", "渐"},
    {54, "001011", "雷泽归妹", "Gui Mei - The Young Bride", "归妹"},
    {55, "001101", "雷火丰", "Feng - Abundance", "丰"},
    {56, "101100", "火山旅", "Lü - The Traveler", "旅"},
    {57, "110110", "巽为风", "Xun - Gentle Wind", "巽"},
    {58, "011011", "兑为泽", "Dui - Joy", "兑"},
    {59, "110010", "风水涣", "Huan - Dispersion", "涣"},
    {60, "010011", "水泽节", "Jie - Limitation", "节"},
    {61, "110011", "风泽中孚", "Zhong Fu - Inner Sincerity", "中孚"},
    {62, "001100", "雷山小过", "Xiao Guo - Small Excess", "小过"},
    {63, "010101", "水火既济", "Ji Ji - After Completion", "既济"},
    {64, "101010", "火水未济", "Wei Ji - Before Completion", "未济"},
};

// Seven entries, matching the modulo 7 in aspects; change the length only together with that
// formula.
constexpr const char* kVerdicts[] = {"吉", "大吉", "小吉", "平", "凶", "吉凶参半", "大凶"};
// Index 0 is the bottom line, so these run opposite to the binary strings, where the bottom line
// is the last digit.
constexpr const char* kLinePositions[] = {"初爻", "二爻", "三爻", "四爻", "五爻", "上爻"};
constexpr const char* kLinePositionsEn[] = {"Line 1", "Line 2", "Line 3", "Line 4", "Line 5", "Top line"};

// The drawings live beside this file's folder in the source tree, so the
// server finds them from wherever it is started.
fs::path picture_dir() {
  // From tools/standin/routes_hexagram.cpp the two parent steps lead to tools. The path is fixed
  // when the file is compiled, so the depth of this file and the place of the picture folder
  // matter.
  return fs::path(__FILE__).parent_path().parent_path() / "hexagram-pictures" / "webp";
}

// Reuses the language choice of Standin::say, so the flag agrees with the language of the error
// messages.
bool chinese_request(const Request& req) {
  return Standin::say(req, "1", "0") == "1";
}

// Expects digits only, which the route patterns ensure; std::stoi would throw on letters. The
// limit of two characters also keeps it from overflowing on a long number. "7" and "07" both give
// hexagram 7, while "0", "65" and "007" give null.
const HexagramName* hexagram_of_number(const std::string& digits) {
  if (digits.empty() || digits.size() > 2) return nullptr;
  const int n = std::stoi(digits);
  if (n < 1 || n > 64) return nullptr;
  return &kHexagrams[n - 1];
}

// Compares in table order, top line first, so a caller holding the bottom line first must reverse
// it. A string of another length, or with characters other than 0 and 1, matches no row and gives
// null.
const HexagramName* hexagram_of_binary(const std::string& binary) {
  for (const auto& h : kHexagrams) {
    if (binary == h.binary) return &h;
  }
  return nullptr;
}

// Builds the picture links on the host name the client itself used, with https whatever the scheme
// of the request.
std::string origin_of(const Request& req) {
  return "https://" + req.get_header_value("Host");
}

// Builds one block of the reading; line must be -1 or 0 to 5, as it indexes the position names.
// The verdict follows from the numbers alone, so repeated requests agree. For hexagram 1 as a
// whole, 3 - 5 is -2, whose remainder in C++ stays -2; adding 7 gives index 5. Its bottom line
// gives index 3.
json aspects(const HexagramName& h, int line, bool zh) {
  // `line` is -1 for the whole hexagram: keep the index non-negative.
  const char* verdict = kVerdicts[((h.number * 3 + line * 5) % 7 + 7) % 7];
  const std::string name = zh ? h.chinese : h.english;
  const std::string where =
      line < 0 ? (zh ? "全卦" : "the whole hexagram") : (zh ? kLinePositions[line] : kLinePositionsEn[line]);
  json a = json::object();
  // Only single lines carry "pos"; the block for the whole hexagram goes without it.
  if (line >= 0) a["pos"] = zh ? kLinePositions[line] : kLinePositionsEn[line];
  a["ji"] = verdict;
  // The keys change with the language as well as the texts, but the verdict under "ji" stays
  // Chinese in both.
  if (zh) {
    a["summary"] = "（示例）" + name + "·" + where + "：顺势而为，守正待时。";
    a["时运"] = "运势平稳，宜稳中求进。";
    a["财运"] = "量入为出，不宜冒进。";
    a["事业"] = "脚踏实地，贵人相助。";
    a["婚恋"] = "以诚相待，彼此包容。";
    a["身体"] = "作息规律，注意休养。";
  } else {
    a["summary"] = "(Sample) " + name + ", " + where + ": move with the time and keep to what is right.";
    a["fortune"] = "A steady time; advance step by step.";
    a["wealth"] = "Spend within your means; avoid rash bets.";
    a["career"] = "Keep your footing; help comes from others.";
    a["relationship"] = "Be sincere and make room for each other.";
    a["health"] = "Keep regular hours and rest well.";
  }
  return a;
}

json content_of(const Request& req, const HexagramName& h) {
  const bool zh = chinese_request(req);
  const std::string name = zh ? h.chinese : h.english;
  const std::string number = std::to_string(h.number);
  const std::string origin = origin_of(req);
  json yao = json::array();
  // Pushed from the bottom line up, so yao[0] is the first line and yao[5] the top one.
  for (int line = 0; line < 6; ++line) yao.push_back(aspects(h, line, zh));
  json data = {
      {"number", h.number},
      {"name", h.short_name},
      {"requestedLang", req.has_header("x-custom-lang") ? req.get_header_value("x-custom-lang") : "zh-Hans"},
      {"fallback", false},
      {"image_guaxiang", origin + "/dumar/64hexagram_guaxiang/" + number + ".webp"},
      {"image_folk", origin + "/dumar/64hexagram_folk/" + number + ".webp"},
      {"zhanduan_data", {{"gua", aspects(h, -1, zh)}, {"yao", yao}}},
  };
  if (zh) {
    data["yunshi"] = "**示例解读** · 第" + number + "卦 " + name + "\n\n眼下宜守本分、察时机，循序而进。";
    data["baihua"] = "这是第" + number + "卦" + name + "的示例白话：凡事顺其自然，稳步前行。";
    data["quanjie"] = "示例经解：" + name + "一卦，讲的是进退有度、刚柔相济之理。";
    data["zhanduan"] = "示例占断：" + name + "，守正则吉。";
    // A braced list whose elements are all pairs starting with a string becomes a JSON object,
    // while the three plain strings under "items" become an array.
    data["jiexi"] = {{"tu_zhong", "示例图解：图中描绘" + name + "之象。"},
                     {"ke_xiang", name + "之象"},
                     {"explain", "示例象解：观其象而知其时。"},
                     {"items", {"观象", "察时", "守正"}}};
  } else {
    data["yunshi"] = "**Sample reading** · Hexagram " + number + " " + name +
                     "\n\nKeep to your part, watch the timing and advance in order.";
    data["quanjie"] = "Sample classic reading: " + name + " speaks of measured advance and retreat.";
    data["zhanduan"] = "Sample prognosis: " + name + "; keeping to what is right brings good fortune.";
    data["jiexi"] = {{"tu_zhong", "Sample: the picture shows the image of " + name + "."},
                     {"ke_xiang", "The image of " + name},
                     {"explain", "Sample: read the image to know the time."},
                     {"items", {"Observe the image", "Know the time", "Keep to what is right"}}};
  }
  return data;
}

}  // namespace

// The handlers run long after this returns, and the daily one keeps a reference to s, so s must
// outlive them.
void register_hexagram_routes(Standin& s) {
  s.get(R"(/v1/hexagram/content/(\d+))", [](const Request& req, Response& res) {
    const HexagramName* h = hexagram_of_number(req.matches[1]);
    if (!h) {
      Standin::envelope(res, nullptr, 404, Standin::say(req, "卦序不存在", "No such hexagram."));
      return;
    }
    Standin::envelope(res, content_of(req, *h));
  });

  s.post("/v1/hexagram/getDailyAnalysis", [&s](const Request& req, Response& res) {
    // Comes first, so the body is not parsed unless the user check passes.
    if (!s.require_user(req, res)) return;
    // With exceptions turned off, malformed JSON yields a discarded value that is not an object;
    // lines then stays empty and the request ends in the 400 reply.
    const json body = json::parse(req.body, nullptr, false);
    std::string lines;
    // The order matters: the key may be looked up only in an object, read only if present, and
    // converted only if it is a string.
    if (body.is_object() && body.contains("yinYangString") && body["yinYangString"].is_string())
      lines = body["yinYangString"].get<std::string>();
    // The lines come first line first; the table is written top line first.
    const HexagramName* h =
        lines.size() == 6 ? hexagram_of_binary(std::string(lines.rbegin(), lines.rend())) : nullptr;
    // Null covers both a wrong length and an unknown pattern. A valid "100010" is reversed to
    // "010001" and finds hexagram 3; unreversed it would find hexagram 4.
    if (!h) {
      Standin::envelope(res, nullptr, 400, Standin::say(req, "卦爻不完整", "The six lines are incomplete."));
      return;
    }
    const bool zh = chinese_request(req);
    const std::string name = zh ? h->chinese : h->english;
    // The id keeps the lines in the order received and holds neither user nor date, so equal lines
    // give equal ids.
    json data = {{"id", "daily-" + lines}, {"hexagramNumber", h->number}, {"fullName", name}};
    if (zh) {
      data["answerContent"] =
          "### 今日卦象：" + name + "\n\n（示例）今天宜静心观察，顺势而行，凡事留有余地。";
      data["analysis"] = "示例分析：第" + std::to_string(h->number) + "卦。";
    } else {
      data["answerContent"] = "### Today's hexagram: " + name +
                              "\n\n(Sample) Watch quietly today, go with the flow and leave room to spare.";
      data["analysis"] = "Sample analysis: hexagram " + std::to_string(h->number) + ".";
    }
    Standin::envelope(res, data);
  });

  // The pattern admits just two folder names, and the file name is rebuilt from the table's
  // number, so "07" opens 7.webp.
  s.get(R"(/dumar/64hexagram_(guaxiang|folk)/(\d+)\.webp)", [](const Request& req, Response& res) {
    const HexagramName* h = hexagram_of_number(req.matches[2]);
    auto bytes = h ? read_file_bytes(picture_dir() / std::string(req.matches[1]) /
                                     (std::to_string(h->number) + ".webp"))
                   : std::nullopt;
    // A bad number and a picture that cannot be read end alike, in plain text rather than the JSON
    // envelope.
    if (!bytes) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    res.set_content(std::move(*bytes), "image/webp");
  });
}

}  // namespace standin
