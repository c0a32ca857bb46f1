// Ziwei reports and palace readings. An order becomes a report job that is
// written over time (report_jobs.hpp); the finished document is a sample in
// the layout of a real ziwei report and says so. The report's owner, type,
// index and title are kept in SQLite. A palace reading answers a sample text
// for the palace asked.
//
// Control routes for tests: POST /__standin/ziwei/hold {"path": P} keeps the
// requests to path P waiting once they have arrived (and been logged) until
// POST /__standin/ziwei/release {"path": P}, or half a minute.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gates.hpp"
#include "report_jobs.hpp"
#include "routes.hpp"

namespace standin {
namespace {

constexpr std::int64_t kBadRequest = 400;
constexpr std::int64_t kNotFound = 404;

const std::vector<std::string> kReportTypes = {"ziwei_analysis", "ziwei_dayun_analysis",
                                               "ziwei_liunian_analysis", "ziwei_liuyue_analysis"};

struct Palace {
  const char* name;
  const char* english;
  const char* theme_zh;
  const char* theme_en;
};

const std::vector<Palace> kPalaces = {
    {"命宫", "Life", "性格底色与一生格局", "temperament and the shape of a life"},
    {"兄弟", "Siblings", "手足、同辈与合作伙伴", "siblings, peers and close partners"},
    {"夫妻", "Spouse", "感情与婚姻", "love and marriage"},
    {"子女", "Children", "子女、晚辈与创造力", "children, juniors and creativity"},
    {"财帛", "Wealth", "收入与理财方式", "income and the way money is handled"},
    {"疾厄", "Health", "体质与健康", "constitution and health"},
    {"迁移", "Travel", "外出、迁居与外部机遇", "travel, moving and chances away from home"},
    {"交友", "Friends", "朋友、同事与人脉", "friends, colleagues and connections"},
    {"仆役", "Friends", "朋友、同事与人脉", "friends, colleagues and connections"},
    {"官禄", "Career", "事业与工作方式", "career and the way of working"},
    {"田宅", "Property", "家庭、居所与不动产", "home, dwelling and property"},
    {"福德", "Fortune", "精神生活与福气", "inner life and contentment"},
    {"父母", "Parents", "父母、长辈与上司", "parents, elders and superiors"},
};

const Palace* find_palace(const std::string& name) {
  for (const auto& p : kPalaces)
    if (name == p.name) return &p;
  return nullptr;
}

bool is_report_type(const std::string& type) {
  for (const auto& t : kReportTypes)
    if (t == type) return true;
  return false;
}

bool is_chinese(const Request& req) {
  return Standin::say(req, "zh", "en") == "zh";
}

// A small, stable number from the order, so a sample reads the same each time.
std::uint32_t seed_of(const std::string& text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

std::string period_of(const std::string& type, const std::string& index, bool zh) {
  if (type == "ziwei_dayun_analysis")
    return zh ? "大限（" + index + " 岁起）" : "the decade from age " + index;
  if (type == "ziwei_liunian_analysis") return zh ? index + " 年流年" : "the year " + index;
  if (type == "ziwei_liuyue_analysis") {
    const auto hyphen = index.find('-');
    const std::string year = index.substr(0, hyphen);
    const std::string month = hyphen == std::string::npos ? "" : index.substr(hyphen + 1);
    return zh ? year + " 年 " + month + " 月流月" : "month " + month + " of " + year;
  }
  return zh ? "本命盘" : "the natal chart";
}

std::string title_of(const std::string& type, const std::string& index, const std::string& name, bool zh) {
  const std::string who = name.empty() ? (zh ? "命主" : "the chart") : name;
  return zh ? "紫微斗数 · " + period_of(type, index, zh) + " · " + who
            : "Ziwei reading: " + period_of(type, index, zh) + ", " + who;
}

// The finished report: the sections of a ziwei report document, every one
// of them marked as sample text.
json sample_document(const std::string& type, const std::string& index, const std::string& name, bool zh) {
  const std::uint32_t seed = seed_of(type + "|" + index + "|" + name);
  static const char* bureaus[] = {"水二局", "木三局", "金四局", "土五局", "火六局"};
  static const char* branches[] = {"寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥", "子", "丑"};
  const auto score = [&](int shift) { return 60 + static_cast<int>((seed >> shift) % 36); };
  const std::string period = period_of(type, index, zh);
  const std::string who = name.empty() ? (zh ? "命主" : "the chart's owner") : name;
  json scores = {{"overall", score(0)}, {"career", score(3)},  {"wealth", score(6)},
                 {"love", score(9)},    {"health", score(12)}, {"personality", score(15)}};
  const std::string ming = branches[seed % 12];
  const std::string shen = branches[(seed / 12) % 12];
  json doc;
  doc["type"] = type;
  doc["meta"] = {{"sample", true}, {"reportIndex", index}, {"source", "kestrane-standin"}};
  if (zh) {
    doc["basic"] = {{"summary", "这是一份示例报告，由开发用的替身服务器生成，内容并非根据" + who +
                                    "的命盘推算，仅用来展示" + period + "报告的版式。"},
                    {"wuxingJu", bureaus[seed % 5]},
                    {"mingGong", ming + "宫"},
                    {"shenGong", shen + "宫"}};
    doc["scores"] = scores;
    doc["geju"] = json::array(
        {{{"name", "示例格局：紫府同宫"}, {"level", "吉"}, {"desc", "示例说明：格局稳重，宜守成。"}},
         {{"name", "示例格局：机月同梁"}, {"level", "平"}, {"desc", "示例说明：宜循序渐进。"}},
         {{"name", "示例格局：铃昌陀武"}, {"level", "凶"}, {"desc", "示例说明：遇事三思而行。"}}});
    doc["benming"] = {{"总论", "**示例**：本节展示本命分析的写法，并不针对任何真实命盘。"},
                      {"性格", "示例文字：待人真诚，做事有条理。"},
                      {"事业", "示例文字：适合需要耐心与积累的工作。"}};
    doc["daxian"] = {{"走势", "示例文字：" + period + "整体平稳，前半段宜积累，后半段宜开拓。"}};
    doc["highlights"] = json::array({"示例要点一：稳中求进", "示例要点二：贵人相助", "示例要点三：注意作息"});
    doc["advice"] =
        json::array({"示例建议：制定清晰的计划", "示例建议：多与家人沟通", "示例建议：保持规律运动"});
    doc["disclaimer"] = "本报告为替身服务器生成的示例内容，不构成任何预测或建议。";
  } else {
    doc["basic"] = {{"summary",
                     "This is a sample report written by the development stand-in server. It is not "
                     "worked out from the chart of " +
                         who + "; it only shows the layout of a report on " + period + "."},
                    {"wuxingJu", bureaus[seed % 5]},
                    {"mingGong", ming + "宫"},
                    {"shenGong", shen + "宫"}};
    doc["scores"] = scores;
    doc["geju"] = json::array(
        {{{"name", "Sample pattern: 紫府同宫"},
          {"level", "吉"},
          {"desc", "Sample text: steady, good at keeping."}},
         {{"name", "Sample pattern: 机月同梁"}, {"level", "平"}, {"desc", "Sample text: step by step."}},
         {{"name", "Sample pattern: 铃昌陀武"}, {"level", "凶"}, {"desc", "Sample text: think twice."}}});
    doc["benming"] = {{"总论",
                       "**Sample**: this section shows how a natal reading is written; it describes no "
                       "real chart."},
                      {"性格", "Sample text: sincere with others, orderly at work."},
                      {"事业", "Sample text: suited to work that rewards patience."}};
    doc["daxian"] = {
        {"走势", "Sample text: " + period + " runs steadily; build up first, branch out later."}};
    doc["highlights"] = json::array({"Sample point one: steady progress", "Sample point two: helpful people",
                                     "Sample point three: "
                                     "mind your rest"});
    doc["advice"] = json::array({"Sample advice: make a clear plan", "Sample advice: talk with your family",
                                 "Sample advice: keep regular exercise"});
    doc["disclaimer"] =
        "This report is sample content from the stand-in server; it is no prediction or advice.";
  }
  return doc;
}

std::string palace_text(const Palace& p, bool zh) {
  if (zh) {
    return std::string("## ") + p.name +
           " · 示例解读\n\n这是替身服务器生成的示例解读，并非根据真实命盘推算。" + p.name + "主" +
           p.theme_zh + "。\n\n- 示例要点：顺势而为\n- 示例要点：量力而行\n";
  }
  return std::string("## ") + p.name + " (" + p.english +
         ") · sample reading\n\nThis is a sample reading from " +
         "the stand-in server, not worked out from a real chart. The " + p.english + " palace speaks of " +
         p.theme_en + ".\n\n- Sample point: go with the flow\n- Sample point: act within your means\n";
}

std::optional<std::int64_t> int_param(const Request& req, const char* key, std::int64_t fallback) {
  if (!req.has_param(key)) return fallback;
  const std::string text = req.get_param_value(key);
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoll(text);
}

std::string text_of(const Value& v) {
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
}

json text_or_null(const Value& v) {
  return std::holds_alternative<std::string>(v) ? json(std::get<std::string>(v)) : json(nullptr);
}

struct Area {
  Standin& s;
  ReportJobs& jobs;
  Gates gates;
};

// A report row (id, bazi_id, bazi_name, report_type, report_index, title)
// with its job as the service answers it.
json report_json(Area& area, const Row& r, bool with_content) {
  const std::int64_t id = std::get<std::int64_t>(r[0]);
  json out = {{"id", id},
              {"baziId", std::get<std::int64_t>(r[1])},
              {"baziName", text_or_null(r[2])},
              {"reportType", text_of(r[3])},
              {"reportIndex", text_of(r[4])},
              {"title", text_of(r[5])}};
  auto job = area.jobs.find(id);
  out["status"] = job ? job->status : ReportJobs::kFailed;
  out["createdAt"] = job ? json(job->created_at) : json(nullptr);
  out["estimatedEndTime"] = job ? json(job->estimated_end_time) : json(nullptr);
  if (with_content) out["answerContent"] = job && job->document ? json(job->document->dump()) : json(nullptr);
  return out;
}

void not_found(const Request& req, Response& res) {
  Standin::envelope(res, nullptr, kNotFound, Standin::say(req, "报告不存在", "The report does not exist."));
}

void bad_request(const Request& req, Response& res, const char* zh, const char* en) {
  Standin::envelope(res, nullptr, kBadRequest, Standin::say(req, zh, en));
}

const char* kRowColumns = "id, bazi_id, bazi_name, report_type, report_index, title";

}  // namespace

void register_ziwei_routes(Standin& s) {
  s.db().exec(
      "CREATE TABLE IF NOT EXISTS ziwei_reports (id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, "
      "bazi_id INTEGER NOT NULL, bazi_name TEXT, report_type TEXT NOT NULL, report_index TEXT NOT NULL, "
      "title TEXT NOT NULL)");
  auto area = std::shared_ptr<Area>(new Area{s, report_jobs(s), {}});

  s.post("/v1/ziwei/generateReport", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    auto user = area->s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    const bool shaped = body.is_object() && body.value("bazi_id", json()).is_number_integer() &&
                        body.value("report_type", json()).is_string() &&
                        body.value("report_index", json()).is_string() &&
                        body.value("dayDivide", json()).is_string() && body.value("version", json()) == 1;
    if (!shaped || !is_report_type(body["report_type"]) || body["bazi_id"].get<std::int64_t>() < 0) {
      return bad_request(req, res, "报告请求不完整", "The report request is incomplete.");
    }
    const std::int64_t bazi_id = body["bazi_id"];
    const json birth = body.value("birthInfo", json());
    if (bazi_id == 0 && (!birth.is_object() || !birth.value("name", json()).is_string())) {
      return bad_request(req, res, "缺少出生信息", "The birth information is missing.");
    }
    const std::string type = body["report_type"];
    const std::string index = body["report_index"];
    const std::string name = bazi_id == 0 ? birth["name"].get<std::string>() : "";
    const bool zh = is_chinese(req);
    const std::int64_t id =
        area->jobs.create([type, index, name, zh] { return sample_document(type, index, name, zh); },
                          ReportJobs::notice(req, *user, type));
    area->s.db().exec("INSERT INTO ziwei_reports VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {id, *user, bazi_id, name.empty() ? Value(nullptr) : Value(name), type, index,
                       title_of(type, index, name, zh)});
    auto job = area->jobs.find(id);
    Standin::envelope(res, {{"reportId", id}, {"estimatedEndTime", job ? job->estimated_end_time : ""}});
  });

