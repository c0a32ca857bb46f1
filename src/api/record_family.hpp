// The record tools of the workspaces (divination, the Lingji tools, the
// readings, the palm and face photos) keep their records on the server the
// same way: a list of pages, one record with its report, a save, the order to
// write the report and a deletion, each a signed request on the one road. A
// family configures the mechanism here with its path, labels, codes, limits
// and record reader; what differs between families (the query checks, the
// shape of a page, what a generation or a deletion answers) stays with them
// and reads the answer this mechanism fetched.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "api/auth_state.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "core/async.hpp"
#include "core/result.hpp"

namespace kestrane::platform {
struct Services;
}

namespace kestrane::api {

using nlohmann::json;

inline constexpr std::size_t kRecordReadLimit = 4'194'304;
inline constexpr std::size_t kRecordWriteLimit = 1'048'576;
inline constexpr std::chrono::milliseconds kRecordTimeout{20000};

// One action of a family: where it goes below "/v1/" and what names it.
struct RecordAction {
  std::string path;
  std::string_view label;         // names the action in the road's failure texts
  std::string_view network_code;  // no answer, even after the one retry of a read
  std::string_view failure_code;  // the server said it failed, without a usable message
  // The answer holds no usable record; empty: the road's text for an answer
  // it cannot recognise.
  std::string_view invalid_code;
  std::size_t byte_limit = kRecordReadLimit;
  std::chrono::milliseconds timeout = kRecordTimeout;
};

// The text of an answer that holds no usable record.
std::string invalid_answer(const RecordAction& action);

// The action's signed command with the page's language: its time-out and
// byte limit, and the one retry of a reading GET. `path` is the action's own
// path with what the request adds (a record id, a query).
ServerCommand record_command(const RecordAction& action, std::string method, std::string path,
                             std::optional<std::string> locale);

// ---- lists ----

// The whole answer of a list request ("<action path><query>", a GET), as one
// JSON value; a failed status or an unreadable body answers the road's text.
Async<Result<json>> fetch_record_list(AuthState& auth, platform::Services* services, RecordAction list,
                                      std::string query, std::optional<std::string> locale);

// A list answer the families read further: an object whose `error`, when
// present and not null, is an integer (or a text holding one). A failure
// flag answers the server's message (trimmed, at most 240 characters) or the
// failure code; anything else that is no such object answers the invalid
// answer. A failure is never read as a page without records.
Result<json> check_list_answer(json answer, const RecordAction& list);

// ---- one record ----

// The envelope of the action's answer; an `error` other than 0 answers the
// server's usable message or the failure code.
Async<Result<ApiEnvelope>> fetch_record_envelope(AuthState& auth, platform::Services* services,
                                                 RecordAction action, ServerCommand command);
// The same, then the envelope's `data` (present and not null), or the invalid
// answer.
Async<Result<json>> fetch_record_data(AuthState& auth, platform::Services* services, RecordAction action,
                                      ServerCommand command);

// GET "<action path><suffix>" (a record id, "/report/" and one): the record
// `read` finds in the answer's data, or the invalid answer when it finds
// none. `read` takes the data and answers an optional record.
template <class Record, class Read>
Async<Result<Record>> get_record(AuthState& auth, platform::Services* services, RecordAction get,
                                 std::string suffix, std::optional<std::string> locale, Read read) {
  auto command = record_command(get, "GET", get.path + suffix, std::move(locale));
  auto data = co_await fetch_record_data(auth, services, get, std::move(command));
  if (!data) co_return err(data.error());
  std::optional<Record> record = read(*data);
  if (!record) co_return err(invalid_answer(get));
  co_return std::move(*record);
}

// A save: one POST of the checked body, then the record `read` finds in the
// answer's data, or the invalid answer when it finds none.
//
// (A reader passed to these templates keeps no owning capture: GCC 12 may
// destroy such a closure twice across the suspension.)
template <class Record, class Read>
Async<Result<Record>> save_record(AuthState& auth, platform::Services* services, RecordAction save, json body,
                                  std::optional<std::string> locale, Read read) {
  auto command = record_command(save, "POST", save.path, std::move(locale));
  command.json_body = std::move(body);
  auto data = co_await fetch_record_data(auth, services, save, std::move(command));
  if (!data) co_return err(data.error());
  std::optional<Record> record = read(*data);
  if (!record) co_return err(invalid_answer(save));
  co_return std::move(*record);
}

// The order to write a record's report: POST "<action path>/generate-report"
// with {"id": record id}; the envelope, for the family to read.
Async<Result<ApiEnvelope>> order_report(AuthState& auth, platform::Services* services, RecordAction generate,
                                        std::int64_t record_id, std::optional<std::string> locale);

// A deletion: DELETE "<action path>" with {"ids": [...]}; the envelope, for
// the family to read.
Async<Result<ApiEnvelope>> delete_records(AuthState& auth, platform::Services* services, RecordAction remove,
                                          json ids, std::optional<std::string> locale);

}  // namespace kestrane::api
