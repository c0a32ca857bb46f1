// What the Lingji record tools (naming, peach blossom, marriage match,
// partnership, and the lucky-number, dream and life k-line readings) share:
// one descriptor per tool (its path word, the word its codes are made of,
// its labels) configuring the record-family road of src/api, and the list,
// report, generation, deletion and save requests every tool sends the same
// way. A tool brings its own record reader and, for a save, its checked body
// and the record rebuilt from it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/auth_state.hpp"
#include "api/json_readers.hpp"
#include "api/record_family.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "core/async.hpp"
#include "core/command_records.hpp"
#include "core/result.hpp"
#include "lingji/record_page.hpp"

namespace kestrane::platform {
struct Services;
}

namespace kestrane::lingji {

using nlohmann::json;

// One tool's configuration of the record-family road (src/api): its path
// word under "/v1/", and every code and context label of its commands, made
// from its code word and its labels. The lucky-number, dream and life k-line
// readings are tools of the same kind.
struct LingjiTool {
  std::string path;
  std::string invalid_record_id, invalid_record_ids;
  std::string invalid_cursor, invalid_status, invalid_filter_date, invalid_filter_range;
  std::string list_network, list_failed, list_invalid, list_label;
  std::string save_network, save_failed, save_invalid, save_label;
  std::string report_network, report_failed, report_invalid, report_label;
  std::string generate_network, generate_failed, generate_label;
  std::string delete_network, delete_failed, delete_label;