  s.get(R"(/v1/ziwei/progress/(\d{1,18}))", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    auto user = area->s.require_user(req, res);
    if (!user) return;
    const std::int64_t id = std::stoll(req.matches[1]);
    auto rows = area->s.db().query("SELECT id FROM ziwei_reports WHERE id = ? AND user_id = ?", {id, *user});
    auto job = rows.empty() ? std::nullopt : area->jobs.find(id);
    if (!job) return not_found(req, res);
    Standin::envelope(res, ReportJobs::progress_json(*job));
  });

  s.get(R"(/v1/ziwei/getReport/(\d{1,18}))", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    auto user = area->s.require_user(req, res);
    if (!user) return;
    const std::int64_t id = std::stoll(req.matches[1]);
    auto rows = area->s.db().query(
        std::string("SELECT ") + kRowColumns + " FROM ziwei_reports WHERE id = ? AND user_id = ?",
        {id, *user});
    if (rows.empty()) return not_found(req, res);
    Standin::envelope(res, report_json(*area, rows[0], true));
  });

  s.get("/v1/ziwei/getReportsByType", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    auto user = area->s.require_user(req, res);
    if (!user) return;
    const std::string type = req.get_param_value("type");
    const auto page = int_param(req, "page", 1);
    const auto limit = int_param(req, "limit", 50);
    if (!is_report_type(type) || !page || !limit || *page < 1 || *limit < 1 || *limit > 100) {
      return bad_request(req, res, "查询参数无效", "The query is not valid.");
    }
    auto count = area->s.db().query(
        "SELECT COUNT(*) FROM ziwei_reports WHERE user_id = ? AND report_type = ?", {*user, type});
    const std::int64_t total = std::get<std::int64_t>(count.at(0).at(0));
    auto rows = area->s.db().query(std::string("SELECT ") + kRowColumns +
                                       " FROM ziwei_reports WHERE user_id = ? AND report_type = ? "
                                       "ORDER BY id DESC LIMIT ? OFFSET ?",
                                   {*user, type, *limit, (*page - 1) * *limit});
    json list = json::array();
    for (const auto& r : rows) list.push_back(report_json(*area, r, false));
    Standin::envelope(res, {{"list", list},
                            {"pagination",
                             {{"total", total},
                              {"page", *page},
                              {"limit", *limit},
                              {"totalPages", (total + *limit - 1) / *limit}}}});
  });

  s.post("/v1/ziwei/palaceReading", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    auto user = area->s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    const bool shaped = body.is_object() && body.value("bazi_id", json()).is_number_integer() &&
                        body.value("palace", json()).is_string() && body["bazi_id"].get<std::int64_t>() >= 0;
    const Palace* palace = shaped ? find_palace(body["palace"]) : nullptr;
    if (!palace) return bad_request(req, res, "宫位无效", "The palace is not valid.");
    if (body["bazi_id"] == 0 && !body.value("birthInfo", json()).is_object()) {
      return bad_request(req, res, "缺少出生信息", "The birth information is missing.");
    }
    Standin::envelope(res, {{"content", palace_text(*palace, is_chinese(req))}});
  });

  s.post("/__standin/ziwei/hold", [area](const Request& req, Response& res) {
    json j = json::parse(req.body, nullptr, false);
    if (!j.is_object() || !j.value("path", json()).is_string()) {
      return Standin::envelope(res, nullptr, kBadRequest, "expected {\"path\": text}", 400);
    }
    area->gates.hold(j["path"]);
    Standin::envelope(res, true);
  });
  s.post("/__standin/ziwei/release", [area](const Request& req, Response& res) {
    json j = json::parse(req.body, nullptr, false);
    if (!j.is_object() || !j.value("path", json()).is_string()) {
      return Standin::envelope(res, nullptr, kBadRequest, "expected {\"path\": text}", 400);
    }
    area->gates.release(j["path"]);
    Standin::envelope(res, true);
  });
}

}  // namespace standin
