// Lucky-number (haoma), dream (jiemeng) and life k-line (kline) readings on
// the one record route family (record_family.hpp), each answered in its
// service's own shape, with a report per record written from the record's
// own inputs in the request's language (reading_reports.hpp).
#include <string>

#include "reading_reports.hpp"
#include "record_family.hpp"
#include "routes.hpp"

namespace standin {
namespace {

bool is_text(const json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_string();
}

// What a save must carry, by presence and kind (the shell does the real
// checking, as the service does its own).
bool haoma_fits(const json& body) {
  if (!body.is_object()) return false;
  const json numbers = body.value("phoneNumbers", json());
  if (!numbers.is_array() || numbers.empty() || numbers.size() > 3) return false;
  for (const auto& n : numbers)
    if (!n.is_string()) return false;
  return body.value("personInfo", json::object()).is_object();
}

bool dream_fits(const json& body) {
  return is_text(body, "dreamContent") && is_text(body, "dreamDate");
}

bool kline_fits(const json& body) {
  if (!body.is_object()) return false;
  const json person = body.value("personInfo", json());
  return body.value("dayunList", json()).is_array() && is_text(person, "bazi") &&
         is_text(person, "nickname") && is_text(person, "gender") && is_text(person, "birthTime");
}

// The readings as the services answer them.
json haoma_members(const Request&, const StoredRecord& record, const JobView&) {
  const json in = saved_body(record);
  const json person = in.value("personInfo", json::object());
  json out = {{"phoneNumbers", in.value("phoneNumbers", json::array())}, {"personInfo", person}};
  if (!person.empty()) {
    out["nickname"] = person.value("nickname", json());
    out["baziInfo"] = person.value("bazi", json());
    out["gender"] = person.value("gender", json());
    out["birthTime"] = person.value("birthTime", json());
    out["baziId"] = person.value("bazi_id", json());
  }
  return out;
}

json dream_members(const Request&, const StoredRecord& record, const JobView&) {
  const json in = saved_body(record);
  return {{"dreamContent", in.value("dreamContent", json())}, {"dreamDate", in.value("dreamDate", json())}};
}

json kline_members(const Request&, const StoredRecord& record, const JobView&) {
  const json in = saved_body(record);
  const json person = in.value("personInfo", json::object());
  return {{"personInfo", person},
          {"personName", person.value("nickname", json())},
          {"personBazi", person.value("bazi", json())},
          {"personGender", person.value("gender", json())},
          {"personBirthTime", person.value("birthTime", json())},
          {"personMingGong", person.value("mingGong", json())},
          {"baziId", person.value("bazi_id", json())},
          {"dayunList", in.value("dayunList", json::array())}};
}

RecordFamily reading_family(const char* word) {
  RecordFamily f;
  f.word = word;
  f.table = saved_body_table("lingji_readings", "%Y-%m-%dT%H:%M:%fZ");
  f.noun = {"记录", "reading"};
  f.report_members = [](const json& document) { return json{{"answerContent", document}}; };
  return f;
}

}  // namespace

void register_lingji_reading_routes(Standin& s) {
  RecordFamily haoma = reading_family("haoma");
  haoma.fits = haoma_fits;
  haoma.members = haoma_members;
  // The analysis and its text are two members of their own.
  haoma.report_members = [](const json& document) {
    return json{{"analysisResult", document.value("analysisResult", json())},
                {"answerContent", document.value("answerContent", json())}};
  };
  haoma.writer = [](const StoredRecord& record, bool zh) -> ReportJobs::Builder {
    return [fields = saved_body(record), zh] {
      json analysis = haoma_analysis(fields, zh);
      std::string text = haoma_report_text(analysis, zh);
      return json{{"analysisResult", std::move(analysis)}, {"answerContent", std::move(text)}};
    };
  };
  register_record_family(s, std::move(haoma));

  RecordFamily dream = reading_family("jiemeng");
  dream.fits = dream_fits;
  dream.members = dream_members;
  dream.writer = [](const StoredRecord& record, bool zh) -> ReportJobs::Builder {
    return [dream = saved_body(record).value("dreamContent", std::string()), zh] {
      return dream_reading(dream, zh);
    };
  };
  register_record_family(s, std::move(dream));

  RecordFamily kline = reading_family("kline");
  kline.fits = kline_fits;
  kline.members = kline_members;
  kline.writer = [](const StoredRecord& record, bool zh) -> ReportJobs::Builder {
    return [fields = saved_body(record), zh] { return kline_report(fields, zh); };
  };
  register_record_family(s, std::move(kline));
}

}  // namespace standin
