// Every built command's answer held against the type the command table
// declares for it. The build describes each command's answer type in
// answer_types.json (written from tools/commands/commands.mjs with the
// shell's table); this test runs every command whose body is built, through
// the router, against the stand-in, and checks each answer: a record's keys
// in their declared order, none missing and none undeclared, a key that may be
// left out only where it may, and every value of its declared kind, nested
// records, lists, tuples and maps included. A command that cannot be run here
// is named below with the reason, so a new command is either run or excused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../api/memory_secret_store.hpp"
#include "../api/standin_fixture.hpp"
#include "../lingji/luck_periods.hpp"
#include "../local/local_fixture.hpp"
#include "api/session.hpp"
#include "divination/hexagram_content.hpp"
#include "shell/router.hpp"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const json& answer_types() {
  static const json types = [] {
    std::ifstream in(KESTRANE_ANSWER_TYPES);
    return json::parse(in);
  }();
  return types;
}

// Where `value` departs from `type` (a type of answer_types.json), or nothing.
std::optional<std::string> mismatch(const AnswerJson& value, const json& type, const std::string& at) {
  const auto fail = [&](const std::string& what) -> std::optional<std::string> {
    std::string shown = value.dump();
    if (shown.size() > 160) shown = shown.substr(0, 160) + "…";
    return (at.empty() ? std::string("/") : at) + ": " + what + ", got " + shown;
  };
  if (type.is_string()) {
    const std::string kind = type.get<std::string>();
    if (kind == "unknown") return std::nullopt;
    if (kind == "string") return value.is_string() ? std::nullopt : fail("expected a string");
    if (kind == "boolean") return value.is_boolean() ? std::nullopt : fail("expected a boolean");
    if (kind == "integer") return value.is_number_integer() ? std::nullopt : fail("expected an integer");
    if (kind == "number") return value.is_number() ? std::nullopt : fail("expected a number");
    if (kind == "null") return value.is_null() ? std::nullopt : fail("expected null");
    return fail("a type this test does not know: " + kind);
  }
  if (type.contains("nullable"))
    return value.is_null() ? std::nullopt : mismatch(value, type["nullable"], at);
  if (type.contains("array")) {
    if (!value.is_array()) return fail("expected an array");
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (auto m = mismatch(value[i], type["array"], at + "/" + std::to_string(i))) return m;
    }
    return std::nullopt;
  }
  if (type.contains("tuple")) {
    if (!value.is_array() || value.size() != type["tuple"].size())
      return fail("expected a tuple of " + std::to_string(type["tuple"].size()));
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (auto m = mismatch(value[i], type["tuple"][i], at + "/" + std::to_string(i))) return m;
    }
    return std::nullopt;
  }
  if (type.contains("map")) {
    if (!value.is_object()) return fail("expected a map");
    for (const auto& item : value.items()) {
      if (auto m = mismatch(item.value(), type["map"], at + "/" + item.key())) return m;
    }
    return std::nullopt;
  }
  const std::string name = type.at("record").get<std::string>();
  if (!value.is_object()) return fail("expected record " + name);
  auto next = value.begin();
  for (const auto& field : answer_types().at("records").at(name)) {
    const std::string key = field.at("key").get<std::string>();
    if (next != value.end() && next.key() == key) {
      if (auto m = mismatch(next.value(), field.at("type"), at + "/" + key)) return m;
      ++next;
      continue;
    }
    if (value.contains(key)) return fail(name + ": `" + key + "` out of its declared place");
    if (!field.at("optional").get<bool>()) return fail(name + ": `" + key + "` missing");
  }
  if (next != value.end()) return fail(name + ": `" + next.key() + "` is not declared");
  return std::nullopt;
}

// Built commands this test does not run, and why.
const std::map<std::string, std::string>& not_run() {
  static const std::map<std::string, std::string> list = {
      {"sign_in_with_apple", "declared `never`: it only refuses, there is no answer to check"},
  };
  return list;
}

struct Step {
  std::string command;
  // `"$<command>/<pointer>"` anywhere in the arguments stands for that part
  // of the last answer of <command>.
  json args = json::object();
};

// A 1x1 PNG, for the open dialogs of the uploads.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06"
    "\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64\x60\xf8\x5f\x0f\x00\x02\x87"
    "\x01\x80\xeb\x47\xba\x92\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70);

