// Divination records of the four record tools (liuyao, meihua, qimen, xiao
// liu ren): per-user records in SQLite, listed newest first with a cursor
// (`lastId`), read one by one, deleted in batches, and an AI report per
// record written over time by the shared report-job store. The report is a
// sample document that says so; the stand-in never writes a reading.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "report_jobs.hpp"
#include "routes.hpp"

namespace standin {
namespace {

constexpr std::int64_t kBadRequest = 400;
constexpr std::int64_t kNotFound = 404;
constexpr std::int64_t kDefaultLimit = 20;
constexpr std::int64_t kMaxLimit = 50;

struct Tool {
  const char* word;  // the path word under /v1/
  const char* zh_name;
  const char* en_name;
  bool status_filter;  // liuyao lists by status
};

const std::vector<Tool>& tools() {
  static const std::vector<Tool> list = {{"liuyao", "六爻", "Liuyao", true},
                                         {"meihua-yishu", "梅花易数", "Meihua", false},
                                         {"qimen", "奇门遁甲", "Qimen", false},
                                         {"xiao-liu-ren", "小六壬", "Xiao liu ren", false}};
  return list;
}

bool chinese(const Request& req) {
  return Standin::say(req, "zh", "en") == "zh";
}

std::string text_of(const Value& v) {
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
}

std::optional<std::int64_t> int_of(const Value& v) {
  if (std::holds_alternative<std::int64_t>(v)) return std::get<std::int64_t>(v);
  return std::nullopt;
}

std::string now_text(Database& db) {
  return std::get<std::string>(db.query("SELECT strftime('%Y-%m-%d %H:%M:%S','now')").at(0).at(0));
}

std::optional<std::int64_t> query_int(const Request& req, const char* key) {
  if (!req.has_param(key)) return std::nullopt;
  const std::string text = req.get_param_value(key);
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::size_t start = text[0] == '-' ? 1 : 0;
  if (start == text.size()) return std::nullopt;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  return std::stoll(text);
}

// The sample report: the shape of the other report families (titled
// sections and a disclaimer), every text saying it is a sample.
json sample_document(const Tool& tool, const std::string& matter, bool zh) {
  const std::string name = zh ? tool.zh_name : tool.en_name;
  json doc = json::object();
  doc["title"] = zh ? name + "解读（样例）" : name + " reading (sample)";
  doc["question"] = {{"type", "text"}, {"title", zh ? "所问之事" : "The question"}, {"description", matter}};
  doc["highlights"] = {zh ? "样例要点一" : "Sample point one", zh ? "样例要点二" : "Sample point two"};
  doc["summary"] = {
      {"type", "markdown"},
      {"title", zh ? "小结" : "Summary"},
      {"description", zh ? "## 样例小结\n\n- 所问：" + matter + "\n- 这是一段样例文本。"
                         : "## Sample summary\n\n- Question: " + matter + "\n- This is sample text."}};
  doc["disclaimer"] = zh ? "本文为测试服务生成的样例文本，不构成任何解读或建议。"
                         : "This is sample text from the test service; it is not a reading or advice.";
  return doc;
}

// The fields a save must carry for the tool, checked for presence and kind
// only (the shell does the real checking).
bool body_fits(const Tool& tool, const json& body) {
  if (!body.is_object() || !body.value("matter", json()).is_string()) return false;
  if (std::string(tool.word) == "qimen")
    return body.value("divineAt", json()).is_string() && body.value("clientRef", json()).is_string() &&
           body.value("lateZiSect", json()).is_number_integer() && body.value("pan", json()).is_object();
  return body.value("qikeTime", json()).is_string() && body.value("method", json()).is_number_integer() &&
         body.value("result", json()).is_string();
}

struct Stored {
  std::int64_t id = 0;
  json fields;
  std::string created_at, updated_at;
  std::optional<std::int64_t> job;
};

class Records {
 public:
  explicit Records(Standin& s) : s_(s), jobs_(report_jobs(s)) {
    s.db().exec(
        "CREATE TABLE IF NOT EXISTS divination_records (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id "
        "INTEGER NOT "
        "NULL, tool TEXT NOT NULL, fields TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
        "job_id INTEGER)");
  }

  std::vector<Stored> of_user(std::int64_t user, const Tool& tool, std::optional<std::int64_t> before) {
    auto rows = s_.db().query(
        "SELECT id, fields, created_at, updated_at, job_id FROM divination_records WHERE user_id = ? AND "
        "tool = ? "
        "AND id < ? ORDER BY id DESC",
        {user, std::string(tool.word), before.value_or(INT64_MAX)});
    std::vector<Stored> out;
    for (const auto& r : rows) out.push_back(stored(r));
    return out;
  }

