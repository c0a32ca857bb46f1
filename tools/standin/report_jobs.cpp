#include "report_jobs.hpp"

#include "notifications.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <utility>
#include <variant>

namespace standin {
namespace {

// An instant with its zone, as the service writes its times: a bare
// date-time would be read in the reader's own zone.
std::string utc_text(std::chrono::system_clock::time_point at) {
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

std::int64_t int_of(const Value& v) {
  return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}

std::int64_t epoch_ms(std::chrono::system_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

// The tables whose rows carry a job id, so that a database kept from before
// the jobs were stored goes on numbering after the ids it already holds.
// Constant names, never request data.
constexpr std::pair<const char*, const char*> kJobIdColumns[] = {
    {"bazi_reports", "id"}, {"ziwei_reports", "id"}, {"divination_records", "job_id"}};

}  // namespace

ReportJobs::ReportJobs(Database& db) : db_(db) {
  create_notification_table(db_);
  db_.exec(
      "CREATE TABLE IF NOT EXISTS report_jobs (id INTEGER PRIMARY KEY AUTOINCREMENT, status INTEGER NOT "
      "NULL, document TEXT, created_ms INTEGER NOT NULL, ended_ms INTEGER)");
  // A database kept from before jobs kept the time they ended.
  if (db_.query("SELECT 1 FROM pragma_table_info('report_jobs') WHERE name = 'ended_ms'").empty())
    db_.exec("ALTER TABLE report_jobs ADD COLUMN ended_ms INTEGER");
  std::int64_t highest = 0;
  for (const auto& [table, column] : kJobIdColumns) {
    if (db_.query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(table)})
            .empty())
      continue;
    const auto rows = db_.query(std::string("SELECT COALESCE(MAX(") + column + "), 0) FROM " + table);
    highest = std::max(highest, int_of(rows.at(0).at(0)));
  }
  if (highest > 0) {
    db_.exec("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = 'report_jobs'", {highest});
    db_.exec(
        "INSERT INTO sqlite_sequence (name, seq) SELECT 'report_jobs', ? WHERE NOT EXISTS (SELECT 1 FROM "
        "sqlite_sequence WHERE name = 'report_jobs')",
        {highest});
  }
  // A job that was running when the last run stopped cannot finish: its
  // builder went with that run.
  db_.exec("UPDATE report_jobs SET status = ?, ended_ms = ? WHERE status = ?",
           {std::int64_t{kFailed}, epoch_ms(std::chrono::system_clock::now()), std::int64_t{kGenerating}});
  const auto now = Clock::now();
  for (const auto& row : db_.query("SELECT id, status, document, created_ms, ended_ms FROM report_jobs")) {
    Job job;
    job.status = static_cast<int>(int_of(row[1]));
    job.percent = 100;
    job.last_tick = now;
    job.created = std::chrono::system_clock::time_point(std::chrono::milliseconds(int_of(row[3])));
    // A job that ended before its end was kept counts as ended when it began.
    job.ended = std::holds_alternative<std::int64_t>(row[4])
                    ? std::chrono::system_clock::time_point(std::chrono::milliseconds(int_of(row[4])))
                    : job.created;
    if (job.status == kCompleted && std::holds_alternative<std::string>(row[2])) {
      json document = json::parse(std::get<std::string>(row[2]), nullptr, false);
      if (document.is_discarded()) {
        job.status = kFailed;
      } else {
        job.document = std::move(document);
      }
    }
    jobs_.emplace(int_of(row[0]), std::move(job));
  }
}

void ReportJobs::end(std::int64_t id, Job& job, int status) {
  job.status = status;
  job.ended = std::chrono::system_clock::now();
  db_.exec("UPDATE report_jobs SET status = ?, document = ?, ended_ms = ? WHERE id = ?",
           {std::int64_t{job.status}, job.document ? Value(job.document->dump()) : Value(nullptr),
            epoch_ms(*job.ended), id});
}

ReportJobs::Notice ReportJobs::notice(const Request& req, std::int64_t user, std::string ref_type,
                                      std::int64_t ref_id) {
  Notice n;
  n.user = user;
  n.ref_type = std::move(ref_type);
  n.ref_id = ref_id;
  n.title = Standin::say(req, "报告已生成", "Your report is ready");
  n.content = Standin::say(req, "您订购的报告已经写好，点击查看。",
                           "The report you ordered has been written. Open it to read it.");
  return n;
}

void ReportJobs::tell_owner(std::int64_t id, Job& job) {
  if (!job.notice) return;
  const Notice notice = std::move(*job.notice);
  job.notice.reset();
  NewNotification note;
  note.user = notice.user;
  note.category = "system";
  note.title = notice.title;
  note.content = notice.content;
  note.ref_type = notice.ref_type;
  note.ref_id = notice.ref_id != 0 ? notice.ref_id : id;
  note.created_ms = epoch_ms(std::chrono::system_clock::now());
  add_notification(db_, note);
}

std::int64_t ReportJobs::create(Builder builder, std::optional<Notice> notice) {
  std::lock_guard lock(mutex_);
  Job job;
  job.builder = std::move(builder);
  job.notice = std::move(notice);
  job.last_tick = Clock::now();
  job.created = std::chrono::system_clock::now();
  const std::int64_t id =
      int_of(db_.query("INSERT INTO report_jobs (status, created_ms) VALUES (?, ?) RETURNING id",
                       {std::int64_t{kGenerating}, epoch_ms(job.created)})
                 .at(0)
                 .at(0));
  if (settings_.fail_next > 0) {
    job.doomed = true;
    --settings_.fail_next;
  }
  jobs_.emplace(id, std::move(job));
  return id;
}

void ReportJobs::advance_locked(Job& job, Clock::time_point now) {
  if (job.status != kGenerating) return;
  if (!settings_.hold) {
    if (settings_.duration_ms <= 0) {
      job.percent = 100;
    } else {
      const double ms = std::chrono::duration<double, std::milli>(now - job.last_tick).count();
      job.percent = std::min(100.0, job.percent + ms * 100.0 / static_cast<double>(settings_.duration_ms));
    }
  }
  job.last_tick = now;
}

ReportJobs::View ReportJobs::view_locked(std::int64_t id, const Job& job) const {
  View v;
  v.id = id;
  v.status = job.status;
  // A job shows 100 % only once its document is there.
  const double shown = job.status == kCompleted ? 100.0 : std::min(job.percent, 99.0);
  v.progress = static_cast<int>(std::floor(shown));
  const auto wall_now = std::chrono::system_clock::now();
  v.elapsed_seconds = std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::seconds>(wall_now - job.created).count());
  if (job.status == kGenerating) {
    const double left_ms = (100.0 - job.percent) / 100.0 * static_cast<double>(settings_.duration_ms);
    v.remaining_seconds = static_cast<std::int64_t>(std::ceil(std::max(0.0, left_ms) / 1000.0));
  }
  v.created_at = utc_text(job.created);
  v.estimated_end_time = utc_text(wall_now + std::chrono::seconds(v.remaining_seconds));
  if (job.ended) v.ended_at = utc_text(*job.ended);
  v.document = job.document;
  return v;
}

