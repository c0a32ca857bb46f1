// The sample readings the stand-in writes for the first-half Lingji tools
// (naming, peach blossom, marriage match, partnership), worked out from the
// record's own inputs (the names, the pillars, the luck periods, the
// partners) in Chinese or English; each says that it is a sample.
#include "match_reports.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace standin {
namespace {

// ---- the five elements of stems and branches ----------------------------

const std::array<const char*, 10> kStems = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
const std::array<const char*, 12> kBranches = {"子", "丑", "寅", "卯", "辰", "巳",
                                               "午", "未", "申", "酉", "戌", "亥"};
// wood, fire, earth, metal, water
const std::array<int, 10> kStemElement = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
const std::array<int, 12> kBranchElement = {4, 2, 0, 0, 2, 1, 1, 2, 3, 3, 2, 4};
const std::array<const char*, 5> kElementZh = {"木", "火", "土", "金", "水"};
const std::array<const char*, 5> kElementEn = {"Wood", "Fire", "Earth", "Metal", "Water"};

int index_of(const std::string& ch, const auto& table) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (ch == table[i]) return static_cast<int>(i);
  return -1;
}

// The characters of a pillars text (every stem and branch is three bytes).
std::vector<std::string> chars_of(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i + 3 <= text.size(); i += 3) out.push_back(text.substr(i, 3));
  return out;
}

struct Chart {
  bool valid = false;
  std::array<int, 5> counts{};
  int day_stem = 0, day_branch = 0, year_branch = 0;
  int day_element() const { return kStemElement[static_cast<std::size_t>(day_stem)]; }
};

Chart chart_of(const std::string& bazi) {
  Chart c;
  const auto chars = chars_of(bazi);
  if (chars.size() != 8) return c;
  for (std::size_t i = 0; i < 8; ++i) {
    const int s = index_of(chars[i], kStems), b = index_of(chars[i], kBranches);
    if (i % 2 == 0 ? s < 0 : b < 0) return c;
    ++c.counts[static_cast<std::size_t>(i % 2 == 0 ? kStemElement[static_cast<std::size_t>(s)]
                                                   : kBranchElement[static_cast<std::size_t>(b)])];
  }
  c.day_stem = index_of(chars[4], kStems);
  c.day_branch = index_of(chars[5], kBranches);
  c.year_branch = index_of(chars[1], kBranches);
  c.valid = true;
  return c;
}

std::string element_name(int e, bool zh) {
  return zh ? kElementZh[static_cast<std::size_t>(e)] : kElementEn[static_cast<std::size_t>(e)];
}

std::vector<int> missing_elements(const Chart& c) {
  std::vector<int> out;
  for (int e = 0; e < 5; ++e)
    if (c.counts[static_cast<std::size_t>(e)] == 0) out.push_back(e);
  return out;
}

int weakest_element(const Chart& c) {
  int best = 0;
  for (int e = 1; e < 5; ++e)
    if (c.counts[static_cast<std::size_t>(e)] < c.counts[static_cast<std::size_t>(best)]) best = e;
  return best;
}

std::string counts_line(const Chart& c, bool zh) {
  std::string out;
  for (int e = 0; e < 5; ++e) {
    if (e) out += zh ? "、" : ", ";
    out += element_name(e, zh) + (zh ? " " : " ") + std::to_string(c.counts[static_cast<std::size_t>(e)]);
  }
  return out;
}

// Branch pairs that combine (六合) and that clash (六冲); stems that combine (五合).
bool branches_combine(int a, int b) {
  return (a + b) % 12 == 1;
}
bool branches_clash(int a, int b) {
  return (a - b + 12) % 12 == 6;
}
bool stems_combine(int a, int b) {
  return (a - b + 10) % 10 == 5;
}
// The peach-blossom branch of a year or day branch: 申子辰 酉, 寅午戌 卯, 巳酉丑 午, 亥卯未 子.
int peach_blossom_branch(int branch) {
  static const std::array<int, 12> table = {9, 6, 3, 0, 9, 6, 3, 0, 9, 6, 3, 0};
  return table[static_cast<std::size_t>(branch)];
}
// Relation of element a to element b: 0 same, 1 a produces b, 2 b produces a, 3 a controls b, 4 b controls a.
int element_relation(int a, int b) {
  if (a == b) return 0;
  if ((a + 1) % 5 == b) return 1;
  if ((b + 1) % 5 == a) return 2;
  if ((a + 2) % 5 == b) return 3;
  return 4;
}