json six_lines() {
  json lines = json::array();
  for (int i = 0; i < 3; ++i) lines.push_back({{"kind", "youngYin"}, {"moving", false}, {"value", 0}});
  for (int i = 0; i < 3; ++i) lines.push_back({{"kind", "youngYang"}, {"moving", false}, {"value", 1}});
  return lines;
}

json bazi_snapshot() {
  return {{"bazi", "甲子乙丑丙寅丁卯"},
          {"birthTime", "1990-07-15 08:30"},
          {"currentDayun", {{"endYear", 2027}, {"ganZhi", "戊辰"}, {"startAge", 29}, {"startYear", 2018}}},
          {"currentLiuNian", {{"ganZhi", "乙巳"}, {"year", 2025}}},
          {"currentLiuRi", {{"day", 5}, {"month", 3}, {"year", 2025}, {"zhu", "甲子"}}},
          {"currentLiuYue", {{"dateTime", "2025-03-05 12:00:00"}, {"ganZhi", "己卯"}, {"name", "惊蛰"}}},
          {"daYunArray", {{{"endYear", 2027}, {"ganZhi", "戊辰"}, {"startAge", 29}, {"startYear", 2018}}}},
          {"gender", "female"},
          {"isSolarTime", true},
          {"nickName", "张三"}};
}

json person(const std::string& name, const std::string& bazi, const std::string& gender) {
  return {{"bazi", bazi},       {"birthTime", "1990-05-01T02:30:00.000Z"},
          {"gender", gender},   {"isSolarTime", false},
          {"mingGong", "丙寅"}, {"nickname", name}};
}

json ziwei_birth() {
  return {{"day", 15},  {"dayDivide", "forward"}, {"gender", "female"}, {"hour", 9}, {"isUnknownTime", false},
          {"month", 3}, {"name", "张三"},         {"year", 1990}};
}

