// Bazi reports and prediction notes. Ordering a report starts a job of the
// report-job store (report_jobs.hpp) that writes a sample document from the
// chart in the order; this file keeps what the list and fetch routes show
// (owner, type, period, title) in SQLite under the job's id. Every text the
// documents hold says it is a sample, never a reading.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "report_jobs.hpp"
#include "routes.hpp"

namespace standin {
namespace {

constexpr std::int64_t kBadRequest = 400;
constexpr std::int64_t kNotFound = 404;

bool is_bazi_type(const std::string& t) {
  return t == "bazi_analysis" || t == "dayun_analysis" || t == "liunian_analysis" || t == "liuyue_analysis" ||
         t == "liuri_analysis";
}

bool chinese(const Request& req) {
  return Standin::say(req, "zh", "en") == "zh";
}

std::string text_of(const Value& v) {
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
}
std::int64_t int_of(const Value& v) {
  return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}
json text_or_null(const Value& v) {
  return std::holds_alternative<std::string>(v) ? json(std::get<std::string>(v)) : json(nullptr);
}

std::string now_text(Database& db) {
  return std::get<std::string>(db.query("SELECT strftime('%Y-%m-%d %H:%M:%S','now')").at(0).at(0));
}

// ---- The sample document -------------------------------------------------

// Five-element tallies of the eight characters of a chart.
std::map<std::string, int> element_counts(const std::string& bazi) {
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"甲", "wood"},  {"乙", "wood"},  {"寅", "wood"},  {"卯", "wood"},  {"丙", "fire"},  {"丁", "fire"},
      {"巳", "fire"},  {"午", "fire"},  {"戊", "earth"}, {"己", "earth"}, {"辰", "earth"}, {"戌", "earth"},
      {"丑", "earth"}, {"未", "earth"}, {"庚", "metal"}, {"辛", "metal"}, {"申", "metal"}, {"酉", "metal"},
      {"壬", "water"}, {"癸", "water"}, {"亥", "water"}, {"子", "water"}};
  std::map<std::string, int> counts = {{"wood", 0}, {"fire", 0}, {"earth", 0}, {"metal", 0}, {"water", 0}};
  for (std::size_t i = 0; i + 3 <= bazi.size(); i += 3) {
    const std::string ch = bazi.substr(i, 3);
    for (const auto& [c, element] : table) {
      if (c == ch) ++counts[element];
    }
  }
  return counts;
}

struct Order {
  std::string type;
  std::string index;
  json user;
  bool zh = true;
};

std::string pick(bool zh, const std::string& chinese_text, const std::string& english) {
  return zh ? chinese_text : english;
}

std::string report_title(const Order& o) {
  const std::string name = o.user.value("nick_name", std::string());
  static const std::map<std::string, std::pair<const char*, const char*>> kinds = {
      {"bazi_analysis", {"命盘总论", "Natal chart overview"}},
      {"dayun_analysis", {"大运分析", "Luck period analysis"}},
      {"liunian_analysis", {"流年分析", "Year analysis"}},
      {"liuyue_analysis", {"流月分析", "Month analysis"}},
      {"liuri_analysis", {"流日分析", "Day analysis"}}};
  const auto& kind = kinds.at(o.type);
  return o.zh ? name + " · " + kind.first + "（" + o.index + "）"
              : name + " · " + kind.second + " (" + o.index + ")";
}