std::string text_at(const json& o, const char* key) {
  if (!o.is_object()) return {};
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

json section(const std::string& title, const std::string& markdown) {
  return {{"type", "markdown"}, {"title", title}, {"description", markdown}};
}

std::string disclaimer(bool zh) {
  return zh ? "本文为测试服务依据所填信息生成的样例解读，仅作演示，不构成任何建议。"
            : "This is a sample reading written by the test service from the details given; it is for "
              "demonstration only and is not advice.";
}

std::string chart_line(const std::string& name, const std::string& bazi, const Chart& c, bool zh) {
  if (!c.valid) return zh ? "- " + name + "：八字未能识别" : "- " + name + ": the pillars could not be read";
  return zh ? "- " + name + "：" + bazi + "，日主" + kStems[static_cast<std::size_t>(c.day_stem)] +
                  element_name(c.day_element(), true) + "；五行计数 " + counts_line(c, true)
            : "- " + name + ": " + bazi + ", day master " + kStems[static_cast<std::size_t>(c.day_stem)] +
                  " (" + element_name(c.day_element(), false) + "); elements " + counts_line(c, false);
}

struct PairReading {
  int score = 60;
  std::vector<std::string> reasons;
};

PairReading read_pair(const Chart& a, const Chart& b, bool zh) {
  PairReading r;
  if (!a.valid || !b.valid) return r;
  if (stems_combine(a.day_stem, b.day_stem)) {
    r.score += 12;
    r.reasons.push_back(zh ? "日干相合" : "the day stems combine");
  }
  if (branches_combine(a.day_branch, b.day_branch)) {
    r.score += 10;
    r.reasons.push_back(zh ? "日支六合" : "the day branches combine");
  }
  if (branches_clash(a.day_branch, b.day_branch)) {
    r.score -= 12;
    r.reasons.push_back(zh ? "日支相冲" : "the day branches clash");
  }
  if (branches_clash(a.year_branch, b.year_branch)) {
    r.score -= 6;
    r.reasons.push_back(zh ? "年支相冲" : "the year branches clash");
  }
  const int rel = element_relation(a.day_element(), b.day_element());
  static const std::array<const char*, 5> zh_rel = {"日主同气", "前者生扶后者", "后者生扶前者",
                                                    "前者克制后者", "后者克制前者"};
  static const std::array<const char*, 5> en_rel = {
      "the day masters share an element", "the first supports the second", "the second supports the first",
      "the first restrains the second", "the second restrains the first"};
  r.reasons.push_back(zh ? zh_rel[static_cast<std::size_t>(rel)] : en_rel[static_cast<std::size_t>(rel)]);
  r.score += rel == 1 || rel == 2 ? 8 : rel == 0 ? 4 : -4;
  for (int e : missing_elements(a)) {
    if (b.counts[static_cast<std::size_t>(e)] >= 2) {
      r.score += 4;
      r.reasons.push_back(zh ? "五行互补（" + element_name(e, true) + "）"
                             : "elements complement (" + element_name(e, false) + ")");
      break;
    }
  }
  r.score = std::clamp(r.score, 0, 100);
  return r;
}

std::string level_of(int score, bool zh) {
  if (score >= 80) return zh ? "上佳" : "Excellent";
  if (score >= 65) return zh ? "良好" : "Good";
  if (score >= 50) return zh ? "中平" : "Fair";
  return zh ? "需多磨合" : "Needs work";
}

std::string join(const std::vector<std::string>& parts, const std::string& sep) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : sep) + p;
  return out;
}