  // The actions on the road: reads (list, report) with 4 MiB, writes (save,
  // report order, deletion) with 1 MiB, all within 20 s.
  api::RecordAction list_action() const;
  api::RecordAction save_action() const;
  api::RecordAction report_action() const;
  api::RecordAction generate_action() const;
  api::RecordAction delete_action() const;
  // The codes of its list query's checks.
  ListQueryCodes query_codes() const;
};

// The context labels of a tool's five actions.
struct ToolLabels {
  std::string save, report, generate, list, remove;
};
// A tool whose codes are made from `word` ("INVALID_<word>_CURSOR",
// "<word>_SAVE_FAILED", ...).
LingjiTool make_tool(std::string path, const std::string& word, ToolLabels labels);

const LingjiTool& qiming_tool();
const LingjiTool& taohua_tool();
const LingjiTool& hehun_tool();
const LingjiTool& hehuo_tool();

// ---- list queries ----

// The checked query: what is sent, in the order it is sent.
struct ListQuery {
  std::uint32_t limit = kDefaultPageSize;
  std::vector<std::pair<std::string, std::string>> params;  // after `limit`
};

// Cursor, then status (done by the caller), then dates and range.
Result<Unit> check_cursor(const LingjiTool& tool, const std::optional<std::int64_t>& last_id);
Result<std::optional<std::string>> check_status_code(const LingjiTool& tool,
                                                     const std::optional<std::int8_t>& status);
Result<std::optional<std::string>> check_status_list(const LingjiTool& tool,
                                                     const std::optional<std::string>& status);
Result<std::pair<std::optional<std::string>, std::optional<std::string>>> check_dates(
    const LingjiTool& tool, const std::optional<std::string>& start, const std::optional<std::string>& end);

using QueryParams = std::vector<std::pair<std::string, std::string>>;
// The checks of a list query in their order (the cursor, then the tool's own
// filters given by `filters`, then the dates and their range) and the query
// sent: `limit`, `leading`, `lastId`, the filters, the dates.
template <class Query, class Filters>
Result<ListQuery> check_list_query(const LingjiTool& tool, const Query& q, QueryParams leading,
                                   Filters filters) {
  if (auto cursor = check_cursor(tool, q.last_id); !cursor) return err(cursor.error());
  Result<QueryParams> own = filters();
  if (!own) return err(own.error());
  auto dates = check_dates(tool, q.start_date, q.end_date);
  if (!dates) return err(dates.error());
  ListQuery query;
  query.limit = page_size(q.limit);
  query.params = std::move(leading);
  if (q.last_id) query.params.emplace_back("lastId", std::to_string(*q.last_id));
  for (auto& param : *own) query.params.push_back(std::move(param));
  if (dates->first) query.params.emplace_back("startDate", *dates->first);
  if (dates->second) query.params.emplace_back("endDate", *dates->second);
  return query;
}

Async<Result<json>> fetch_list(api::AuthState& auth, platform::Services* services, const LingjiTool& tool,
                               ListQuery query, std::optional<std::string> locale);

// One page of a tool's records, shaped as every Lingji family shapes it
// (`shape_record_page`), `keep` being the tool's own filter of the records
// read.
template <class T, class Read, class Keep>
Async<Result<LingjiRecordPageData<T>>> list_records(api::AuthState& auth, platform::Services* services,
                                                    const LingjiTool& tool, Result<ListQuery> checked,
                                                    std::optional<std::string> locale, Read read, Keep keep) {
  if (!checked) co_return err(checked.error());
  ListQuery query = std::move(*checked);
  const std::uint32_t requested = query.limit;
  auto value = co_await fetch_list(auth, services, tool, std::move(query), std::move(locale));
  if (!value) co_return err(value.error());
  co_return shape_record_page<T>(*value, requested, read, tool.list_failed, tool.list_invalid, keep);
}

// ---- one record's report, generation, deletion ----

// The record inside a report answer: `record` when an object, else `report`
// when an object, else the data itself.
const json& report_record_of(const json& data);

// The report of one record: "<path>/report/<id>"; `read` takes the answer's
// data and answers an optional record.
template <class T, class Read>
Async<Result<T>> get_report_data(api::AuthState& auth, platform::Services* services, const LingjiTool& tool,
                                 std::int64_t record_id, std::optional<std::string> locale, Read read) {
  if (record_id < 1) co_return err(tool.invalid_record_id);
  auto report = tool.report_action();
  std::string suffix = "/report/" + std::to_string(record_id);
  co_return co_await api::get_record<T>(auth, services, std::move(report), std::move(suffix),
                                        std::move(locale), read);
}

// The same with the tool's record reader (`read(record, true)`) on the
// record inside the answer.
template <class T, class Read>
Async<Result<T>> get_report(api::AuthState& auth, platform::Services* services, const LingjiTool& tool,
                            std::int64_t record_id, std::optional<std::string> locale, Read read) {
  auto record_of = [read](const json& data) { return read(report_record_of(data), true); };
  co_return co_await get_report_data<T>(auth, services, tool, record_id, std::move(locale), record_of);
}

Async<Result<RecordReportGenerationData>> generate_report(api::AuthState& auth, platform::Services* services,
                                                          const LingjiTool& tool, std::int64_t record_id,
                                                          std::optional<std::string> locale);

Async<Result<Unit>> delete_records(api::AuthState& auth, platform::Services* services, const LingjiTool& tool,
                                   std::vector<std::int64_t> ids, std::optional<std::string> locale);

// ---- saving ----

// POSTs the checked body once; answers the server's data (present, not null).
Async<Result<json>> post_save(api::AuthState& auth, platform::Services* services, const LingjiTool& tool,
                              json body, std::optional<std::string> locale);

// The id of a save answer that holds no usable record: at least 1, else the
// tool's invalid-answer code.
Result<std::int64_t> require_save_id(const LingjiTool& tool, const json& data);

// ---- readers shared by the record readers ----

// -1, 0, 1 and 2 kept, anything else `otherwise`.
std::int64_t read_status(const json& record, std::int64_t otherwise);
// true/false as they are, an integer is true unless 0, anything else false.
bool json_first_flag(const json& value, api::Aliases aliases);
// The person's life palace: one stem-branch, else the empty text.
std::string read_ming_gong(const json& value);
// "male"/"0" and "female"/"1"; nothing for any other text or none.
std::optional<std::string> read_person_gender(const json& value, api::Aliases aliases, bool& present);
// Removes every Unicode White_Space character.
std::string strip_white_space(std::string_view text);
// A person's nickname, four pillars (white space removed), gender and birth
// time checks shared by the save checks; any failure answers `code`.
Result<std::string> check_nickname(std::string text, std::string_view code);
bool is_gender(std::string_view text);

// A person of a match (marriage match or partnership) as the page sends it:
// the nickname trimmed, white space taken out of the pillars and the life
// palace, then every check; any failure answers `code`.
bool valid_match_person(const std::string& bazi, const std::string& ming_gong, const std::string& gender,
                        const std::string& birth_time, const std::optional<std::int64_t>& bazi_id);

template <class Person>
Result<Person> check_match_person(Person p, std::string_view code) {
  auto nickname = check_nickname(std::move(p.nickname), code);
  if (!nickname) return err(nickname.error());
  p.nickname = std::move(*nickname);
  p.bazi = strip_white_space(p.bazi);
  p.ming_gong = strip_white_space(p.ming_gong);
  if (!valid_match_person(p.bazi, p.ming_gong, p.gender, p.birth_time, p.bazi_id))
    return err(std::string(code));
  return p;
}

// Two checked persons are the same when both carry the same record id, or
// else when their pillars, birth time and gender agree byte for byte.
template <class Person>
bool same_person(const Person& a, const Person& b) {
  if (a.bazi_id && b.bazi_id && *a.bazi_id == *b.bazi_id) return true;
  return a.bazi == b.bazi && a.birth_time == b.birth_time && a.gender == b.gender;
}

// The save body of one checked match person (the record id as `bazi_id`).
template <class Person>
json match_person_body(const Person& p) {
  json person = {{"bazi", p.bazi},          {"birthTime", p.birth_time},
                 {"gender", p.gender},      {"isSolarTime", p.is_solar_time},
                 {"mingGong", p.ming_gong}, {"nickname", p.nickname}};
  if (p.bazi_id) person["bazi_id"] = *p.bazi_id;
  return person;
}

}  // namespace kestrane::lingji