std::optional<ReportJobs::View> ReportJobs::settle(std::int64_t id, std::unique_lock<std::mutex>& lock) {
  auto it = jobs_.find(id);
  if (it == jobs_.end()) return std::nullopt;
  Job& job = it->second;
  if (job.status == kGenerating && job.percent >= 100.0 && !job.building) {
    if (job.doomed) {
      end(id, job, kFailed);
    } else {
      job.building = true;
      Builder builder = job.builder;
      lock.unlock();
      std::optional<json> document;
      try {
        document = builder ? builder() : json::object();
      } catch (const std::exception&) {
        document.reset();
      }
      lock.lock();
      it = jobs_.find(id);
      if (it == jobs_.end()) return std::nullopt;
      it->second.building = false;
      if (it->second.status == kGenerating) {
        const int status = document ? kCompleted : kFailed;
        it->second.document = std::move(document);
        end(id, it->second, status);
        if (status == kCompleted) tell_owner(id, it->second);
      }
    }
  }
  return view_locked(id, it->second);
}

std::optional<ReportJobs::View> ReportJobs::find(std::int64_t id) {
  std::unique_lock lock(mutex_);
  auto it = jobs_.find(id);
  if (it == jobs_.end()) return std::nullopt;
  advance_locked(it->second, Clock::now());
  return settle(id, lock);
}

void ReportJobs::settle_due() {
  std::unique_lock lock(mutex_);
  const auto now = Clock::now();
  std::vector<std::int64_t> due;
  for (auto& [id, job] : jobs_) {
    advance_locked(job, now);
    if (job.status == kGenerating && job.percent >= 100.0) due.push_back(id);
  }
  for (const std::int64_t id : due) settle(id, lock);
}

ReportJobs::Settings ReportJobs::settings() {
  std::lock_guard lock(mutex_);
  return settings_;
}