std::vector<std::pair<std::string, Chart>> partners_of(const json& f) {
  std::vector<std::pair<std::string, Chart>> people;
  for (const auto& p : f.value("persons", json::array()))
    people.emplace_back(text_at(p, "nickname"), chart_of(text_at(p, "bazi")));
  return people;
}

}  // namespace

int marriage_score(const json& f) {
  const json p1 = f.value("person1", json::object()), p2 = f.value("person2", json::object());
  return read_pair(chart_of(text_at(p1, "bazi")), chart_of(text_at(p2, "bazi")), true).score;
}

int partnership_score(const json& f) {
  const auto people = partners_of(f);
  int total = 0, count = 0;
  for (std::size_t i = 0; i < people.size(); ++i) {
    for (std::size_t j = i + 1; j < people.size(); ++j) {
      total += read_pair(people[i].second, people[j].second, true).score;
      ++count;
    }
  }
  return count ? total / count : 60;
}

// ---- the sample readings ---------------------------------------------------

json naming_reading(const json& f, bool zh) {
  const std::string type = text_at(f, "namingType");
  std::vector<std::string> names;
  for (const auto& n : f.value("userNames", json::array()))
    if (n.is_string()) names.push_back(n.get<std::string>());
  std::vector<std::string> avoid;
  for (const auto& a : f.value("avoidChars", json::array()))
    if (a.is_string()) avoid.push_back(a.get<std::string>());
  const std::string surname = text_at(f, "surname");
  std::ostringstream names_md;
  int fitting = 0;
  for (const auto& n : names) {
    const std::string full = surname + n;
    const std::size_t length = chars_of(full).size();
    std::vector<std::string> hits;
    for (const auto& a : avoid)
      if (!a.empty() && n.find(a) != std::string::npos) hits.push_back(a);
    const bool good_length = type == "personal" ? (length >= 2 && length <= 3) : (length >= 2 && length <= 4);
    if (good_length && hits.empty()) ++fitting;
    names_md << "- **" << full << (zh ? "**：" : "**: ");
    names_md << (zh ? std::to_string(length) + "字，" + (good_length ? "长短适中" : "长短宜再斟酌")
                    : std::to_string(length) + " characters, " +
                          (good_length ? "a comfortable length" : "a length worth reconsidering"));
    if (!hits.empty()) {
      std::string joined;
      for (const auto& h : hits) joined += (joined.empty() ? "" : "、") + h;
      names_md << (zh ? "；含回避字 " + joined : "; contains the avoided characters " + joined);
    }
    names_md << "\n";
  }
  json doc = json::object();
  doc["title"] = zh ? "起名解读（样例）" : "Naming reading (sample)";
  doc["names"] = section(zh ? "候选名称" : "Candidate names", names_md.str());
  std::string focus;
  if (type == "personal") {
    const json person = f.value("personInfo", json::object());
    const std::string bazi = text_at(person, "bazi");
    const Chart c = chart_of(bazi);
    std::string md = chart_line(text_at(person, "nickname"), bazi, c, zh) + "\n";
    if (c.valid) {
      const auto missing = missing_elements(c);
      const int weak = weakest_element(c);
      md += zh ? "- 命局" +
                     (missing.empty() ? std::string("五行俱全") : "缺" + element_name(missing[0], true)) +
                     "，取名可偏重" + element_name(weak, true) + "行之字以作补益\n"
               : "- The chart " +
                     (missing.empty() ? std::string("holds all five elements")
                                      : "lacks " + element_name(missing[0], false)) +
                     "; characters of the " + element_name(weak, false) + " element would balance it\n";
    }
    doc["person"] = section(zh ? "命主八字" : "The person's chart", md);
    focus = surname;
  } else if (type == "company") {
    const json info = f.value("extraData", json::object()).value("companyInfo", json::object());
    std::string values;
    for (const auto& v : info.value("brandValues", json::array()))
      if (v.is_string()) values += (values.empty() ? "" : (zh ? "、" : ", ")) + v.get<std::string>();
    doc["company"] = section(
        zh ? "企业信息" : "The company",
        zh ? "- 行业：" + text_at(info, "industry") + "\n- 品牌价值：" + (values.empty() ? "未填" : values)
           : "- Industry: " + text_at(info, "industry") +
                 "\n- Brand values: " + (values.empty() ? "none given" : values));
    focus = text_at(info, "industry");
  } else {
    const json info = f.value("extraData", json::object()).value("productInfo", json::object());
    doc["product"] = section(
        zh ? "产品信息" : "The product",
        zh ? "- 品类：" + text_at(info, "category") + "\n- 目标人群：" + text_at(info, "targetAudience")
           : "- Category: " + text_at(info, "category") + "\n- Audience: " + text_at(info, "targetAudience"));
    focus = text_at(info, "category");
  }
  doc["highlights"] = {
      zh ? std::to_string(fitting) + " 个候选名称长短适中且不含回避字"
         : std::to_string(fitting) + " of the candidates have a comfortable length and no avoided character",
      zh ? "样例解读，仅作演示" : "A sample reading, for demonstration"};
  doc["summary"] = section(
      zh ? "小结" : "Summary",
      zh ? "## 样例小结\n\n共评" + std::to_string(names.size()) + "个候选名称" +
               (focus.empty() ? "" : "（" + focus + "）") + "。本段为测试服务的样例文本。"
         : "## Sample summary\n\n" + std::to_string(names.size()) + " candidate names reviewed" +
               (focus.empty() ? "" : " (" + focus + ")") + ". This is sample text from the test service.");
  doc["disclaimer"] = disclaimer(zh);
  return doc;
}