json build_document(const Order& o) {
  const bool zh = o.zh;
  const json& u = o.user;
  const std::string bazi = u.value("bazi", std::string());
  const auto counts = element_counts(bazi);
  const std::array<const char*, 5> elements = {"wood", "fire", "earth", "metal", "water"};
  const std::map<std::string, std::string> colours = {{"wood", "#4a8b63"},
                                                      {"fire", "#d65742"},
                                                      {"earth", "#ad7a36"},
                                                      {"metal", "#b58a30"},
                                                      {"water", "#477ba4"}};
  const std::map<std::string, std::pair<const char*, const char*>> names = {{"wood", {"木", "Wood"}},
                                                                            {"fire", {"火", "Fire"}},
                                                                            {"earth", {"土", "Earth"}},
                                                                            {"metal", {"金", "Metal"}},
                                                                            {"water", {"水", "Water"}}};
  json five = json::object();
  json labels = json::array(), data = json::array(), colors = json::array();
  for (const char* e : elements) {
    const int score = std::min(100, 10 + counts.at(e) * 20);
    five[e] = {
        {"value", score},
        {"status", pick(zh, counts.at(e) >= 2 ? "偏旺" : "平和", counts.at(e) >= 2 ? "strong" : "balanced")},
        {"explanation",
         pick(zh, "样例文本：按八字中的字数计得。", "Sample text: counted from the chart's characters.")}};
    labels.push_back(zh ? names.at(e).first : names.at(e).second);
    data.push_back(score);
    colors.push_back(colours.at(e));
  }
  const json dayun = u.value("currentDayun", json::object());
  const json year = u.value("currentLiuNian", json::object());
  const json month = u.value("currentLiuYue", json::object());
  json key_years = json::array();
  const int start = dayun.value("startYear", 2020);
  for (int i = 0; i < 3; ++i) {
    key_years.push_back({{"year", start + i * 3},
                         {"stemBranch", year.value("ganZhi", std::string())},
                         {"significance", pick(zh, "样例", "sample")},
                         {"description", pick(zh, "样例文本：这一年的示意说明。",
                                              "Sample text: a placeholder note for this year.")}});
  }
  json doc = json::object();
  doc["basic"] = {{"type", "basic"},
                  {"title", report_title(o)},
                  {"coreMessage", pick(zh, "**样例文本**：本报告由测试服务生成，并非真实解读。",
                                       "**Sample text**: written by the test service, not a real reading.")},
                  {"solarDate", u.value("birth_time", std::string())},
                  {"gender", u.value("gender", std::string())},
                  {"currentDayun", dayun.value("ganZhi", std::string())},
                  {"currentYear", year.value("year", 0)},
                  {"currentMonth", month.value("name", std::string())}};
  doc["elementScores"] = {{"type", "elementScores"},
                          {"title", pick(zh, "五行分数", "Element scores")},
                          {"dayMasterStrength", 50 + counts.at("earth") * 5},
                          {"fiveElements", five},
                          {"chart",
                           {{"title", pick(zh, "五行分布", "Element spread")},
                            {"labels", labels},
                            {"data", data},
                            {"colors", colors}}}};
  doc["godsAnalysis"] = {{"type", "godsAnalysis"},
                         {"title", pick(zh, "用神忌神", "Favourable and unfavourable elements")},
                         {"yongShen",
                          {{"name", pick(zh, "用神（样例）", "Useful element (sample)")},
                           {"element", pick(zh, "水", "Water")},
                           {"score", 72},
                           {"explanation", pick(zh, "样例文本。", "Sample text.")}}},
                         {"jiShen",
                          {{"name", pick(zh, "忌神（样例）", "Unfavourable element (sample)")},
                           {"element", pick(zh, "火", "Fire")},
                           {"score", 35},
                           {"explanation", pick(zh, "样例文本。", "Sample text.")}}}};
  doc["stemsPreference"] = {{"type", "stemsPreference"},
                            {"title", pick(zh, "天干喜忌", "Stem preferences")},
                            {"jiaStem", {{"preference", 64}, {"status", pick(zh, "喜", "favoured")}}},
                            {"gengStem", {{"preference", 41}, {"status", pick(zh, "忌", "avoided")}}},
                            {"renStem", {{"preference", 58}, {"status", pick(zh, "平", "neutral")}}}};
  doc["formatAnalysis"] = {{"type", "formatAnalysis"},
                           {"title", pick(zh, "格局", "Patterns")},
                           {"possibleFormats",
                            {{{"name", pick(zh, "正官格（样例）", "Upright officer (sample)")},
                              {"level", pick(zh, "吉", "good")},
                              {"probability", 62},
                              {"explanation", pick(zh, "样例文本。", "Sample text.")}},
                             {{"name", pick(zh, "伤官格（样例）", "Hurting officer (sample)")},
                              {"level", pick(zh, "凶", "poor")},
                              {"probability", 23},
                              {"explanation", pick(zh, "样例文本。", "Sample text.")}}}}};
  doc["luckPeriods"] = {
      {"type", "luckPeriods"},
      {"title", pick(zh, "运势走向", "Trend of the periods")},
      {"currentDayun",
       {{"period",
         std::to_string(dayun.value("startYear", 0)) + "-" + std::to_string(dayun.value("endYear", 0))},
        {"stemBranch", dayun.value("ganZhi", std::string())},
        {"favorability", 66},
        {"coreEffect", pick(zh, "样例文本：当前大运。", "Sample text: the current luck period.")}}},
      {"currentYear",
       {{"period", std::to_string(year.value("year", 0))},
        {"stemBranch", year.value("ganZhi", std::string())},
        {"favorability", 58},
        {"briefSummary", pick(zh, "样例文本：当前流年。", "Sample text: the current year.")}}},
      {"keyYears", key_years},
      {"chart",
       {{"labels", {pick(zh, "事业", "Career"), pick(zh, "财运", "Wealth"), pick(zh, "感情", "Love")}},
        {"datasets",
         {{{"label", pick(zh, "样例", "Sample")}, {"color", "#4f6f9d"}, {"data", {60, 52, 71}}}}}}}};
  doc["highlights"] = {pick(zh, "样例要点一", "Sample point one"),
                       pick(zh, "样例要点二", "Sample point two")};
  doc["lifeAspects"] = {
      {"type", "lifeAspects"},
      {"title", pick(zh, "分项说明", "Aspects")},
      {"career",
       {{"summary", pick(zh, "样例文本：事业。", "Sample text: career.")},
        {"detail", {{"note", pick(zh, "样例文本：嵌套段落。", "Sample text: a nested section.")}}}}},
      {"health", pick(zh, "样例文本：健康。", "Sample text: health.")}};
  doc["summary"] = {
      {"type", "markdown"},
      {"title", pick(zh, "小结", "Summary")},
      {"description", pick(zh, "## 样例小结\n\n- 八字：" + bazi + "\n- 这是一段样例文本。",
                           "## Sample summary\n\n- Chart: " + bazi + "\n- This is sample text.")}};
  doc["disclaimer"] = pick(zh, "本文为测试服务生成的样例文本，不构成任何解读或建议。",
                           "This is sample text from the test service; it is not a reading or advice.");
  return doc;
}