  std::optional<Stored> one(std::int64_t user, const Tool& tool, std::int64_t id) {
    auto rows = s_.db().query(
        "SELECT id, fields, created_at, updated_at, job_id FROM divination_records WHERE user_id = ? AND "
        "tool = ? "
        "AND id = ?",
        {user, std::string(tool.word), id});
    if (rows.empty()) return std::nullopt;
    return stored(rows[0]);
  }

  std::int64_t add(std::int64_t user, const Tool& tool, const json& fields) {
    const std::string now = now_text(s_.db());
    s_.db().exec(
        "INSERT INTO divination_records (user_id, tool, fields, created_at, updated_at) VALUES (?, ?, ?, ?, "
        "?)",
        {user, std::string(tool.word), fields.dump(), now, now});
    return s_.db().last_insert_id();
  }

  void set_job(std::int64_t id, std::int64_t job) {
    s_.db().exec("UPDATE divination_records SET job_id = ?, updated_at = ? WHERE id = ?",
                 {job, now_text(s_.db()), id});
  }

  void remove(std::int64_t id) { s_.db().exec("DELETE FROM divination_records WHERE id = ?", {id}); }

  std::optional<ReportJobs::View> job_of(const Stored& r) {
    return r.job ? jobs_.find(*r.job) : std::nullopt;
  }

  // The record as the service answers it; the report text only where asked.
  json answer(const Stored& r, bool with_content) {
    json out = r.fields;
    out["id"] = r.id;
    out["createdAt"] = r.created_at;
    out["updatedAt"] = r.updated_at;
    const auto job = job_of(r);
    out["status"] = job ? job->status : 0;
    if (job && job->status == ReportJobs::kGenerating) out["estimatedEndTime"] = job->estimated_end_time;
    if (with_content && job && job->status == ReportJobs::kCompleted && job->document)
      out["answerContent"] = job->document->dump();
    return out;
  }

  ReportJobs& jobs() { return jobs_; }

 private:
  Stored stored(const Row& r) {
    Stored out;
    out.id = int_of(r[0]).value_or(0);
    out.fields = json::parse(text_of(r[1]), nullptr, false);
    if (!out.fields.is_object()) out.fields = json::object();
    out.created_at = text_of(r[2]);
    out.updated_at = text_of(r[3]);
    out.job = int_of(r[4]);
    return out;
  }