json peach_blossom_reading(const json& f, bool zh) {
  const json person = f.value("personInfo", json::object());
  const std::string bazi = text_at(person, "bazi");
  const std::string name = text_at(person, "nickname");
  const Chart c = chart_of(bazi);
  json doc = json::object();
  doc["title"] = zh ? name + " · 桃花解读（样例）" : name + " · Peach-blossom reading (sample)";
  doc["person"] = section(zh ? "命主八字" : "The chart", chart_line(name, bazi, c, zh));
  std::vector<std::string> years;
  std::string first_period;
  if (c.valid) {
    const std::set<int> targets = {peach_blossom_branch(c.day_branch), peach_blossom_branch(c.year_branch)};
    for (const auto& period : f.value("dayunList", json::array())) {
      for (const auto& y : period.value("liuNianList", json::array())) {
        const auto chars = chars_of(text_at(y, "ganZhi"));
        if (chars.size() == 2 && targets.count(index_of(chars[1], kBranches))) {
          years.push_back(std::to_string(y.value("year", 0)) + " " + text_at(y, "ganZhi"));
          if (first_period.empty()) first_period = text_at(period, "ganZhi");
        }
      }
    }
    std::string branches;
    for (int t : targets) branches += kBranches[static_cast<std::size_t>(t)];
    std::string md =
        zh ? "- 以年支、日支起桃花，桃花在 **" + branches + "**\n"
           : "- Counted from the year and day branches, the peach blossom falls on **" + branches + "**\n";
    for (const auto& y : years) md += "- " + y + (zh ? " 年逢桃花\n" : ": a peach-blossom year\n");
    if (years.empty())
      md += zh ? "- 所列大运中未见桃花流年\n" : "- No peach-blossom year falls within the listed periods\n";
    doc["years"] = section(zh ? "桃花流年" : "Peach-blossom years", md);
  }
  const std::string message = text_at(f, "userMessage");
  if (!message.empty())
    doc["question"] = {{"type", "text"}, {"title", zh ? "所问" : "Your note"}, {"description", message}};
  doc["highlights"] = {zh ? "共 " + std::to_string(years.size()) + " 个桃花流年"
                          : std::to_string(years.size()) + " peach-blossom years in the listed periods",
                       zh ? "样例解读，仅作演示" : "A sample reading, for demonstration"};
  doc["summary"] = section(
      zh ? "小结" : "Summary",
      zh ? "## 样例小结\n\n" +
               (years.empty() ? std::string("缘分宜主动经营。") : "首个桃花流年：" + years.front() + "。") +
               "本段为测试服务的样例文本。"
         : "## Sample summary\n\n" +
               (years.empty() ? std::string("Relationships call for effort.")
                              : "First peach-blossom year: " + years.front() + ".") +
               " This is sample text from the test service.");
  doc["disclaimer"] = disclaimer(zh);
  return doc;
}

