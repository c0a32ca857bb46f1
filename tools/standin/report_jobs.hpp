// Reports that the stand-in writes over time, as the real service does: an
// order creates a job at status 1 (generating), its progress advances with
// the clock over a configurable time, and at 100 % the job's builder is called
// once and its document is stored (status 2, completed). A control switch can
// make jobs fail (status -1) instead.
//
// Using it from a route file (one store per stand-in, shared by every report
// family, so report ids never collide between families):
//
//   ReportJobs& jobs = report_jobs(s);          // in register_<area>_routes
//   std::int64_t id = jobs.create([chart, lang] { return build_document(chart, lang); },
//                                 ReportJobs::notice(req, user, "bazi_analysis"));
//   // keep your own metadata (owner, type, title) keyed by `id` in your table
//
// A job given a notice tells its owner when its report is written: once, when
// it completes (never when it fails), the owner finds a system notification
// whose ref type and ref id lead to the report (the ref id is the job's own id
// unless the notice names another, as the families that list their reports
// by record do).
//   if (auto job = jobs.find(id)) {
//     job->status;              // -1, 1 or 2
//     job->progress;            // 0..100
//     job->document;            // set once status is 2
//     ReportJobs::progress_json(*job);  // {status, progressPercentage, ...}
//   }
//
// The builder runs on the thread of the request that notices completion,
// outside the store's lock; it must not call back into the store. A builder
// that throws fails its job.
//
// Control routes (never logged, never faulted; tests use them so they never
// sleep):
//
//   POST   /__standin/report-jobs       {"durationMs": N, "hold": bool, "failNext": N}
//          every member optional. durationMs: how long a job takes from 0 to
//          100 % (0: a job completes the first time it is looked at; applies
//          to running jobs too). hold: true freezes the progress of every job
//          where it stands, false lets it run on. failNext: the next N jobs
//          created fail when they would complete. Answers the settings.
//   DELETE /__standin/report-jobs       back to the defaults (4000 ms, running,
//          no failures pending); jobs are kept.
//   GET    /__standin/report-jobs/<id>  the job as {"id", "status", "progress",
//          "document"} (document null until completed); 404 if unknown.
//   POST   /__standin/report-jobs/<id>  {"progress": P} sets a running job's
//          progress (0..100; 100 completes it), {"fail": true} fails it,
//          {"complete": true} completes it now. Answers the job as above.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "standin.hpp"

namespace standin {

class ReportJobs {
 public:
  using Builder = std::function<json()>;

  static constexpr int kFailed = -1;
  static constexpr int kGenerating = 1;
  static constexpr int kCompleted = 2;
  static constexpr std::int64_t kDefaultDurationMs = 4000;

  // What a job looks like at the moment it is looked at.
  struct View {
    std::int64_t id = 0;
    int status = kGenerating;
    int progress = 0;  // whole percent, 0..100
    std::int64_t elapsed_seconds = 0;
    std::int64_t remaining_seconds = 0;
    std::string created_at;          // UTC, "YYYY-MM-DDTHH:MM:SSZ"
    std::string estimated_end_time;  // UTC, same form
    std::string ended_at;            // UTC, same form, once completed or failed; else empty
    std::optional<json> document;    // once completed
  };

  struct Settings {
    std::int64_t duration_ms = kDefaultDurationMs;
    bool hold = false;
    int fail_next = 0;
  };

  // Who is told when a job's report is written, and how.
  struct Notice {
    std::int64_t user = 0;
    std::string ref_type;
    std::int64_t ref_id = 0;  // 0: the job's own id
    std::string title;
    std::string content;
  };
  // The notice of a report ordered by `req`, worded in its language.
  static Notice notice(const Request& req, std::int64_t user, std::string ref_type, std::int64_t ref_id = 0);

  // Keeps its jobs in `db`, loading those of an earlier run.
  explicit ReportJobs(Database& db);

  // Starts a job and answers its id (1, 2, 3, ... per database).
  std::int64_t create(Builder builder, std::optional<Notice> notice = std::nullopt);
  // The job as it stands now (advancing it first), or nothing for an unknown id.
  std::optional<View> find(std::int64_t id);
  // Completes (or fails) every job that is due by now, as the service does
  // without being asked.
  void settle_due();

  // Control, for the routes above and for tests inside the process.
  Settings settings();
  void configure(const json& change);  // the body of POST /__standin/report-jobs
  void reset();
  std::optional<View> set_progress(std::int64_t id, int percent);
  std::optional<View> fail(std::int64_t id);
  std::optional<View> complete(std::int64_t id);

  // The progress answer's data as the service writes it: status,
  // progressPercentage, elapsedSeconds, remainingSeconds, estimatedEndTime.
  static json progress_json(const View& view);
  // The control routes' form of a job.
  static json control_json(const View& view);

 private:
  using Clock = std::chrono::steady_clock;
  struct Job {
    Builder builder;
    int status = kGenerating;
    double percent = 0;  // advances with the clock unless held
    Clock::time_point last_tick;
    std::chrono::system_clock::time_point created;
    bool doomed = false;  // fails instead of completing
    bool building = false;
    std::optional<json> document;
    std::optional<Notice> notice;  // sent once, on completion
    std::optional<std::chrono::system_clock::time_point> ended;
  };

  void advance_locked(Job& job, Clock::time_point now);
  // Completes (or fails) a job that reached 100 %, running its builder
  // outside the lock. Answers the view afterwards.
  std::optional<View> settle(std::int64_t id, std::unique_lock<std::mutex>& lock);
  View view_locked(std::int64_t id, const Job& job) const;
  // Completes or fails a running job and keeps it so.
  void end(std::int64_t id, Job& job, int status);
  void tell_owner(std::int64_t id, Job& job);

  Database& db_;
  std::mutex mutex_;
  Settings settings_;
  std::map<std::int64_t, Job> jobs_;
};

// The stand-in's one job store; the first call also registers the control
// routes, so call it while registering routes, before the server listens.
ReportJobs& report_jobs(Standin& s);

}  // namespace standin