  Standin& s_;
  ReportJobs& jobs_;
};

// The routes every tool has, each bound to its tool; they are registered
// under their literal paths below.
struct ToolHandlers {
  Handler save, list, get_with_report, get_without_report, generate, remove;
};

ToolHandlers tool_handlers(Standin& s, Records& records, const Tool& tool) {
  ToolHandlers h;
  h.save = [&s, &records, &tool](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    if (!body_fits(tool, body)) {
      Standin::envelope(res, nullptr, kBadRequest,
                        Standin::say(req, "档案内容不完整", "The record is incomplete."));
      return;
    }
    const std::int64_t id = records.add(*user, tool, body);
    Standin::envelope(res, records.answer(*records.one(*user, tool, id), false));
  };

  h.list = [&s, &records, &tool](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    const auto limit_param = query_int(req, "limit");
    const auto last_id = query_int(req, "lastId");
    const auto status = tool.status_filter ? query_int(req, "status") : std::nullopt;
    if ((req.has_param("limit") && !limit_param) || (req.has_param("lastId") && (!last_id || *last_id < 1))) {
      Standin::envelope(res, nullptr, kBadRequest,
                        Standin::say(req, "分页参数无效", "The page parameters are not valid."));
      return;
    }
    const std::int64_t limit = std::clamp<std::int64_t>(limit_param.value_or(kDefaultLimit), 1, kMaxLimit);
    std::vector<json> matching;
    for (const auto& r : records.of_user(*user, tool, std::nullopt)) {
      json item = records.answer(r, false);
      if (!status || item["status"] == *status) matching.push_back(std::move(item));
    }
    json items = json::array();
    for (const auto& item : matching) {
      if (last_id && item["id"].get<std::int64_t>() >= *last_id) continue;
      if (static_cast<std::int64_t>(items.size()) == limit + 1) break;
      items.push_back(item);
    }
    const bool has_more = static_cast<std::int64_t>(items.size()) > limit;
    if (has_more) items.erase(items.end() - 1);
    json page = {{"hasMore", has_more},
                 {"lastId", items.empty() ? json(nullptr) : items.back()["id"]},
                 {"limit", limit},
                 {"total", matching.size()}};
    Standin::envelope(res, {{"items", items}, {"pagination", page}});
  };

  // One record with its report (every tool), or without (qimen's own path).
  const auto get_one = [&s, &records, &tool](bool with_content) {
    return [&s, &records, &tool, with_content](const Request& req, Response& res) {
      auto user = s.require_user(req, res);
      if (!user) return;
      auto record = records.one(*user, tool, std::stoll(req.matches[1]));
      if (!record) {
        Standin::envelope(res, nullptr, kNotFound,
                          Standin::say(req, "档案不存在", "The record does not exist."));
        return;
      }
      Standin::envelope(res, records.answer(*record, with_content));
    };
  };
  h.get_with_report = get_one(true);
  h.get_without_report = get_one(false);

  h.generate = [&s, &records, &tool](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    const json id = body.is_object() ? body.value("id", json()) : json();
    auto record = id.is_number_integer() ? records.one(*user, tool, id.get<std::int64_t>()) : std::nullopt;
    if (!record) {
      Standin::envelope(res, nullptr, kNotFound,
                        Standin::say(req, "档案不存在", "The record does not exist."));
      return;
    }
    auto job = records.job_of(*record);
    // A report being written or written already is not ordered twice; a
    // failed one may be ordered again.
    if (!job || job->status == ReportJobs::kFailed) {
      const std::string matter = record->fields.value("matter", std::string());
      const bool zh = chinese(req);
      const std::int64_t job_id =
          records.jobs().create([&tool, matter, zh] { return sample_document(tool, matter, zh); },
                                ReportJobs::notice(req, *user, tool.word, record->id));
      records.set_job(record->id, job_id);
      job = records.jobs().find(job_id);
    }
    json data = {{"recordId", record->id}, {"status", job->status}};
    if (job->status == ReportJobs::kGenerating) data["estimatedEndTime"] = job->estimated_end_time;
    Standin::envelope(res, data);
  };

  h.remove = [&s, &records, &tool](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    const json ids = body.is_object() ? body.value("ids", json()) : json();
    if (!ids.is_array()) {
      Standin::envelope(res, nullptr, kBadRequest,
                        Standin::say(req, "缺少档案编号", "The record IDs are missing."));
      return;
    }
    json deleted = json::array(), not_found = json::array(), skipped = json::array();
    for (const auto& id : ids) {
      if (!id.is_number_integer()) continue;
      auto record = records.one(*user, tool, id.get<std::int64_t>());
      if (!record) {
        not_found.push_back(id);
        continue;
      }
      // A record whose report is being written stays until the report ends.
      if (auto job = records.job_of(*record); job && job->status == ReportJobs::kGenerating) {
        skipped.push_back(id);
        continue;
      }
      records.remove(record->id);
      deleted.push_back(id);
    }
    Standin::envelope(
        res,
        {{"archived", json::array()}, {"deleted", deleted}, {"notFound", not_found}, {"skipped", skipped}});
  };
  return h;
}

const Tool& tool_named(std::string_view word) {
  for (const auto& tool : tools())
    if (tool.word == word) return tool;
  throw std::logic_error("no divination tool " + std::string(word));
}

}  // namespace

void register_divination_routes(Standin& s) {
  static std::unique_ptr<Records> records;
  records = std::make_unique<Records>(s);
  const auto liuyao = tool_handlers(s, *records, tool_named("liuyao"));
  s.post("/v1/liuyao", liuyao.save);
  s.get("/v1/liuyao", liuyao.list);
  s.get(R"(/v1/liuyao/report/(\d{1,18}))", liuyao.get_with_report);
  s.post("/v1/liuyao/generate-report", liuyao.generate);
  s.del("/v1/liuyao", liuyao.remove);

  const auto meihua = tool_handlers(s, *records, tool_named("meihua-yishu"));
  s.post("/v1/meihua-yishu", meihua.save);
  s.get("/v1/meihua-yishu", meihua.list);
  s.get(R"(/v1/meihua-yishu/report/(\d{1,18}))", meihua.get_with_report);
  s.post("/v1/meihua-yishu/generate-report", meihua.generate);
  s.del("/v1/meihua-yishu", meihua.remove);

  // Qimen alone also answers a record without its report.
  const auto qimen = tool_handlers(s, *records, tool_named("qimen"));
  s.post("/v1/qimen", qimen.save);
  s.get("/v1/qimen", qimen.list);
  s.get(R"(/v1/qimen/report/(\d{1,18}))", qimen.get_with_report);
  s.get(R"(/v1/qimen/(\d{1,18}))", qimen.get_without_report);
  s.post("/v1/qimen/generate-report", qimen.generate);
  s.del("/v1/qimen", qimen.remove);

  const auto xiao_liu_ren = tool_handlers(s, *records, tool_named("xiao-liu-ren"));
  s.post("/v1/xiao-liu-ren", xiao_liu_ren.save);
  s.get("/v1/xiao-liu-ren", xiao_liu_ren.list);
  s.get(R"(/v1/xiao-liu-ren/report/(\d{1,18}))", xiao_liu_ren.get_with_report);
  s.post("/v1/xiao-liu-ren/generate-report", xiao_liu_ren.generate);
  s.del("/v1/xiao-liu-ren", xiao_liu_ren.remove);
}

}  // namespace standin