void ReportJobs::configure(const json& change) {
  if (!change.is_object()) throw std::invalid_argument("expected an object");
  const json duration = change.value("durationMs", json());
  const json hold = change.value("hold", json());
  const json fail_next = change.value("failNext", json());
  if (!duration.is_null() && (!duration.is_number_integer() || duration.get<std::int64_t>() < 0))
    throw std::invalid_argument("durationMs must be an integer of at least 0");
  if (!hold.is_null() && !hold.is_boolean()) throw std::invalid_argument("hold must be true or false");
  if (!fail_next.is_null() && (!fail_next.is_number_integer() || fail_next.get<std::int64_t>() < 0))
    throw std::invalid_argument("failNext must be an integer of at least 0");
  std::lock_guard lock(mutex_);
  // Progress so far is banked under the old settings before they change.
  const auto now = Clock::now();
  for (auto& [id, job] : jobs_) advance_locked(job, now);
  if (!duration.is_null()) settings_.duration_ms = duration.get<std::int64_t>();
  if (!hold.is_null()) settings_.hold = hold.get<bool>();
  if (!fail_next.is_null()) settings_.fail_next = fail_next.get<int>();
}

void ReportJobs::reset() {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  for (auto& [id, job] : jobs_) advance_locked(job, now);
  settings_ = Settings{};
}

std::optional<ReportJobs::View> ReportJobs::set_progress(std::int64_t id, int percent) {
  std::unique_lock lock(mutex_);
  auto it = jobs_.find(id);
  if (it == jobs_.end()) return std::nullopt;
  advance_locked(it->second, Clock::now());
  if (it->second.status == kGenerating) it->second.percent = std::clamp(percent, 0, 100);
  return settle(id, lock);
}

std::optional<ReportJobs::View> ReportJobs::fail(std::int64_t id) {
  std::lock_guard lock(mutex_);
  auto it = jobs_.find(id);
  if (it == jobs_.end()) return std::nullopt;
  if (it->second.status == kGenerating) end(id, it->second, kFailed);
  return view_locked(id, it->second);
}

std::optional<ReportJobs::View> ReportJobs::complete(std::int64_t id) {
  return set_progress(id, 100);
}

json ReportJobs::progress_json(const View& v) {
  return {{"status", v.status},
          {"progressPercentage", v.progress},
          {"elapsedSeconds", v.elapsed_seconds},
          {"remainingSeconds", v.remaining_seconds},
          {"estimatedEndTime", v.estimated_end_time}};
}

json ReportJobs::control_json(const View& v) {
  return {{"id", v.id},
          {"status", v.status},
          {"progress", v.progress},
          {"document", v.document ? *v.document : json(nullptr)}};
}

namespace {

json settings_json(const ReportJobs::Settings& s) {
  return {{"durationMs", s.duration_ms}, {"hold", s.hold}, {"failNext", s.fail_next}};
}

void register_job_control_routes(Standin& s, ReportJobs& jobs) {
  auto bad = [](Response& res, const std::string& why) { Standin::envelope(res, nullptr, 400, why, 400); };
  auto answer_job = [](Response& res, const std::optional<ReportJobs::View>& view) {
    if (!view) {
      Standin::envelope(res, nullptr, 404, "no such report job", 404);
      return;
    }
    Standin::envelope(res, ReportJobs::control_json(*view));
  };
  s.post("/__standin/report-jobs", [&jobs, bad](const Request& req, Response& res) {
    json body = json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
    try {
      jobs.configure(body);
    } catch (const std::exception& e) {
      bad(res, std::string("bad report-jobs setting: ") + e.what());
      return;
    }
    Standin::envelope(res, settings_json(jobs.settings()));
  });
  s.del("/__standin/report-jobs", [&jobs](const Request&, Response& res) {
    jobs.reset();
    Standin::envelope(res, settings_json(jobs.settings()));
  });
  s.get(R"(/__standin/report-jobs/(\d{1,18}))", [&jobs, answer_job](const Request& req, Response& res) {
    answer_job(res, jobs.find(std::stoll(req.matches[1])));
  });
  s.post(R"(/__standin/report-jobs/(\d{1,18}))", [&jobs, bad, answer_job](const Request& req, Response& res) {
    const std::int64_t id = std::stoll(req.matches[1]);
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object())
      return bad(res, "expected {\"progress\": P} or {\"fail\": true} or {\"complete\": true}");
    if (body.value("fail", false)) return answer_job(res, jobs.fail(id));
    if (body.value("complete", false)) return answer_job(res, jobs.complete(id));
    const json progress = body.value("progress", json());
    if (!progress.is_number_integer()) return bad(res, "progress must be an integer from 0 to 100");
    answer_job(res, jobs.set_progress(id, static_cast<int>(std::clamp<std::int64_t>(
                                              progress.get<std::int64_t>(), 0, 100))));
  });
}

}  // namespace

ReportJobs& report_jobs(Standin& s) {
  static std::mutex mutex;
  static std::map<Standin*, std::unique_ptr<ReportJobs>> stores;
  std::lock_guard lock(mutex);
  auto& store = stores[&s];
  if (!store) {
    store = std::make_unique<ReportJobs>(s.db());
    register_job_control_routes(s, *store);
  }
  return *store;
}

}  // namespace standin
