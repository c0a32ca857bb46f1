// Lucky-number (haoma), dream (jiemeng) and life k-line (kline) readings:
// per-user records in SQLite, listed newest first with a cursor (`lastId`)
// and the status and date filters, read with their report, deleted in
// batches, and a report per record written over time by the shared
// report-job store from the record's own inputs, in the request's language.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "reading_reports.hpp"
#include "report_jobs.hpp"
#include "routes.hpp"

namespace standin {
namespace {

constexpr std::int64_t kBadRequest = 400;
constexpr std::int64_t kNotFound = 404;
constexpr std::int64_t kDefaultLimit = 30;
constexpr std::int64_t kMaxLimit = 50;

enum class Kind { haoma, dream, kline };

struct Family {
  Kind kind;
  const char* word;  // the path word under /v1/
};

constexpr Family kFamilies[] = {{Kind::haoma, "haoma"}, {Kind::dream, "jiemeng"}, {Kind::kline, "kline"}};

std::string text_of(const Value& v) {
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
}

std::optional<std::int64_t> int_of(const Value& v) {
  if (std::holds_alternative<std::int64_t>(v)) return std::get<std::int64_t>(v);
  return std::nullopt;
}

std::string now_text(Database& db) {
  return std::get<std::string>(db.query("SELECT strftime('%Y-%m-%dT%H:%M:%fZ','now')").at(0).at(0));
}

std::optional<std::int64_t> parse_int(const std::string& text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  const std::size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (start == text.size()) return std::nullopt;
  for (std::size_t i = start; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  return std::stoll(text);
}

bool is_date_key(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

bool is_text(const json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_string();
}

// What a save must carry, by presence and kind (the shell does the real
// checking, as the service does its own).
bool body_fits(Kind kind, const json& body) {
  if (!body.is_object()) return false;
  switch (kind) {
    case Kind::haoma: {
      const json numbers = body.value("phoneNumbers", json());
      if (!numbers.is_array() || numbers.empty() || numbers.size() > 3) return false;
      for (const auto& n : numbers)
        if (!n.is_string()) return false;
      return body.value("personInfo", json::object()).is_object();
    }
    case Kind::dream:
      return is_text(body, "dreamContent") && is_text(body, "dreamDate");
    case Kind::kline: {
      const json person = body.value("personInfo", json());
      return body.value("dayunList", json()).is_array() && is_text(person, "bazi") &&
             is_text(person, "nickname") && is_text(person, "gender") && is_text(person, "birthTime");
    }
  }
  return false;
}

struct Stored {
  std::int64_t id = 0;
  json fields;
  std::string created_at, updated_at;
  std::optional<std::int64_t> job;
};

class Readings {
 public:
  explicit Readings(Standin& s) : s_(s), jobs_(report_jobs(s)) {
    s.db().exec(
        "CREATE TABLE IF NOT EXISTS lingji_readings (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER "
        "NOT "
        "NULL, tool TEXT NOT NULL, fields TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
        "job_id INTEGER)");
  }

  std::vector<Stored> of_user(std::int64_t user, const Family& f) {
    auto rows = s_.db().query(
        "SELECT id, fields, created_at, updated_at, job_id FROM lingji_readings WHERE user_id = ? AND tool = "
        "? "
        "ORDER BY id DESC",
        {user, std::string(f.word)});
    std::vector<Stored> out;
    for (const auto& r : rows) out.push_back(stored(r));
    return out;
  }

  std::optional<Stored> one(std::int64_t user, const Family& f, std::int64_t id) {
    auto rows = s_.db().query(
        "SELECT id, fields, created_at, updated_at, job_id FROM lingji_readings WHERE user_id = ? AND tool = "
        "? AND "
        "id = ?",
        {user, std::string(f.word), id});
    if (rows.empty()) return std::nullopt;
    return stored(rows[0]);
  }

  std::int64_t add(std::int64_t user, const Family& f, const json& fields) {
    const std::string now = now_text(s_.db());
    s_.db().exec(
        "INSERT INTO lingji_readings (user_id, tool, fields, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
        {user, std::string(f.word), fields.dump(), now, now});
    return s_.db().last_insert_id();
  }

  void set_job(std::int64_t id, std::int64_t job) {
    s_.db().exec("UPDATE lingji_readings SET job_id = ?, updated_at = ? WHERE id = ?",
                 {job, now_text(s_.db()), id});
  }

  void remove(std::int64_t id) { s_.db().exec("DELETE FROM lingji_readings WHERE id = ?", {id}); }

  std::optional<ReportJobs::View> job_of(const Stored& r) {
    return r.job ? jobs_.find(*r.job) : std::nullopt;
  }

  // The reading as the service answers it; the report only where asked.
  json answer(const Family& f, const Stored& r, bool with_report) {
    json out = json::object();
    const json& in = r.fields;
    switch (f.kind) {
      case Kind::haoma: {
        const json person = in.value("personInfo", json::object());
        out["phoneNumbers"] = in.value("phoneNumbers", json::array());
        out["personInfo"] = person;
        if (!person.empty()) {
          out["nickname"] = person.value("nickname", json());
          out["baziInfo"] = person.value("bazi", json());
          out["gender"] = person.value("gender", json());
          out["birthTime"] = person.value("birthTime", json());
          out["baziId"] = person.value("bazi_id", json());
        }
        break;
      }
      case Kind::dream:
        out["dreamContent"] = in.value("dreamContent", json());
        out["dreamDate"] = in.value("dreamDate", json());
        break;
      case Kind::kline: {
        const json person = in.value("personInfo", json::object());
        out["personInfo"] = person;
        out["personName"] = person.value("nickname", json());
        out["personBazi"] = person.value("bazi", json());
        out["personGender"] = person.value("gender", json());
        out["personBirthTime"] = person.value("birthTime", json());
        out["personMingGong"] = person.value("mingGong", json());
        out["baziId"] = person.value("bazi_id", json());
        out["dayunList"] = in.value("dayunList", json::array());
        break;
      }
    }
    out["id"] = r.id;
    out["createdAt"] = r.created_at;
    out["updatedAt"] = r.updated_at;
    const auto job = job_of(r);
    out["status"] = job ? job->status : 0;
    if (job && job->status == ReportJobs::kGenerating) out["estimatedEndTime"] = job->estimated_end_time;
    if (with_report && job && job->status == ReportJobs::kCompleted && job->document) {
      const json& doc = *job->document;
      if (f.kind == Kind::haoma) {
        out["analysisResult"] = doc.value("analysisResult", json());
        out["answerContent"] = doc.value("answerContent", json());
      } else {
        out["answerContent"] = doc;
      }
    }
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

// The report of one reading, written when its job completes.
ReportJobs::Builder builder_for(const Family& f, const json& fields, bool zh) {
  switch (f.kind) {
    case Kind::haoma:
      return [fields, zh] {
        json analysis = haoma_analysis(fields, zh);
        std::string text = haoma_report_text(analysis, zh);
        return json{{"analysisResult", std::move(analysis)}, {"answerContent", std::move(text)}};
      };
    case Kind::dream:
      return [fields, zh] { return dream_reading(fields.value("dreamContent", std::string()), zh); };
    case Kind::kline:
      return [fields, zh] { return kline_report(fields, zh); };
  }
  return [] { return json::object(); };
}

// The list's filters; nothing when one of them is malformed.
struct Filters {
  std::int64_t limit = kDefaultLimit;
  std::optional<std::int64_t> last_id;
  std::set<std::int64_t> statuses;  // empty: any
  std::string start_date, end_date;
};

std::optional<Filters> read_filters(const Request& req, Kind kind) {
  Filters f;
  if (req.has_param("limit")) {
    auto limit = parse_int(req.get_param_value("limit"));
    if (!limit) return std::nullopt;
    f.limit = std::clamp<std::int64_t>(*limit, 1, kMaxLimit);
  }
  if (req.has_param("lastId")) {
    f.last_id = parse_int(req.get_param_value("lastId"));
    if (!f.last_id || *f.last_id < 1) return std::nullopt;
  }
  if (req.has_param("status")) {
    std::string text = req.get_param_value("status");
    // The k-line takes a comma list, the others one code.
    if (kind != Kind::kline && text.find(',') != std::string::npos) return std::nullopt;
    std::size_t from = 0;
    while (true) {
      const std::size_t comma = text.find(',', from);
      auto code = parse_int(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (!code || *code < -1 || *code > 2) return std::nullopt;
      f.statuses.insert(*code);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  for (auto [key, slot] : {std::pair{"startDate", &f.start_date}, std::pair{"endDate", &f.end_date}}) {
    if (!req.has_param(key)) continue;
    if (kind == Kind::kline || !is_date_key(req.get_param_value(key))) return std::nullopt;
    *slot = req.get_param_value(key);
  }
  return f;
}

void register_family(Standin& s, Readings& readings, const Family& f) {
  const std::string base = std::string("/v1/") + f.word;

  s.post(base, [&s, &readings, &f](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    if (!body_fits(f.kind, body)) {
      Standin::envelope(res, nullptr, kBadRequest,
                        Standin::say(req, "记录内容不完整", "The reading is incomplete."));
      return;
    }
    const std::int64_t id = readings.add(*user, f, body);
    Standin::envelope(res, readings.answer(f, *readings.one(*user, f, id), false));
  });

  s.get(base, [&s, &readings, &f](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    const auto filters = read_filters(req, f.kind);
    if (!filters) {
      Standin::envelope(res, nullptr, kBadRequest,
                        Standin::say(req, "查询参数无效", "The query parameters are not valid."));
      return;
    }
    std::vector<json> matching;
    for (const auto& r : readings.of_user(*user, f)) {
      json item = readings.answer(f, r, false);
      const auto status = item["status"].get<std::int64_t>();
      if (!filters->statuses.empty() && !filters->statuses.count(status)) continue;
      const std::string day = r.created_at.substr(0, 10);
      if (!filters->start_date.empty() && day < filters->start_date) continue;
      if (!filters->end_date.empty() && day > filters->end_date) continue;
      matching.push_back(std::move(item));
    }
    json items = json::array();
    for (const auto& item : matching) {
      if (filters->last_id && item["id"].get<std::int64_t>() >= *filters->last_id) continue;
      if (static_cast<std::int64_t>(items.size()) == filters->limit + 1) break;
      items.push_back(item);
    }
    const bool has_more = static_cast<std::int64_t>(items.size()) > filters->limit;
    if (has_more) items.erase(items.end() - 1);
    json page = {{"hasMore", has_more},
                 {"lastId", items.empty() ? json(nullptr) : items.back()["id"]},
                 {"limit", filters->limit},
                 {"total", matching.size()}};
    Standin::envelope(res, {{"list", items}, {"pagination", page}});
  });

  s.get(base + R"(/report/(\d{1,18}))", [&s, &readings, &f](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    auto record = readings.one(*user, f, std::stoll(req.matches[1]));
    if (!record) {
      Standin::envelope(res, nullptr, kNotFound,
                        Standin::say(req, "记录不存在", "The reading does not exist."));
      return;
    }
    Standin::envelope(res, {{"record", readings.answer(f, *record, true)}});
  });

  s.post(base + "/generate-report", [&s, &readings, &f](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    const json id = body.is_object() ? body.value("id", json()) : json();
    auto record = id.is_number_integer() ? readings.one(*user, f, id.get<std::int64_t>()) : std::nullopt;
    if (!record) {
      Standin::envelope(res, nullptr, kNotFound,
                        Standin::say(req, "记录不存在", "The reading does not exist."));
      return;
    }
    auto job = readings.job_of(*record);
    // A report being written or written already is not ordered twice; a
    // failed one may be ordered again.
    if (!job || job->status == ReportJobs::kFailed) {
      const bool zh = Standin::say(req, "zh", "en") == "zh";
      const std::int64_t job_id = readings.jobs().create(builder_for(f, record->fields, zh),
                                                         ReportJobs::notice(req, *user, f.word, record->id));
      readings.set_job(record->id, job_id);
      job = readings.jobs().find(job_id);
    }
    json data = {{"recordId", record->id}, {"status", job->status}};
    if (job->status == ReportJobs::kGenerating) data["estimatedEndTime"] = job->estimated_end_time;
    Standin::envelope(res, data);
  });

  s.del(base, [&s, &readings, &f](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    const json ids = body.is_object() ? body.value("ids", json()) : json();
    if (!ids.is_array() || ids.empty()) {
      Standin::envelope(res, nullptr, kBadRequest,
                        Standin::say(req, "缺少记录编号", "The reading IDs are missing."));
      return;
    }
    std::int64_t deleted = 0;
    for (const auto& id : ids) {
      if (!id.is_number_integer()) continue;
      if (auto record = readings.one(*user, f, id.get<std::int64_t>())) {
        readings.remove(record->id);
        ++deleted;
      }
    }
    Standin::envelope(res, {{"deleted", deleted}});
  });
}

}  // namespace

void register_lingji_reading_routes(Standin& s) {
  static std::unique_ptr<Readings> readings;
  readings = std::make_unique<Readings>(s);
  for (const auto& f : kFamilies) register_family(s, *readings, f);
}

}  // namespace standin