// The pair score and its reasons, from the day pillars and the elements.

json marriage_reading(const json& f, bool zh) {
  const json p1 = f.value("person1", json::object()), p2 = f.value("person2", json::object());
  const Chart a = chart_of(text_at(p1, "bazi")), b = chart_of(text_at(p2, "bazi"));
  const auto pair = read_pair(a, b, zh);
  const std::string n1 = text_at(p1, "nickname"), n2 = text_at(p2, "nickname");
  json doc = json::object();
  doc["title"] =
      zh ? n1 + " 与 " + n2 + " · 八字合婚（样例）" : n1 + " & " + n2 + " · Marriage match (sample)";
  doc["charts"] =
      section(zh ? "双方八字" : "The two charts",
              chart_line(n1, text_at(p1, "bazi"), a, zh) + "\n" + chart_line(n2, text_at(p2, "bazi"), b, zh));
  doc["match"] = section(zh ? "合婚要点" : "Points of the match",
                         (zh ? "- 综合分：" : "- Overall score: ") + std::to_string(pair.score) + " (" +
                             level_of(pair.score, zh) + ")\n- " + join(pair.reasons, "\n- "));
  doc["highlights"] = {level_of(pair.score, zh),
                       zh ? "样例解读，仅作演示" : "A sample reading, for demonstration"};
  doc["summary"] =
      section(zh ? "小结" : "Summary", zh ? "## 样例小结\n\n" + n1 + "与" + n2 + "合婚评分 " +
                                                std::to_string(pair.score) + "。本段为测试服务的样例文本。"
                                          : "## Sample summary\n\n" + n1 + " and " + n2 + " score " +
                                                std::to_string(pair.score) +
                                                ". This is sample text from the test service.");
  doc["disclaimer"] = disclaimer(zh);
  return doc;
}

json partnership_reading(const json& f, bool zh) {
  const auto people = partners_of(f);
  std::string charts;
  for (const auto& p : f.value("persons", json::array()))
    charts += chart_line(text_at(p, "nickname"), text_at(p, "bazi"), chart_of(text_at(p, "bazi")), zh) + "\n";
  std::string pairs_md;
  for (std::size_t i = 0; i < people.size(); ++i) {
    for (std::size_t j = i + 1; j < people.size(); ++j) {
      const auto pair = read_pair(people[i].second, people[j].second, zh);
      pairs_md += "- " + people[i].first + (zh ? " 与 " : " & ") + people[j].first + ": " +
                  std::to_string(pair.score) + " — " + join(pair.reasons, zh ? "、" : ", ") + "\n";
    }
  }
  const int score = partnership_score(f);
  json doc = json::object();
  doc["title"] = zh ? "合伙求财（样例）" : "Partnership reading (sample)";
  doc["charts"] = section(zh ? "合伙人八字" : "The partners' charts", charts);
  doc["pairs"] = section(zh ? "两两相合" : "Partner by partner", pairs_md);
  doc["highlights"] = {
      (zh ? "平均分 " : "Average score ") + std::to_string(score) + " (" + level_of(score, zh) + ")",
      zh ? "样例解读，仅作演示" : "A sample reading, for demonstration"};
  doc["summary"] =
      section(zh ? "小结" : "Summary",
              zh ? "## 样例小结\n\n" + std::to_string(people.size()) + " 位合伙人的平均合作分为 " +
                       std::to_string(score) + "。本段为测试服务的样例文本。"
                 : "## Sample summary\n\nThe " + std::to_string(people.size()) + " partners average " +
                       std::to_string(score) + ". This is sample text from the test service.");
  doc["disclaimer"] = disclaimer(zh);
  return doc;
}

}  // namespace standin