// The commands in an order a user could send them: what a step names is
// made by an earlier one.
std::vector<Step> steps() {
  const json divination_common = {{"categoryKey", "career"}, {"matter", "问事业"}};
  const json meihua = {
      {"categoryKey", "career"}, {"matter", "问事业"},   {"method", 2},
      {"number1", 12},           {"number2", 7},         {"qikeTime", "2024-05-01T10:30:00.000Z"},
      {"result", "乾为天"},      {"useTimeForYao", true}};
  const json qimen = {{"categoryKey", "career"},
                      {"clientRef", "qm_1717000000000_0a1b2c3d4e5f"},
                      {"divineAt", "2024-05-01T10:30:00.000Z"},
                      {"lateZiSect", 1},
                      {"matter", "问事业"},
                      {"pan",
                       {{"basicInfo", {{"ju", 3}}},
                        {"jiuGongAnalysis", json::object()},
                        {"juShu", json::object()},
                        {"siZhu", {{"year", "甲辰"}}}}},
                      {"purpose", "事业"}};
  const json xiao_liu_ren = {{"categoryKey", "career"},
                             {"heartNumber", 123},
                             {"matter", "问事业"},
                             {"method", 1},
                             {"qikeTime", "2024-05-01T10:30:00.000Z"},
                             {"result", "大安 留连 速喜"}};
  const json liuyao = {{"baseBinary", "111000"},
                       {"baseName", "天地否"},
                       {"baseNumber", 12},
                       {"categoryKey", "career"},
                       {"categoryName", "事业"},
                       {"changedBinary", "111000"},
                       {"changedName", "天地否"},
                       {"changedNumber", 12},
                       {"lines", six_lines()},
                       {"lowerName", "坤"},
                       {"matter", "问事业"},
                       {"method", 1},
                       {"qikeTime", "2024-05-01T10:30:00.000Z"},
                       {"upperName", "乾"},
                       {"userMessage", "## 摘要"}};
  (void)divination_common;
  const json record = {{"bazi", "甲子乙丑丙寅丁卯"},
                       {"birthLatitude", 30.25},
                       {"birthLocation", "杭州"},
                       {"birthLongitude", 120.15},
                       {"birthTime", "1990-05-01T04:00:00.000Z"},
                       {"birthTimezone", "Asia/Shanghai"},
                       {"category", "family"},
                       {"gender", "female"},
                       {"id", "answer-types-1"},
                       {"isDST", false},
                       {"isSolarTime", true},
                       {"isSouth", true},
                       {"isUnknownTime", false},
                       {"location", "杭州"},
                       {"name", "张三"},
                       {"note", "note"},
                       {"solarTime", "1990-05-01T03:40:00.000Z"}};
  const json personal = {{"bazi", "庚午 辛巳 壬子 辛亥"},
                         {"birthTime", "1990-05-01T02:30:00.000Z"},
                         {"gender", "male"},
                         {"nickname", "小明"}};
  std::vector<Step> out = {
      // Shell and server access.
      {"runtime_info"},
      {"check_api_health"},
      {"has_saved_session"},
      {"save_png_export",
       {{"input",
         {{"pngBase64",
           "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhf"
           "DwAChwGA60e6kgAAAABJRU5ErkJggg=="},
          {"suggestedName", "chart.png"}}}}},
      {"print_webview", {{"orientation", "portrait"}}},
      {"open_legal_document", {{"document", "privacy"}, {"locale", "en"}}},

      // Local state and calendar notes.
      {"get_desktop_preferences"},
      {"set_desktop_ziwei_day_divide", {{"ziweiDayDivide", "current"}}},
      {"set_desktop_qimen_preferences",
       {{"dingJuMethod", "zhirun"},
        {"showAnGan", true},
        {"trueSolarEnabled", true},
        {"trueSolarCity", "北京"},
        {"trueSolarLongitude", 116.4}}},
      {"set_desktop_bazi_inspector_preferences", {{"collapsed", true}, {"width", 320}}},
      {"set_desktop_bazi_preferences",
       {{"isMangPai", true},
        {"lateZiSect", false},
        {"reverseZhuOrder", true},
        {"showLiuShi", false},
        {"showShenSha", true},
        {"showTmsZhu", false}}},
      {"set_desktop_coin_code", {{"coinCode", "CLASSIC"}}},
      {"set_desktop_divination_tool", {{"divinationTool", "meihua"}}},
      {"record_desktop_profile_birthday_mutation", {{"dateKey", "2025-05-01"}}},
      {"get_daily_hexagram_state"},
      {"save_daily_hexagram_state",
       {{"input",
         {{"version", 1},
          {"startTime", "2025-05-01T08:30:00.000Z"},
          {"lines", {"yang", "yin", "yang", "yin", "yang", "yin"}},
          {"dateKey", "2025-05-01"},
          {"accountName", "乾"}}}}},
      {"get_daily_hexagram_state"},
      {"toggle_almanac_favorite", {{"activityKey", "嫁娶"}, {"dateKey", "2025-05-01"}, {"type", 0}}},
      {"record_almanac_query", {{"activityKey", "出行"}, {"type", 1}}},
      {"get_desktop_almanac_state"},
      {"clear_almanac_favorites"},
      {"save_calendar_note",
       {{"input",
         {{"uuid", nullptr},
          {"title", "五一"},
          {"tags", {"旅行"}},
          {"score", 80},
          {"fortune", "吉"},
          {"eventDate", "2025-05-01T04:00:00.000Z"},
          {"content", "宜出行"}}}}},
      {"list_calendar_notes",
       {{"startAt", "2025-04-30T16:00:00.000Z"}, {"endAt", "2025-05-01T15:59:59.999Z"}}},
      {"delete_calendar_note", {{"uuid", "$save_calendar_note/uuid"}}},

      // The account.
      {"desktop_auth_capabilities"},
      {"ensure_session"},
      {"get_account_profile"},
      {"update_account_profile",
       {{"input",
         {{"birthTimezone", "Asia/Shanghai"},
          {"birthday", "1990-05-01T04:30:00.000Z"},
          {"city", "北京"},
          {"country", "中国"},
          {"district", "东城区"},
          {"gender", 1},
          {"isDST", false},
          {"isTrueSun", true},
          {"latitude", 39.9},
          {"longitude", 116},
          {"nickname", "岚杉"},
          {"province", "北京"}}}}},
      {"load_account_avatar"},
      {"update_account_avatar"},
      {"send_account_binding_code", {{"destination", "types-bound@example.com"}, {"method", "email"}}},
      {"update_account_binding",
       {{"input",
         {{"code", "$code:types-bound@example.com"},
          {"destination", "types-bound@example.com"},
          {"method", "email"}}}}},

      // Regions.
      {"list_region_countries"},
      {"list_region_cities", {{"countryCode", "CN"}}},
      {"search_region_cities", {{"countryCode", "CN"}, {"query", "Bei"}}},

      // Bazi records, reports and notes.
      {"save_bazi_record", {{"input", record}}},
      {"list_bazi_records"},
      {"generate_bazi_report",
       {{"input",
         {{"baziId", 0}, {"reportIndex", "0"}, {"reportType", "bazi_analysis"}, {"user", bazi_snapshot()}}}}},
      {"get_bazi_report_progress",
       {{"reportId", "$generate_bazi_report/reportId"}, {"reportType", "bazi_analysis"}}},
      {"get_bazi_report",
       {{"baziId", 0}, {"reportId", "$generate_bazi_report/reportId"}, {"reportType", "bazi_analysis"}}},
      {"generate_bazi_daily_report",
       {{"input", {{"ganZhi", "甲子"}, {"reportDate", "2025-03-05"}, {"user", bazi_snapshot()}}}}},
      {"list_bazi_reports", {{"baziId", 0}}},
      {"list_bazi_reports_by_type", {{"reportType", "bazi_analysis"}}},
      {"create_bazi_prediction_note",
       {{"input",
         {{"baziId", 0},
          {"endDate", "2025-05-01"},
          {"predictionContent", "宜守不宜攻"},
          {"predictionJudgment", 1},
          {"startDate", "2025-05-01"}}}}},
      {"list_bazi_prediction_notes", {{"baziId", 0}}},
      {"update_bazi_prediction_note",
       {{"id", "$create_bazi_prediction_note/id"},
        {"input", {{"feedbackContent", "应验了"}, {"predictionContent", "新"}, {"predictionJudgment", 0}}}}},
      {"delete_bazi_prediction_note", {{"id", "$create_bazi_prediction_note/id"}}},
      {"delete_bazi_record", {{"id", "answer-types-1"}}},

      // Report chat, on the bazi report.
      {"create_report_chat_session",
       {{"input",
         {{"refId", "$generate_bazi_report/reportId"}, {"refType", "bazi_analysis"}, {"title", "问"}}}}},
      {"list_report_chat_messages", {{"sessionId", "$create_report_chat_session/session/id"}}},
      {"send_report_chat_message",
       {{"input",
         {{"clientMsgId", "types-message-1"},
          {"content", "今年如何？"},
          {"sessionId", "$create_report_chat_session/session/id"}}}}},

      // Divination.
      {"get_hexagram_content", {{"number", 11}}},
      {"get_daily_hexagram_analysis", {{"yinYangString", "111000"}}},
      {"save_liuyao_record", {{"input", liuyao}}},
      {"list_liuyao_records"},
      {"generate_liuyao_report", {{"recordId", "$save_liuyao_record/id"}}},
      {"get_liuyao_record", {{"recordId", "$save_liuyao_record/id"}}},
      {"delete_liuyao_record", {{"recordId", "$save_liuyao_record/id"}}},
      {"save_meihua_record", {{"input", meihua}}},
      {"list_meihua_records"},
      {"generate_meihua_report", {{"recordId", "$save_meihua_record/id"}}},
      {"get_meihua_record", {{"recordId", "$save_meihua_record/id"}}},
      {"delete_meihua_record", {{"recordId", "$save_meihua_record/id"}}},
      {"save_qimen_record", {{"input", qimen}}},
      {"list_qimen_records"},
      {"generate_qimen_report", {{"recordId", "$save_qimen_record/id"}}},
      {"get_qimen_record", {{"recordId", "$save_qimen_record/id"}}},
      {"get_qimen_report", {{"recordId", "$save_qimen_record/id"}}},
      {"delete_qimen_record", {{"recordId", "$save_qimen_record/id"}}},
      {"save_xiao_liu_ren_record", {{"input", xiao_liu_ren}}},
      {"list_xiao_liu_ren_records"},
      {"generate_xiao_liu_ren_report", {{"recordId", "$save_xiao_liu_ren_record/id"}}},
      {"get_xiao_liu_ren_record", {{"recordId", "$save_xiao_liu_ren_record/id"}}},
      {"delete_xiao_liu_ren_record", {{"recordId", "$save_xiao_liu_ren_record/id"}}},

      // Ziwei.
      {"generate_ziwei_report",
       {{"input",
         {{"baziId", 0},
          {"birthInfo", ziwei_birth()},
          {"dayDivide", "forward"},
          {"reportIndex", "0"},
          {"reportType", "ziwei_analysis"}}}}},
      {"get_ziwei_report_progress", {{"reportId", "$generate_ziwei_report/reportId"}}},
      {"get_ziwei_report", {{"reportId", "$generate_ziwei_report/reportId"}}},
      {"list_ziwei_reports", {{"reportType", "ziwei_analysis"}}},
      {"get_ziwei_palace_reading",
       {{"input", {{"baziId", 0}, {"birthInfo", ziwei_birth()}, {"palace", "命宫"}}}}},
  };

  // The Lingji record tools: save, list, order the report, read it, delete.
  struct Tool {
    std::string name;
    json input;
  };
  const std::vector<Tool> tools = {
      {"qiming",
       {{"avoidChars", {"火"}},
        {"brandValues", json::array()},
        {"nameType", "double"},
        {"namingType", "personal"},
        {"needRecommendation", true},
        {"personInfo", personal},
        {"positioning", json::array()},
        {"surname", "李"},
        {"userNames", {"乔木", "思远"}}}},
      {"taohua",
       {{"dayunList", lingji::testing::luck_periods()},
        {"personInfo", person("小红", "庚午 辛巳 壬子 辛亥", "female")},
        {"userMessage", "何时遇到良缘？"}}},
      {"hehun",
       {{"person1", person("阿甲", "庚午辛巳壬子辛亥", "male")},
        {"person2", person("阿乙", "辛未庚寅丁丑甲辰", "female")}}},
      {"hehuo",
       {{"partnershipType", "合伙求财"},
        {"persons",
         {person("甲方", "庚午辛巳壬子辛亥", "male"), person("乙方", "辛未庚寅丁丑甲辰", "female")}}}},
      {"haoma", {{"personInfo", personal}, {"phoneNumbers", {"13800138000"}}}},
      {"dream",
       {{"dreamContent", "我梦见自己在清澈的河水里游泳，还看见一条鱼。"},
        {"dreamDate", "2024-05-01T10:30:00.000Z"}}},
      {"kline",
       {{"dayunList", lingji::testing::luck_periods()},
        {"personInfo",
         {{"bazi", "庚午 戊寅 甲子 丙寅"},
          {"birthTime", "1990-02-10T02:00:00.000Z"},
          {"gender", "male"},
          {"isSolarTime", false},
          {"mingGong", "丁亥"},
          {"nickname", "阿明"}}}}},
  };
  for (const auto& t : tools) {
    const std::string id = "$save_" + t.name + "_record/id";
    out.push_back({"save_" + t.name + "_record", {{"input", t.input}}});
    out.push_back({"list_" + t.name + "_records", {{"query", json::object()}}});
    out.push_back({"generate_" + t.name + "_report", {{"recordId", id}}});
    out.push_back({"get_" + t.name + "_report", {{"recordId", id}}});
    out.push_back({"delete_" + t.name + "_records", {{"ids", {id}}}});
  }
  const std::vector<Step> rest = {
      // Palm reading: the photo from the open dialog.
      {"upload_biometric_image", {{"input", {{"aiConsent", true}, {"module", "palmistry"}}}}},
      {"list_biometric_records", {{"query", {{"module", "palmistry"}}}}},
      {"generate_biometric_report",
       {{"module", "palmistry"}, {"recordId", "$upload_biometric_image/record/id"}}},
      {"get_biometric_progress",
       {{"module", "palmistry"}, {"recordId", "$upload_biometric_image/record/id"}}},
      {"get_biometric_report", {{"module", "palmistry"}, {"recordId", "$upload_biometric_image/record/id"}}},
      {"load_biometric_image", {{"module", "palmistry"}, {"recordId", "$upload_biometric_image/record/id"}}},
      {"delete_biometric_records", {{"module", "palmistry"}, {"ids", {"$upload_biometric_image/record/id"}}}},

      // Academy and news.
      {"list_academy_categories"},
      {"list_academy_books", {{"input", json::object()}}},
      {"get_academy_book", {{"bookId", "$list_academy_books/items/0/id"}}},
      {"list_academy_chapters", {{"bookId", "$list_academy_books/items/0/id"}}},
      {"get_academy_chapter_content",
       {{"bookId", "$list_academy_books/items/0/id"}, {"chapterId", "$list_academy_chapters/items/0/id"}}},
      {"list_academy_course_categories"},
      {"list_academy_courses", {{"input", json::object()}}},
      {"get_academy_course", {{"courseId", "$list_academy_courses/items/0/id"}}},
      {"list_academy_lessons", {{"courseId", "$list_academy_courses/items/0/id"}}},
      {"get_academy_video_source", {{"lessonId", "$list_academy_lessons/items/0/id"}, {"preview", true}}},
      {"list_news_categories"},
      {"list_news_articles", {{"input", json::object()}}},
      {"get_news_article", {{"articleId", "$list_news_articles/items/0/id"}}},

      // Feedback and notifications.
      {"upload_feedback_image"},
      {"create_feedback",
       {{"input",
         {{"feedbackType", "bug"},
          {"title", "Chart"},
          {"description", "The chart does not load at all."},
          {"uploadHandles", {"$upload_feedback_image/handle"}}}}}},
      {"list_feedback", {{"input", json::object()}}},
      {"get_feedback_detail", {{"id", "$create_feedback/id"}}},
      {"load_feedback_image", {{"feedbackId", "$create_feedback/id"}, {"index", 0}}},
      {"send_feedback_message",
       {{"id", "$create_feedback/id"},
        {"input", {{"content", "any news?"}, {"uploadHandles", json::array()}}}}},
      {"list_feedback_messages", {{"id", "$create_feedback/id"}}},
      {"upload_feedback_image"},
      {"discard_feedback_upload", {{"handle", "$upload_feedback_image/handle"}}},
      {"delete_feedback", {{"id", "$create_feedback/id"}}},
      {"get_notification_unread_counts"},
      {"list_notifications", {{"query", json::object()}}},
      {"mark_notification_read", {{"uuid", "$list_notifications/items/0/uuid"}}},
      {"mark_all_notifications_read"},

      // Signing in again, closing the account and signing out, last.
      {"close_account", {{"confirmation", "CONFIRM"}}},
      {"cancel_account_closure"},
      {"begin_qr_login", {{"locale", "en"}}},
      {"poll_qr_login"},
      {"cancel_qr_login"},
      {"send_login_code", {{"destination", "types-login@example.com"}, {"method", "email"}}},
      {"login_with_code",
       {{"code", "$code:types-login@example.com"},
        {"destination", "types-login@example.com"},
        {"method", "email"}}},
      {"sign_out"},
  };
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// Answers every open dialog with the same picture; every save dialog is
// cancelled.
class PictureDialogs final : public platform::FileDialogs {
 public:
  explicit PictureDialogs(fs::path picture) : picture_(std::move(picture)) {}
  std::optional<fs::path> save_file(const std::string&, const std::string&,
                                    const std::vector<platform::FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<fs::path> open_file(const std::string&, const std::vector<platform::FileFilter>&) override {
    return picture_;
  }

 private:
  fs::path picture_;
};

class QuietOpener final : public platform::UrlOpener {
 public:
  Result<Unit> open(const std::string&) override { return Unit{}; }
};

class QuietWindow final : public platform::WebWindow {
 public:
  Result<Unit> print(platform::Orientation) override { return Unit{}; }
};

struct AnswerTypes : ::testing::Test {
  static constexpr int kUser = 1701;
  static inline std::unique_ptr<kestrane::testing::StandinProcess> server;
  static void SetUpTestSuite() { server = std::make_unique<kestrane::testing::StandinProcess>(); }
  static void TearDownTestSuite() { server.reset(); }

  fs::path folder = kestrane::testing::fresh_temp_dir("kestrane-answer-types");
  local::testing::LocalCommands app;
  api::MemorySecretStore store;
  PictureDialogs dialogs{folder / "picture.png"};
  QuietOpener opener;
  QuietWindow window;

  AnswerTypes() {
    std::ofstream(folder / "picture.png", std::ios::binary) << kPng;
    register_all_bodies(app.bodies);
    server->add_session("answer-types-test-token-user-1701", kUser);
    app.auth.server = server->settings();
    store.put(api::encode_stored_session(
        api::StoredSession{4'000'000'000, "answer-types-test-token-user-1701", 1}));
    app.services.secrets = &store;
    app.services.dialogs = &dialogs;
    app.services.urls = &opener;
    app.services.media_origin = "http://127.0.0.1:9/answer-types";
    // Reports are written the moment they are ordered, the staff's answer
    // waits (a ticket the staff answered can no longer be deleted), and the
    // user has a notice to read.
    server->control("POST", "/__standin/report-jobs", {{"durationMs", 0}, {"hold", false}, {"failNext", 0}});
    server->control("POST", "/__standin/feedback/settings", {{"replyDelayMs", 600000}});
    server->control("POST", "/__standin/notifications",
                    {{"userId", kUser}, {"category", "system"}, {"title", "欢迎"}, {"content", "欢迎使用"}});
  }
  ~AnswerTypes() override {
    server->control("DELETE", "/__standin/report-jobs");
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  CommandAnswer call(const std::string& name, json payload) {
    CommandRouter router(app.bodies, AppStates{app.auth, app.local, app.uploads}, &app.services,
                         app.dispatcher);
    kestrane::testing::OneAnswer answer;
    router.dispatch(CommandMessage{name, Payload{false, std::move(payload), std::nullopt},
                                   [&](const CommandAnswer& a) { answer.put(a); }, &window});
    return answer.wait();
  }

  // The arguments with every reference replaced; the first one that cannot
  // be resolved is named in `unresolved`.
  json resolve(json args, const std::map<std::string, AnswerJson>& answers, std::string& unresolved) {
    if (args.is_object() || args.is_array()) {
      for (auto& item : args) item = resolve(item, answers, unresolved);
      return args;
    }
    if (!args.is_string()) return args;
    const std::string text = args.get<std::string>();
    if (text.rfind("$code:", 0) == 0) {
      return server->control("GET", "/__standin/auth/codes?destination=" + text.substr(6)).at("code");
    }
    if (text.empty() || text[0] != '$') return args;
    const auto slash = text.find('/');
    const auto found = answers.find(text.substr(1, slash - 1));
    const auto pointer = AnswerJson::json_pointer(slash == std::string::npos ? "" : text.substr(slash));
    if (found == answers.end() || !found->second.contains(pointer)) {
      if (unresolved.empty()) unresolved = text;
      return nullptr;
    }
    return json::parse(found->second.at(pointer).dump());
  }
};

// The manifest of the table as declared, in its order.
json declared_commands() {
  std::ifstream in(KESTRANE_COMMAND_MANIFEST);
  return json::parse(in).at("commands");
}

TEST_F(AnswerTypes, EveryBuiltCommandAnswersItsDeclaredType) {
  BodyRegistry built;
  register_all_bodies(built);
  std::set<std::string> ran;
  std::map<std::string, AnswerJson> answers;
  for (const Step& step : steps()) {
    SCOPED_TRACE(step.command);
    ASSERT_NE(built.find(step.command), nullptr) << "not a built command";
    ASSERT_EQ(not_run().count(step.command), 0u) << "run here and excused as well";
    std::string unresolved;
    json args = resolve(step.args, answers, unresolved);
    ASSERT_TRUE(unresolved.empty()) << "no earlier answer holds " << unresolved;
    const CommandAnswer answer = call(step.command, args);
    ASSERT_TRUE(answer.ok()) << answer.error() << " for " << args.dump();
    const json& type = answer_types().at("commands").at(step.command);
    EXPECT_EQ(mismatch(*answer, type, ""), std::nullopt) << "declared " << type.dump();
    answers[step.command] = *answer;
    ran.insert(step.command);
  }

  // The hexagram picture comes from the build's documentation site, which is
  // not this stand-in: its body runs with the stand-in as that site, and its
  // answer is written as the router writes it.
  {
    auto picture = kestrane::testing::run_to_end(
        divination::get_hexagram_image(app.auth, &app.services, "guaxiang", 11, server->origin()));
    ASSERT_TRUE(picture.ok()) << picture.error();
    EXPECT_EQ(mismatch(to_answer(*picture), answer_types().at("commands").at("get_hexagram_image"), ""),
              std::nullopt);
    ran.insert("get_hexagram_image");
  }

  // Every built command was run, or is named with the reason it is not.
  std::vector<std::string> missed;
  std::size_t built_count = 0;
  for (const auto& command : declared_commands()) {
    const std::string name = command.at("name");
    if (!built.find(name)) continue;
    ++built_count;
    if (!ran.count(name) && !not_run().count(name)) missed.push_back(name);
  }
  EXPECT_TRUE(missed.empty()) << ::testing::PrintToString(missed);
  EXPECT_EQ(ran.size() + not_run().size(), built_count);
  std::cout << "[ answer types ] " << ran.size() << " of " << built_count << " built commands run\n";

  // The same check refuses each real record answer with its first two keys
  // swapped or a key it must have gone: it would catch a writer that drifts.
  for (const auto& [name, answer] : answers) {
    json type = answer_types().at("commands").at(name);
    if (type.contains("nullable")) type = type["nullable"];
    if (!answer.is_object() || answer.size() < 2 || !type.contains("record")) continue;
    AnswerJson swapped = AnswerJson::object();
    auto first = answer.begin();
    auto second = std::next(first);
    swapped[second.key()] = second.value();
    swapped[first.key()] = first.value();
    for (auto it = std::next(second); it != answer.end(); ++it) swapped[it.key()] = it.value();
    EXPECT_NE(mismatch(swapped, type, ""), std::nullopt) << name << " with its keys swapped";
    for (const auto& field : answer_types().at("records").at(type.at("record").get<std::string>())) {
      if (field.at("optional").get<bool>()) continue;
      AnswerJson shorter = answer;
      shorter.erase(field.at("key").get<std::string>());
      EXPECT_NE(mismatch(shorter, type, ""), std::nullopt) << name << " without " << field.at("key");
      break;
    }
  }
}

// The check itself: each kind of departure from a declared record is
// caught, on a record the table declares.
TEST(AnswerTypeCheck, RefusesEveryKindOfDeparture) {
  const json type = {{"record", "ReportGenerationData"}};
  const json list = {{"array", {{"record", "DivinationDeleteResult"}}}};
  const json optional_key = {{"record", "MeihuaRecordData"}};
  AnswerJson meihua = AnswerJson::object();
  for (const auto& field : answer_types().at("records").at("MeihuaRecordData")) {
    const std::string key = field.at("key");
    const json& t = field.at("type");
    meihua[key] = t == "string"    ? AnswerJson("x")
                  : t == "boolean" ? AnswerJson(false)
                  : t == "integer" ? AnswerJson(1)
                                   : AnswerJson(nullptr);
  }
  struct Case {
    const char* what;
    json type;
    AnswerJson value;
    bool fits;
  };
  const auto without = [](AnswerJson v, const char* key) {
    v.erase(key);
    return v;
  };
  const std::vector<Case> cases = {
      {"as declared", type, AnswerJson::parse(R"({"estimatedEndTime":null,"reportId":3})"), true},
      {"a text where a number is", type, AnswerJson::parse(R"({"estimatedEndTime":null,"reportId":"3"})"),
       false},
      {"a fraction where an integer is", type,
       AnswerJson::parse(R"({"estimatedEndTime":null,"reportId":3.5})"), false},
      {"null where nothing may be", type, AnswerJson::parse(R"({"estimatedEndTime":null,"reportId":null})"),
       false},
      {"keys swapped", type, AnswerJson::parse(R"({"reportId":3,"estimatedEndTime":null})"), false},
      {"a key missing", type, AnswerJson::parse(R"({"reportId":3})"), false},
      {"a key undeclared", type, AnswerJson::parse(R"({"estimatedEndTime":null,"reportId":3,"x":1})"), false},
      {"no record at all", type, AnswerJson::array(), false},
      {"a list of records", list,
       AnswerJson::parse(R"([{"archived":[],"deleted":[1],"notFound":[],"skipped":[]}])"), true},
      {"a list holding a wrong record", list,
       AnswerJson::parse(R"([{"archived":[],"deleted":["1"],"notFound":[],"skipped":[]}])"), false},
      {"a key that may be left out, left out", optional_key, without(meihua, "answerContent"), true},
      {"a key that may be left out, present", optional_key, meihua, true},
      {"a key that may not be left out, left out", optional_key, without(meihua, "matter"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!mismatch(c.value, c.type, "").has_value(), c.fits) << c.what << ": " << c.value.dump();
  }
}

}  // namespace
}  // namespace kestrane