// ---- Reports ---------------------------------------------------------------

const char* kReportColumns = "id, bazi_id, bazi_name, report_type, report_index, title, created_at";

json report_entry(const Row& r, const ReportJobs::View& job, bool with_content) {
  json entry = {{"id", int_of(r[0])},
                {"baziId", int_of(r[1])},
                {"baziName", text_of(r[2])},
                {"reportType", text_of(r[3])},
                {"reportIndex", text_of(r[4])},
                {"title", text_of(r[5])},
                {"status", job.status},
                {"createdAt", text_of(r[6])},
                {"estimatedEndTime", job.estimated_end_time}};
  if (with_content) entry["answerContent"] = job.document ? json(job.document->dump()) : json(nullptr);
  return entry;
}

bool valid_user(const json& user) {
  return user.is_object() && user.value("bazi", json()).is_string() &&
         user.value("nick_name", json()).is_string();
}

void answer_bad(const Request& req, Response& res, const char* zh, const char* en) {
  Standin::envelope(res, nullptr, kBadRequest, Standin::say(req, zh, en));
}

void register_reports(Standin& s) {
  ReportJobs& jobs = report_jobs(s);
  s.db().exec(
      "CREATE TABLE IF NOT EXISTS bazi_reports (id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, bazi_id "
      "INTEGER "
      "NOT NULL, bazi_name TEXT NOT NULL, report_type TEXT NOT NULL, report_index TEXT NOT NULL, title TEXT "
      "NOT "
      "NULL, created_at TEXT NOT NULL)");

  auto start = [&s, &jobs](const Request& req, Response& res, std::int64_t user, Order order,
                           std::int64_t bazi_id) {
    const std::string title = report_title(order);
    const std::int64_t id =
        jobs.create([order] { return build_document(order); }, ReportJobs::notice(req, user, order.type));
    s.db().exec("INSERT INTO bazi_reports VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {id, user, bazi_id, order.user.value("nick_name", std::string()), order.type, order.index,
                 title, now_text(s.db())});
    auto job = jobs.find(id);
    Standin::envelope(res, {{"reportId", id}, {"estimatedEndTime", job ? job->estimated_end_time : ""}});
  };

  s.post("/v1/deepseek/generateReport", [&s, start](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    const std::string type = body.is_object() ? body.value("report_type", std::string()) : "";
    if (!body.is_object() || !body.value("bazi_id", json()).is_number_integer() ||
        body["bazi_id"].get<std::int64_t>() < 0 || type == "liuri_analysis" || !is_bazi_type(type) ||
        !body.value("report_index", json()).is_string() || body.value("version", json()) != 4 ||
        !valid_user(body.value("user", json()))) {
      return answer_bad(req, res, "报告请求不完整", "The report order is incomplete.");
    }
    start(req, res, *user, Order{type, body["report_index"].get<std::string>(), body["user"], chinese(req)},
          body["bazi_id"].get<std::int64_t>());
  });

  s.post("/v1/deepseek/generateDailyReport", [&s, start](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.value("ganzhi", json()).is_string() ||
        !body.value("report_date", json()).is_string() || body.value("version", json()) != 3 ||
        !valid_user(body.value("user", json()))) {
      return answer_bad(req, res, "报告请求不完整", "The report order is incomplete.");
    }
    start(req, res, *user,
          Order{"liuri_analysis", body["report_date"].get<std::string>(), body["user"], chinese(req)}, 0);
  });

  s.post("/v1/deepseek/getReports", [&s, &jobs](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.value("bazi_id", json()).is_number_integer()) {
      return answer_bad(req, res, "缺少命盘编号", "The chart ID is missing.");
    }
    auto rows = s.db().query(std::string("SELECT ") + kReportColumns +
                                 " FROM bazi_reports WHERE user_id = ? AND bazi_id = ? ORDER BY id",
                             {*user, body["bazi_id"].get<std::int64_t>()});
    json list = json::array();
    for (const auto& r : rows) {
      if (auto job = jobs.find(int_of(r[0]))) list.push_back(report_entry(r, *job, false));
    }
    Standin::envelope(res, {{"list", list}});
  });

  s.get("/v1/deepseek/getReportsByType", [&s, &jobs](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    const std::string type = req.get_param_value("type");
    if (!is_bazi_type(type)) return answer_bad(req, res, "报告类型无效", "The report type is not valid.");
    const std::int64_t page = std::max(1LL, std::atoll(req.get_param_value("page").c_str()));
    const std::int64_t limit = std::clamp(std::atoll(req.get_param_value("limit").c_str()), 1LL, 50LL);
    const std::string wanted = req.has_param("status") ? req.get_param_value("status") : "";
    auto rows = s.db().query(std::string("SELECT ") + kReportColumns +
                                 " FROM bazi_reports WHERE user_id = ? AND report_type = ? ORDER BY id DESC",
                             {*user, type});
    json kept = json::array();
    for (const auto& r : rows) {
      auto job = jobs.find(int_of(r[0]));
      if (!job) continue;
      if (!wanted.empty() &&
          ("," + wanted + ",").find("," + std::to_string(job->status) + ",") == std::string::npos)
        continue;
      kept.push_back(report_entry(r, *job, false));
    }
    const auto total = static_cast<std::int64_t>(kept.size());
    json list = json::array();
    for (std::int64_t i = (page - 1) * limit; i < std::min(total, page * limit); ++i)
      list.push_back(kept[static_cast<std::size_t>(i)]);
    Standin::envelope(res, {{"list", list},
                            {"pagination",
                             {{"total", total},
                              {"page", page},
                              {"limit", limit},
                              {"totalPages", (total + limit - 1) / limit}}}});
  });

  auto find_report = [&s](std::int64_t user, std::int64_t id) {
    return s.db().query(
        std::string("SELECT ") + kReportColumns + " FROM bazi_reports WHERE user_id = ? AND id = ?",
        {user, id});
  };

  s.get(R"(/v1/deepseek/getReport/(\d{1,18}))", [&s, &jobs, find_report](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    auto rows = find_report(*user, std::stoll(req.matches[1]));
    auto job = rows.empty() ? std::nullopt : jobs.find(int_of(rows[0][0]));
    if (!job || (req.has_param("type") && req.get_param_value("type") != text_of(rows[0][3]))) {
      Standin::envelope(res, nullptr, kNotFound,
                        Standin::say(req, "报告不存在", "The report does not exist."));
      return;
    }
    Standin::envelope(res, {{"report", report_entry(rows[0], *job, true)}});
  });

  auto progress = [&s, &jobs, find_report](bool daily) {
    return [&s, &jobs, find_report, daily](const Request& req, Response& res) {
      auto user = s.require_user(req, res);
      if (!user) return;
      auto rows = find_report(*user, std::stoll(req.matches[1]));
      auto job = rows.empty() ? std::nullopt : jobs.find(int_of(rows[0][0]));
      if (!job || (text_of(rows[0][3]) == "liuri_analysis") != daily) {
        Standin::envelope(res, nullptr, kNotFound,
                          Standin::say(req, "报告不存在", "The report does not exist."));
        return;
      }
      Standin::envelope(res, ReportJobs::progress_json(*job));
    };
  };
  s.get(R"(/v1/deepseek/progress/(\d{1,18}))", progress(false));
  s.get(R"(/v1/deepseek/daily/progress/(\d{1,18}))", progress(true));
}

