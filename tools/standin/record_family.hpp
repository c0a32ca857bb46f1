// One route family for the record tools with their AI reports. Every family
// of records (the four divination tools, the seven Lingji tools, palm and
// face) keeps its records per user in a SQLite table of its area, and answers
// the same routes under "/v1/<word>":
//
//   POST   /v1/<word>                   save (a JSON body; a family may save
//                                       through a route of its own instead)
//   GET    /v1/<word>                   list, newest first, with the cursor
//                                       `lastId`, `limit`, the status and date
//                                       filters and the family's own filters
//   GET    /v1/<word>/report/<id>       open one record with its report
//   POST   /v1/<word>/generate-report   order the report of {"id": <id>}; the
//                                       shared report-job store writes it over
//                                       time and tells the owner when it is done
//   DELETE /v1/<word>                   delete {"ids": [...]}
//
// A family says only what is its own: its word, its table, what a save must
// carry, how its records and reports read, the shape of its page and of its
// deletion answer. The fault switches, the session check and the envelope are
// the server's, the same on every route.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "report_jobs.hpp"
#include "standin.hpp"

namespace standin {

// A column of a family's own, between the family word and the record times.
struct RecordColumn {
  const char* name;
  const char* type;            // as declared in the table
  const char* read = nullptr;  // what a record is read with (none: the column itself)
};

// The table a family keeps its records in. The families of an area share
// one, each record carrying its family's word. Names are the program's own
// constants, never request data.
struct RecordTable {
  const char* name;
  const char* word_column;  // the column that holds the family's word
  const char* clock;        // strftime form of the record times, as the family's service writes them
  std::vector<RecordColumn> columns;
};

// The table of families that keep what was saved as it came, one JSON text.
RecordTable saved_body_table(const char* name, const char* clock);

struct StoredRecord {
  std::int64_t id = 0;
  std::vector<Value> own;  // the table's own columns, in their order
  std::string created_at, updated_at;
  std::optional<std::int64_t> job;
};

// What was saved, for a family of a `saved_body_table`.
json saved_body(const StoredRecord& record);

// The report of a record as it stands, if one was ordered.
using JobView = std::optional<ReportJobs::View>;

// The word a family's refusals name its records by ("The record does not
// exist.", "档案不存在").
struct RecordNoun {
  const char* zh;
  const char* en;
};

enum class DeletionAnswer {
  outcomes,  // {archived, deleted, notFound, skipped}: a record whose report is being written stays
  ids,       // {deleted: [ids]}
  count,     // {deleted: n}
};

// How the list's `startDate` and `endDate` read: a day ("2024-05-01", the
// records of that day included) or an instant ("2024-05-01T10:30:00.000Z").
enum class DateBounds { day, instant };

struct RecordFamily {
  std::string word;  // the path word under /v1/, also the notices' ref type
  RecordTable table;
  RecordNoun noun;

  // A JSON save must fit (presence and kind only; the shell does the real
  // checking) and is kept as it came. None: the family saves its own way.
  std::function<bool(const json&)> fits;

  // The record's members as the service answers them, before the id, times,
  // status and report. None: what was saved, as it came.
  std::function<json(const Request&, const StoredRecord&, const JobView&)> members;
  // The members a written report adds to the record it is opened with.
  std::function<json(const json& document)> report_members;
  // The report, written when its job completes, in the language `zh` says.
  std::function<ReportJobs::Builder(const StoredRecord&, bool zh)> writer;
  bool wrapped = true;      // a record opened is answered as {"record": ...}
  bool bare_route = false;  // GET /v1/<word>/<id> also opens it, without its report

  const char* page_key = "list";  // the member the page's records are in
  std::int64_t default_limit = 30;
  DateBounds dates = DateBounds::day;
  // Query parameters that keep only the records whose member of the same
  // name has that value.
  std::vector<const char*> member_filters;

  DeletionAnswer deletion = DeletionAnswer::count;
};

// A family's routes once registered, for the routes a family adds of its own
// (an upload, a progress route).
class RecordRoutes {
 public:
  RecordRoutes(Standin& s, RecordFamily family);

  const RecordFamily& family() const { return family_; }
  std::vector<StoredRecord> of_user(std::int64_t user);
  std::optional<StoredRecord> one(std::int64_t user, std::int64_t id);
  // Saves a record of `user` with the table's own columns in order; answers its id.
  std::int64_t add(std::int64_t user, const std::vector<Value>& own);
  JobView job_of(const StoredRecord& record);
  // The record as the service answers it; the report only where asked.
  json answer(const Request& req, const StoredRecord& record, bool with_report);

  // The shared refusals, worded with the family's noun.
  void incomplete(const Request& req, Response& res) const;
  void not_found(const Request& req, Response& res) const;

  // The routes' handlers, as register_record_family binds them.
  void save(const Request& req, Response& res);
  void list(const Request& req, Response& res);
  void open(const Request& req, Response& res, bool with_report);
  void order(const Request& req, Response& res);
  void remove(const Request& req, Response& res);

 private:
  std::string now_text();
  void set_job(std::int64_t id, std::int64_t job);
  void erase(std::int64_t id);
  std::string select_sql() const;

  Standin& s_;
  ReportJobs& jobs_;
  RecordFamily family_;
};

// A whole number as a query or a form field writes it: a sign at most, then
// digits, within 64 bits.
std::optional<std::int64_t> whole_number(const std::string& text);

// Registers the family's routes; the answer lives as long as the server.
RecordRoutes& register_record_family(Standin& s, RecordFamily family);

}  // namespace standin
