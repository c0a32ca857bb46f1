#include "record_family.hpp"

#include <algorithm>
#include <charconv>
#include <memory>
#include <set>
#include <utility>

namespace standin {
namespace {

constexpr std::int64_t kBadRequest = 400;
constexpr std::int64_t kNotFound = 404;
constexpr std::int64_t kMaxLimit = 50;
constexpr std::size_t kMaxDeleteIds = 100;
// The statuses a list may be asked for: failed (-1), none yet (0), being
// written (1), written (2), and -2 and 3, which some tools' filters name.
constexpr std::int64_t kLowestStatus = -2;
constexpr std::int64_t kHighestStatus = 3;

std::string text_of(const Value& v) {
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
}

std::optional<std::int64_t> int_of(const Value& v) {
  if (std::holds_alternative<std::int64_t>(v)) return std::get<std::int64_t>(v);
  return std::nullopt;
}

// Digits where `shape` has '9', the same character elsewhere.
bool has_shape(const std::string& text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == '9' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

// The list's query, read; nothing when a part of it is malformed.
struct ListQuery {
  std::int64_t limit = 0;
  std::optional<std::int64_t> last_id;
  std::set<std::int64_t> statuses;  // empty: any
  std::string start, end;           // empty: open
  std::vector<std::pair<std::string, std::string>> members;
};

std::optional<ListQuery> read_list_query(const Request& req, const RecordFamily& family) {
  ListQuery q;
  q.limit = family.default_limit;
  if (req.has_param("limit")) {
    const auto limit = whole_number(req.get_param_value("limit"));
    if (!limit) return std::nullopt;
    q.limit = std::clamp<std::int64_t>(*limit, 1, kMaxLimit);
  }
  if (req.has_param("lastId")) {
    q.last_id = whole_number(req.get_param_value("lastId"));
    if (!q.last_id || *q.last_id < 1) return std::nullopt;
  }
  if (req.has_param("status")) {
    // One code, or codes joined by commas.
    const std::string text = req.get_param_value("status");
    std::size_t from = 0;
    while (true) {
      const std::size_t comma = text.find(',', from);
      const auto code = whole_number(text.substr(from, comma == std::string::npos ? comma : comma - from));
      if (!code || *code < kLowestStatus || *code > kHighestStatus) return std::nullopt;
      q.statuses.insert(*code);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  const std::string_view shape = family.dates == DateBounds::day ? "9999-99-99" : "9999-99-99T99:99:99.999Z";
  for (auto [key, slot] : {std::pair{"startDate", &q.start}, std::pair{"endDate", &q.end}}) {
    if (!req.has_param(key)) continue;
    *slot = req.get_param_value(key);
    if (!has_shape(*slot, shape)) return std::nullopt;
  }
  for (const char* name : family.member_filters) {
    if (req.has_param(name) && !req.get_param_value(name).empty())
      q.members.emplace_back(name, req.get_param_value(name));
  }
  return q;
}

// Whether the record passes the query's status and date bounds; `status` is its job's.
bool listed(const ListQuery& q, const RecordFamily& family, const StoredRecord& record, std::int64_t status) {
  if (!q.statuses.empty() && !q.statuses.count(status)) return false;
  // The stored times have the bounds' own form, so text order is time order.
  const std::string at =
      family.dates == DateBounds::day ? record.created_at.substr(0, 10) : record.created_at;
  return (q.start.empty() || at >= q.start) && (q.end.empty() || at <= q.end);
}

// Whether the record's answer has the members the query names.
bool has_members(const ListQuery& q, const json& item) {
  for (const auto& [name, value] : q.members) {
    const auto member = item.find(name);
    if (member == item.end() || !member->is_string() || *member != value) return false;
  }
  return true;
}

// A page of `items` after the cursor, of `total` matching records in all.
json page_of(json items, bool has_more, std::size_t total, const ListQuery& q, const char* key) {
  json page = {{"hasMore", has_more},
               {"lastId", items.empty() ? json(nullptr) : items.back()["id"]},
               {"limit", q.limit},
               {"total", total}};
  return {{key, std::move(items)}, {"pagination", std::move(page)}};
}

std::string say(const Request& req, const std::string& zh, const std::string& en) {
  return Standin::say(req, zh.c_str(), en.c_str());
}

}  // namespace

std::optional<std::int64_t> whole_number(const std::string& text) {
  // from_chars reads a minus sign but no plus sign.
  const std::size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  if (first == last || *first == '+' || (*first == '-' && start == 1)) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

RecordTable saved_body_table(const char* name, const char* clock) {
  return {name, "tool", clock, {{"fields", "TEXT NOT NULL"}}};
}

json saved_body(const StoredRecord& record) {
  json fields = json::parse(text_of(record.own.at(0)), nullptr, false);
  return fields.is_object() ? fields : json::object();
}

RecordRoutes::RecordRoutes(Standin& s, RecordFamily family)
    : s_(s), jobs_(report_jobs(s)), family_(std::move(family)) {
  const RecordTable& t = family_.table;
  std::string columns;
  for (const auto& c : t.columns) columns += std::string(c.name) + " " + c.type + ", ";
  s_.db().exec(std::string("CREATE TABLE IF NOT EXISTS ") + t.name +
               " (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL, " + t.word_column +
               " TEXT NOT NULL, " + columns +
               "created_at TEXT NOT NULL, updated_at TEXT NOT NULL, job_id INTEGER)");
}

std::string RecordRoutes::select_sql() const {
  const RecordTable& t = family_.table;
  std::string sql = "SELECT id";
  for (const auto& c : t.columns) sql += std::string(", ") + (c.read ? c.read : c.name);
  return sql + ", created_at, updated_at, job_id FROM " + t.name + " WHERE user_id = ? AND " + t.word_column +
         " = ?";
}

namespace {

StoredRecord stored(const Row& row) {
  StoredRecord out;
  out.id = int_of(row.at(0)).value_or(0);
  out.own.assign(row.begin() + 1, row.end() - 3);
  out.created_at = text_of(row[row.size() - 3]);
  out.updated_at = text_of(row[row.size() - 2]);
  out.job = int_of(row[row.size() - 1]);
  return out;
}

}  // namespace

std::vector<StoredRecord> RecordRoutes::of_user(std::int64_t user) {
  std::vector<StoredRecord> out;
  for (const auto& row : s_.db().query(select_sql() + " ORDER BY id DESC", {user, family_.word}))
    out.push_back(stored(row));
  return out;
}

std::optional<StoredRecord> RecordRoutes::one(std::int64_t user, std::int64_t id) {
  auto rows = s_.db().query(select_sql() + " AND id = ?", {user, family_.word, id});
  if (rows.empty()) return std::nullopt;
  return stored(rows[0]);
}

std::string RecordRoutes::now_text() {
  return text_of(s_.db().query("SELECT strftime(?, 'now')", {std::string(family_.table.clock)}).at(0).at(0));
}

std::int64_t RecordRoutes::add(std::int64_t user, const std::vector<Value>& own) {
  const RecordTable& t = family_.table;
  std::string names, marks;
  for (const auto& c : t.columns) {
    names += std::string(", ") + c.name;
    marks += ", ?";
  }
  const std::string now = now_text();
  std::vector<Value> values = {user, family_.word};
  values.insert(values.end(), own.begin(), own.end());
  values.insert(values.end(), {now, now});
  const auto rows =
      s_.db().query(std::string("INSERT INTO ") + t.name + " (user_id, " + t.word_column + names +
                        ", created_at, updated_at) VALUES (?, ?" + marks + ", ?, ?) RETURNING id",
                    values);
  return std::get<std::int64_t>(rows.at(0).at(0));
}

void RecordRoutes::set_job(std::int64_t id, std::int64_t job) {
  s_.db().exec(std::string("UPDATE ") + family_.table.name + " SET job_id = ?, updated_at = ? WHERE id = ?",
               {job, now_text(), id});
}

void RecordRoutes::erase(std::int64_t id) {
  s_.db().exec(std::string("DELETE FROM ") + family_.table.name + " WHERE id = ?", {id});
}

JobView RecordRoutes::job_of(const StoredRecord& record) {
  return record.job ? jobs_.find(*record.job) : std::nullopt;
}

json RecordRoutes::answer(const Request& req, const StoredRecord& record, bool with_report) {
  const JobView job = job_of(record);
  json out = family_.members ? family_.members(req, record, job) : saved_body(record);
  out["id"] = record.id;
  out["createdAt"] = record.created_at;
  out["updatedAt"] = record.updated_at;
  out["status"] = job ? job->status : 0;
  if (job && job->status == ReportJobs::kGenerating) out["estimatedEndTime"] = job->estimated_end_time;
  if (with_report && job && job->status == ReportJobs::kCompleted && job->document)
    out.update(family_.report_members(*job->document));
  return out;
}

void RecordRoutes::incomplete(const Request& req, Response& res) const {
  const RecordNoun& n = family_.noun;
  Standin::envelope(
      res, nullptr, kBadRequest,
      say(req, std::string(n.zh) + "内容不完整", std::string("The ") + n.en + " is incomplete."));
}

void RecordRoutes::not_found(const Request& req, Response& res) const {
  const RecordNoun& n = family_.noun;
  Standin::envelope(res, nullptr, kNotFound,
                    say(req, std::string(n.zh) + "不存在", std::string("The ") + n.en + " does not exist."));
}

void RecordRoutes::save(const Request& req, Response& res) {
  auto user = s_.require_user(req, res);
  if (!user) return;
  const json body = json::parse(req.body, nullptr, false);
  if (!family_.fits(body)) return incomplete(req, res);
  const std::int64_t id = add(*user, {body.dump()});
  Standin::envelope(res, answer(req, *one(*user, id), false));
}

void RecordRoutes::list(const Request& req, Response& res) {
  auto user = s_.require_user(req, res);
  if (!user) return;
  const auto query = read_list_query(req, family_);
  if (!query) {
    Standin::envelope(res, nullptr, kBadRequest,
                      Standin::say(req, "查询参数无效", "The query parameters are not valid."));
    return;
  }
  // Every record is looked at (its report may complete, and it counts toward
  // the total), but only the page's are written out in full: a list of
  // thousands costs a page of answers, as an indexed query would.
  std::size_t total = 0;
  json items = json::array();
  bool has_more = false;
  for (const auto& record : of_user(*user)) {
    const JobView job = job_of(record);
    if (!listed(*query, family_, record, job ? job->status : 0)) continue;
    json item;
    if (!query->members.empty()) {
      item = answer(req, record, false);
      if (!has_members(*query, item)) continue;
    }
    ++total;
    // Newest first: the page is the records after the cursor's.
    if (query->last_id && record.id >= *query->last_id) continue;
    if (static_cast<std::int64_t>(items.size()) == query->limit) {
      has_more = true;
      continue;
    }
    items.push_back(item.is_null() ? answer(req, record, false) : std::move(item));
  }
  Standin::envelope(res, page_of(std::move(items), has_more, total, *query, family_.page_key));
}

void RecordRoutes::open(const Request& req, Response& res, bool with_report) {
  auto user = s_.require_user(req, res);
  if (!user) return;
  const auto record = one(*user, std::stoll(req.matches[1]));
  if (!record) return not_found(req, res);
  json data = answer(req, *record, with_report);
  Standin::envelope(res, family_.wrapped ? json{{"record", std::move(data)}} : data);
}

void RecordRoutes::order(const Request& req, Response& res) {
  auto user = s_.require_user(req, res);
  if (!user) return;
  const json body = json::parse(req.body, nullptr, false);
  const json id = body.is_object() ? body.value("id", json()) : json();
  const auto record = id.is_number_integer() ? one(*user, id.get<std::int64_t>()) : std::nullopt;
  if (!record) return not_found(req, res);
  JobView job = job_of(*record);
  // A report being written or written already is not ordered twice; a
  // failed one may be ordered again.
  if (!job || job->status == ReportJobs::kFailed) {
    const bool zh = Standin::say(req, "zh", "en") == "zh";
    const std::int64_t job_id =
        jobs_.create(family_.writer(*record, zh), ReportJobs::notice(req, *user, family_.word, record->id));
    set_job(record->id, job_id);
    job = jobs_.find(job_id);
  }
  json data = {{"recordId", record->id}, {"status", job->status}};
  if (job->status == ReportJobs::kGenerating) data["estimatedEndTime"] = job->estimated_end_time;
  Standin::envelope(res, data);
}

void RecordRoutes::remove(const Request& req, Response& res) {
  auto user = s_.require_user(req, res);
  if (!user) return;
  const json body = json::parse(req.body, nullptr, false);
  const json ids = body.is_object() ? body.value("ids", json()) : json();
  if (!ids.is_array() || ids.empty() || ids.size() > kMaxDeleteIds) {
    const RecordNoun& n = family_.noun;
    Standin::envelope(
        res, nullptr, kBadRequest,
        say(req, std::string("缺少") + n.zh + "编号", std::string("The ") + n.en + " IDs are missing."));
    return;
  }
  const bool outcomes = family_.deletion == DeletionAnswer::outcomes;
  json deleted = json::array(), not_found = json::array(), skipped = json::array();
  for (const auto& id : ids) {
    if (!id.is_number_integer()) continue;
    const auto record = one(*user, id.get<std::int64_t>());
    if (!record) {
      not_found.push_back(id);
      continue;
    }
    // Where the answer can say so, a record whose report is being written
    // stays until the report ends.
    if (const JobView job = job_of(*record); outcomes && job && job->status == ReportJobs::kGenerating) {
      skipped.push_back(id);
      continue;
    }
    erase(record->id);
    deleted.push_back(id);
  }
  switch (family_.deletion) {
    case DeletionAnswer::outcomes:
      return Standin::envelope(
          res,
          {{"archived", json::array()}, {"deleted", deleted}, {"notFound", not_found}, {"skipped", skipped}});
    case DeletionAnswer::ids:
      return Standin::envelope(res, {{"deleted", deleted}});
    case DeletionAnswer::count:
      return Standin::envelope(res, {{"deleted", deleted.size()}});
  }
}

RecordRoutes& register_record_family(Standin& s, RecordFamily family) {
  // The handlers share the routes object, which lives as long as they do.
  auto routes = std::make_shared<RecordRoutes>(s, std::move(family));
  const RecordFamily& f = routes->family();
  const std::string base = "/v1/" + f.word;
  using Method = void (RecordRoutes::*)(const Request&, Response&);
  const auto bound = [&routes](Method method) {
    return [routes, method](const Request& req, Response& res) { ((*routes).*method)(req, res); };
  };
  const auto opening = [&routes](bool with_report) {
    return [routes, with_report](const Request& req, Response& res) { routes->open(req, res, with_report); };
  };
  if (f.fits) s.post(base, bound(&RecordRoutes::save));
  s.get(base, bound(&RecordRoutes::list));
  s.get(base + R"(/report/(\d{1,18}))", opening(true));
  if (f.bare_route) s.get(base + R"(/(\d{1,18}))", opening(false));
  s.post(base + "/generate-report", bound(&RecordRoutes::order));
  s.del(base, bound(&RecordRoutes::remove));
  return *routes;
}

}  // namespace standin