// ---- Prediction notes ------------------------------------------------------

const char* kNoteColumns =
    "id, bazi_id, start_date, end_date, dayun, liunian, liuyue, liuri, prediction_content, "
    "prediction_judgment, "
    "feedback_content, feedback_judgment, created_at, updated_at";

json note_json(const Row& r) {
  return {
      {"id", int_of(r[0])},
      {"baziId", int_of(r[1])},
      {"startDate", text_of(r[2])},
      {"endDate", text_of(r[3])},
      {"dayun", text_or_null(r[4])},
      {"liunian", text_or_null(r[5])},
      {"liuyue", text_or_null(r[6])},
      {"liuri", text_or_null(r[7])},
      {"predictionContent", text_of(r[8])},
      {"predictionJudgment", int_of(r[9])},
      {"feedbackContent", text_or_null(r[10])},
      {"feedbackJudgment", std::holds_alternative<std::int64_t>(r[11]) ? json(int_of(r[11])) : json(nullptr)},
      {"createdAt", text_of(r[12])},
      {"updatedAt", text_of(r[13])}};
}

Value optional_text(const json& body, const char* key) {
  const json v = body.value(key, json());
  return v.is_string() ? Value(v.get<std::string>()) : Value(nullptr);
}
Value optional_int(const json& body, const char* key) {
  const json v = body.value(key, json());
  return v.is_number_integer() ? Value(v.get<std::int64_t>()) : Value(nullptr);
}

