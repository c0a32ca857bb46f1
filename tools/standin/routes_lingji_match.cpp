// Records of the first-half Lingji tools (naming, peach blossom, marriage
// match, partnership) on the one record route family (record_family.hpp):
// kept as they were saved, listed with the status and date filters (naming
// also by its kind, the marriage match by its match kind), and an AI report
// per record that is a sample reading worked out from the record's own
// inputs (match_reports.hpp).
#include <algorithm>
#include <string>

#include "match_reports.hpp"
#include "record_family.hpp"
#include "routes.hpp"

namespace standin {
namespace {

// The members a save must carry, checked for presence and kind only.
bool person_fits(const json& p) {
  return p.is_object() && p.value("bazi", json()).is_string() && p.value("birthTime", json()).is_string() &&
         p.value("gender", json()).is_string() && p.value("nickname", json()).is_string();
}

bool naming_fits(const json& b) {
  return b.is_object() && b.value("namingType", json()).is_string() &&
         b.value("userNames", json()).is_array();
}

bool peach_blossom_fits(const json& b) {
  return b.is_object() && person_fits(b.value("personInfo", json())) &&
         b.value("dayunList", json()).is_array();
}

bool marriage_fits(const json& b) {
  return b.is_object() && person_fits(b.value("person1", json())) && person_fits(b.value("person2", json()));
}

bool partnership_fits(const json& b) {
  if (!b.is_object()) return false;
  const json persons = b.value("persons", json());
  if (!persons.is_array() || persons.size() < 2 || persons.size() > 9) return false;
  return std::all_of(persons.begin(), persons.end(), person_fits);
}

using Reading = json (*)(const json& fields, bool zh);

RecordFamily match_family(const char* word, bool (*fits)(const json&), Reading reading) {
  RecordFamily f;
  f.word = word;
  f.table = saved_body_table("lingji_match_records", "%Y-%m-%d %H:%M:%S");
  f.noun = {"记录", "record"};
  f.fits = fits;
  f.report_members = [](const json& document) { return json{{"answerContent", document.dump()}}; };
  f.writer = [reading](const StoredRecord& record, bool zh) -> ReportJobs::Builder {
    return [reading, fields = saved_body(record), zh] { return reading(fields, zh); };
  };
  f.page_key = "items";
  f.deletion = DeletionAnswer::ids;
  return f;
}

bool written(const JobView& job) {
  return job && job->status == ReportJobs::kCompleted;
}

// A marriage match is one of the user's own ("archive"); once its reading is
// written it shows the score the reading gives.
json marriage_members(const Request&, const StoredRecord& record, const JobView& job) {
  json out = saved_body(record);
  out["matchType"] = "archive";
  out["compatibilityType"] = "八字合婚";
  if (written(job)) {
    out["matchScore"] = marriage_score(saved_body(record));
    out["scoreAlgoVersion"] = 1;
  }
  return out;
}

json partnership_members(const Request&, const StoredRecord& record, const JobView& job) {
  json out = saved_body(record);
  if (written(job)) out["matchScore"] = partnership_score(out);
  return out;
}

}  // namespace

void register_lingji_match_routes(Standin& s) {
  RecordFamily naming = match_family("qiming", naming_fits, naming_reading);
  naming.member_filters = {"namingType"};
  register_record_family(s, std::move(naming));

  register_record_family(s, match_family("taohua", peach_blossom_fits, peach_blossom_reading));

  // The marriage match keeps its records under "heyuan", where the service
  // keeps other kinds of match too.
  RecordFamily marriage = match_family("heyuan", marriage_fits, marriage_reading);
  marriage.members = marriage_members;
  marriage.member_filters = {"matchType"};
  register_record_family(s, std::move(marriage));

  RecordFamily partnership = match_family("hehuo", partnership_fits, partnership_reading);
  partnership.members = partnership_members;
  register_record_family(s, std::move(partnership));
}

}  // namespace standin