bool note_texts_ok(const json& body) {
  return body.is_object() && body.value("predictionContent", json()).is_string() &&
         body.value("predictionJudgment", json()).is_number_integer();
}

void register_notes(Standin& s) {
  s.db().exec(
      "CREATE TABLE IF NOT EXISTS prediction_notes (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER "
      "NOT NULL, "
      "bazi_id INTEGER NOT NULL, start_date TEXT NOT NULL, end_date TEXT NOT NULL, dayun TEXT, liunian TEXT, "
      "liuyue TEXT, liuri TEXT, prediction_content TEXT NOT NULL, prediction_judgment INTEGER NOT NULL, "
      "feedback_content TEXT, feedback_judgment INTEGER, created_at TEXT NOT NULL, updated_at TEXT NOT "
      "NULL)");

  s.get("/v1/bazi/prediction-notes", [&s](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    const std::int64_t bazi_id = std::atoll(req.get_param_value("baziId").c_str());
    const std::int64_t limit = std::clamp(std::atoll(req.get_param_value("limit").c_str()), 1LL, 100LL);
    const std::int64_t last_id =
        req.has_param("lastId") ? std::atoll(req.get_param_value("lastId").c_str()) : INT64_MAX;
    auto total = s.db().query("SELECT COUNT(*) FROM prediction_notes WHERE user_id = ? AND bazi_id = ?",
                              {*user, bazi_id});
    auto rows = s.db().query(std::string("SELECT ") + kNoteColumns +
                                 " FROM prediction_notes WHERE user_id = ? AND bazi_id = ? AND id < ? "
                                 "ORDER BY id DESC LIMIT ?",
                             {*user, bazi_id, last_id, limit + 1});
    const bool more = static_cast<std::int64_t>(rows.size()) > limit;
    if (more) rows.pop_back();
    json items = json::array();
    for (const auto& r : rows) items.push_back(note_json(r));
    Standin::envelope(res, {{"items", items},
                            {"pagination",
                             {{"limit", limit},
                              {"total", int_of(total.at(0).at(0))},
                              {"hasMore", more},
                              {"lastId", rows.empty() ? json(nullptr) : json(int_of(rows.back()[0]))}}}});
  });

  s.post("/v1/bazi/prediction-notes", [&s](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    if (!note_texts_ok(body) || !body.value("baziId", json()).is_number_integer() ||
        !body.value("startDate", json()).is_string() || !body.value("endDate", json()).is_string()) {
      return answer_bad(req, res, "笔记内容不完整", "The note is incomplete.");
    }
    const std::string now = now_text(s.db());
    const auto inserted = s.db().query(
        "INSERT INTO prediction_notes (user_id, bazi_id, start_date, end_date, dayun, liunian, liuyue, "
        "liuri, "
        "prediction_content, prediction_judgment, feedback_content, feedback_judgment, created_at, "
        "updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
        {*user, body["baziId"].get<std::int64_t>(), body["startDate"].get<std::string>(),
         body["endDate"].get<std::string>(), optional_text(body, "dayun"), optional_text(body, "liunian"),
         optional_text(body, "liuyue"), optional_text(body, "liuri"),
         body["predictionContent"].get<std::string>(), body["predictionJudgment"].get<std::int64_t>(),
         optional_text(body, "feedbackContent"), optional_int(body, "feedbackJudgment"), now, now});
    const std::int64_t id = int_of(inserted.at(0).at(0));
    auto rows =
        s.db().query(std::string("SELECT ") + kNoteColumns + " FROM prediction_notes WHERE id = ?", {id});
    Standin::envelope(res, note_json(rows.at(0)));
  });

  s.put(R"(/v1/bazi/prediction-notes/(\d{1,18}))", [&s](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    if (!note_texts_ok(body)) return answer_bad(req, res, "笔记内容不完整", "The note is incomplete.");
    const std::int64_t id = std::stoll(req.matches[1]);
    if (s.db().query("SELECT id FROM prediction_notes WHERE id = ? AND user_id = ?", {id, *user}).empty()) {
      Standin::envelope(res, nullptr, kNotFound, Standin::say(req, "笔记不存在", "The note does not exist."));
      return;
    }
    s.db().exec(
        "UPDATE prediction_notes SET prediction_content = ?, prediction_judgment = ?, feedback_content = ?, "
        "feedback_judgment = ?, updated_at = ? WHERE id = ? AND user_id = ?",
        {body["predictionContent"].get<std::string>(), body["predictionJudgment"].get<std::int64_t>(),
         optional_text(body, "feedbackContent"), optional_int(body, "feedbackJudgment"), now_text(s.db()), id,
         *user});
    auto rows =
        s.db().query(std::string("SELECT ") + kNoteColumns + " FROM prediction_notes WHERE id = ?", {id});
    Standin::envelope(res, note_json(rows.at(0)));
  });

  s.del(R"(/v1/bazi/prediction-notes/(\d{1,18}))", [&s](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    const std::int64_t id = std::stoll(req.matches[1]);
    if (s.db().query("SELECT id FROM prediction_notes WHERE id = ? AND user_id = ?", {id, *user}).empty()) {
      Standin::envelope(res, nullptr, kNotFound, Standin::say(req, "笔记不存在", "The note does not exist."));
      return;
    }
    s.db().exec("DELETE FROM prediction_notes WHERE id = ? AND user_id = ?", {id, *user});
    Standin::envelope(res, nullptr);
  });
}

}  // namespace

void register_report_routes(Standin& s) {
  register_reports(s);
  register_notes(s);
}

}  // namespace standin
