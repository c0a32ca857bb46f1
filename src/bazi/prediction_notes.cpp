/*
 * Checks prediction notes on their way to the API server, sends them, and reads the answers back
 * into records. Outgoing input is held to strict rules and refused with an error code before any
 * request is made. Incoming data is read leniently: a note needs valid ids and dates, while its
 * other fields fall back to empty or 0. Create and update share their text checks and the reading
 * of the returned note; listing builds a page from whichever notes are usable. No state is kept
 * between calls, and paging relies on the caller handing the last id back.
 */
#include "bazi/prediction_notes.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

#include "api/json_readers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "api/validators.hpp"
#include "core/json_strict.hpp"
#include "core/text.hpp"

namespace kestrane::bazi {
namespace {

// Set on every note request by note_command; the byte limit is passed separately because deletion
// uses a smaller one.
constexpr std::chrono::milliseconds kNoteTimeout{20000};
constexpr std::size_t kNoteBodyLimit = 2'097'152;
constexpr std::size_t kDeleteBodyLimit = 1'048'576;
// Counted in Unicode scalars, not bytes, when outgoing text is checked, so 4000 Chinese characters
// fit although they take about 12000 bytes.
constexpr std::size_t kContentLimit = 4000;
constexpr std::uint32_t kDefaultLimit = 20;
constexpr std::uint32_t kMaxLimit = 100;

// Stores a Result's value in target or returns its error from the enclosing function. The value is
// held in taken_ first, so a field can be both the argument and the target. The plain return rules
// out use in a coroutine.
#define KESTRANE_NOTE_TAKE(target, expr)     \
  do {                                       \
    auto taken_ = (expr);                    \
    if (!taken_) return err(taken_.error()); \
    target = std::move(*taken_);             \
  } while (false)

// Outgoing values outside -1 to 1 are refused, while incoming ones are replaced by 0.
bool is_judgment(std::int64_t v) {
  return v >= -1 && v <= 1;
}

// A malformed pillar from the server is read as absent, so it costs the note one field rather than
// the whole record. Blank text also ends as no value, because the check returns success with an
// empty optional.
std::optional<std::string> read_note_ganzhi(const json& value, std::string_view key) {
  auto text = api::json_first_string(value, {key}, 10);
  if (!text) return std::nullopt;
  auto checked = check_prediction_note_ganzhi(text);
  if (!checked) return std::nullopt;
  return *checked;
}

// Takes the date from the first ten bytes, so "2024-03-05T08:00:00Z" gives "2024-03-05". Text
// shorter than ten bytes is refused before the cut.
std::optional<std::string> read_note_date(const json& value, std::string_view a, std::string_view b) {
  auto text = api::json_first_string(value, {a, b}, 128);
  if (!text || text->size() < 10) return std::nullopt;
  // A byte of the form 10xxxxxx continues a UTF-8 character, so finding one at index 10 means the
  // cut would split a character. Such text is refused.
  if (text->size() > 10 && (static_cast<unsigned char>((*text)[10]) & 0xC0) == 0x80) return std::nullopt;
  auto date = api::validate_iso_date(std::string_view(*text).substr(0, 10));
  if (!date) return std::nullopt;
  return *date;
}

// Leaves retry as signed_command set it; only the list request turns it on.
api::ServerCommand note_command(std::string method, std::string path, std::string_view label,
                                std::size_t limit, std::string_view network_code,
                                const std::optional<std::string>& locale) {
  auto command = api::signed_command(std::move(method), std::move(path), label, network_code, locale);
  command.timeout = kNoteTimeout;
  command.byte_limit = limit;
  return command;
}

}  // namespace

// Has three outcomes: absent or blank text succeeds with no value, a stem followed by a branch
// succeeds with the trimmed pair, and anything else is an error. Callers must therefore test the
// Result and then the optional inside it.
Result<std::optional<std::string>> check_prediction_note_ganzhi(const std::optional<std::string>& text) {
  if (!text) return std::optional<std::string>();
  const std::string_view t = trim_white_space(*text);
  if (t.empty()) return std::optional<std::string>();
  const auto chars = decode_scalars(t);
  if (chars.size() != 2 || !api::is_heavenly_stem(chars[0]) || !api::is_earthly_branch(chars[1]))
    return err("INVALID_PREDICTION_NOTE_GANZHI");
  return std::optional<std::string>(std::string(t));
}

// Trims first, so the length limit and the required test ignore surrounding white space. Blank
// text is an error only when required is true; otherwise it succeeds with no value, which is how
// blank feedback turns into no feedback.
Result<std::optional<std::string>> check_prediction_note_content(std::string_view text, bool required) {
  const std::string_view t = trim_white_space(text);
  if (t.empty()) {
    if (required) return err("PREDICTION_NOTE_CONTENT_REQUIRED");
    return std::optional<std::string>();
  }
  if (scalar_count(t) > kContentLimit) return err("INVALID_PREDICTION_NOTE_CONTENT");
  std::size_t pos = 0;
  while (pos < t.size()) {
    auto c = next_scalar(t, pos);
    // Tab and line feed are let through because notes may span lines; other control characters and
    // undecodable bytes are refused.
    if (!c || (is_control(*c) && *c != U'\t' && *c != U'\n')) return err("INVALID_PREDICTION_NOTE_CONTENT");
  }
  return std::optional<std::string>(std::string(t));
}

namespace {

// Steps shared by create and update: the prediction, its verdict, the feedback.
template <class Input>
Result<Unit> check_texts(Input& in) {
  auto prediction = check_prediction_note_content(in.prediction_content, true);
  if (!prediction) return err(prediction.error());
  // The first dereference opens the Result, the second the optional. The optional is known to hold
  // text because the call passed true, which makes blank text an error.
  in.prediction_content = std::move(**prediction);
  if (!is_judgment(in.prediction_judgment)) return err("INVALID_PREDICTION_NOTE_JUDGMENT");
  if (!in.feedback_content) {
    // A judgment without feedback text is dropped rather than refused, even when it is out of
    // range.
    in.feedback_judgment.reset();
    return Unit{};
  }
  auto feedback = check_prediction_note_content(*in.feedback_content, false);
  if (!feedback) return err(feedback.error());
  in.feedback_content = std::move(*feedback);
  // Repeats the rule for feedback that was sent but proved blank: "  " with a judgment of 1 leaves
  // both fields empty.
  if (!in.feedback_content) {
    in.feedback_judgment.reset();
  } else if (in.feedback_judgment && !is_judgment(*in.feedback_judgment)) {
    return err("INVALID_PREDICTION_NOTE_JUDGMENT");
  }
  return Unit{};
}

}  // namespace

// Returns the input in normal form or the first error met, in the order id, pillars, dates, texts.
Result<BaziPredictionNoteCreateInput> validate_prediction_note_create(BaziPredictionNoteCreateInput in) {
  if (in.bazi_id < 0) return err("INVALID_PREDICTION_NOTE_BAZI_ID");
  // Loops over pointers so that each trimmed pillar is written back into the record; blank ones
  // become absent and are later left out of the body.
  for (auto* field : {&in.dayun, &in.liunian, &in.liuyue, &in.liuri}) {
    KESTRANE_NOTE_TAKE(*field, check_prediction_note_ganzhi(*field));
  }
  KESTRANE_NOTE_TAKE(in.start_date, api::validate_iso_date(in.start_date));
  KESTRANE_NOTE_TAKE(in.end_date, api::validate_iso_date(in.end_date));
  // Compares text, which matches calendar order because ISO dates have fixed width with the year
  // first: "2024-03-05" sorts before "2024-10-01". Equal dates pass, giving a one-day range.
  if (in.start_date > in.end_date) return err("INVALID_PREDICTION_NOTE_DATE_RANGE");
  if (auto texts = check_texts(in); !texts) return err(texts.error());
  return in;
}

// Covers only the texts and judgments, since the update body carries nothing else; pillars, dates
// and the birth record's id cannot be changed this way.
Result<BaziPredictionNoteUpdateInput> validate_prediction_note_update(BaziPredictionNoteUpdateInput in) {
  if (auto texts = check_texts(in); !texts) return err(texts.error());
  return in;
}

// Absent optional fields are left out rather than sent as null. Expects input from
// validate_prediction_note_create, since dump() throws on a string that is not valid UTF-8.
json serialize_prediction_note_create_body(const BaziPredictionNoteCreateInput& in) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["baziId"] = in.bazi_id;
  if (in.dayun) body["dayun"] = *in.dayun;
  body["endDate"] = in.end_date;
  if (in.feedback_content) body["feedbackContent"] = *in.feedback_content;
  if (in.feedback_judgment) body["feedbackJudgment"] = *in.feedback_judgment;
  if (in.liunian) body["liunian"] = *in.liunian;
  if (in.liuri) body["liuri"] = *in.liuri;
  if (in.liuyue) body["liuyue"] = *in.liuyue;
  body["predictionContent"] = in.prediction_content;
  body["predictionJudgment"] = in.prediction_judgment;
  body["startDate"] = in.start_date;
  // These keys are already in byte order, so the sorted form keeps them so.
  return json::parse(body.dump());
}

// Without feedback both feedback keys are missing from the body, not null, so the request itself
// does not spell out that feedback was removed.
json serialize_prediction_note_update_body(const BaziPredictionNoteUpdateInput& in) {
  json body = json::object();
  if (in.feedback_content) body["feedbackContent"] = *in.feedback_content;
  if (in.feedback_judgment) body["feedbackJudgment"] = *in.feedback_judgment;
  body["predictionContent"] = in.prediction_content;
  body["predictionJudgment"] = in.prediction_judgment;
  return body;
}

// Returns nothing when the id is below 1, the birth record's id is missing or negative, or the
// dates are unreadable or reversed. Anything else wrong is tolerated. Keys are looked up in camel
// case and with underscores.
std::optional<BaziPredictionNoteData> normalize_prediction_note(const json& v) {
  BaziPredictionNoteData n;
  auto id = api::json_first_i64(v, {"id"});
  if (!id || *id < 1) return std::nullopt;
  n.id = *id;
  auto bazi_id = api::json_first_i64(v, {"baziId", "bazi_id"});
  if (!bazi_id || *bazi_id < 0) return std::nullopt;
  n.bazi_id = *bazi_id;
  auto start = read_note_date(v, "startDate", "start_date");
  auto end = read_note_date(v, "endDate", "end_date");
  if (!start || !end || *start > *end) return std::nullopt;
  n.start_date = *start;
  n.end_date = *end;
  n.feedback_content = api::json_first_string(v, {"feedbackContent", "feedback_content"}, kContentLimit);
  // Keeps the pairing used for outgoing notes: no text, no judgment. With text present, a missing
  // or out-of-range judgment such as 5 is read as 0.
  if (n.feedback_content) {
    auto judgment = api::json_first_i64(v, {"feedbackJudgment", "feedback_judgment"});
    n.feedback_judgment = judgment && is_judgment(*judgment) ? *judgment : 0;
  }
  n.created_at = api::json_first_string(v, {"createdAt", "created_at"}, 128);
  n.dayun = read_note_ganzhi(v, "dayun");
  n.liunian = read_note_ganzhi(v, "liunian");
  n.liuri = read_note_ganzhi(v, "liuri");
  n.liuyue = read_note_ganzhi(v, "liuyue");
  // A missing prediction text becomes an empty string here, although creating or updating a note
  // demands one.
  n.prediction_content =
      api::json_first_string(v, {"predictionContent", "prediction_content"}, kContentLimit).value_or("");
  auto judgment = api::json_first_i64(v, {"predictionJudgment", "prediction_judgment"});
  n.prediction_judgment = judgment && is_judgment(*judgment) ? *judgment : 0;
  n.updated_at = api::json_first_string(v, {"updatedAt", "updated_at"}, 128);
  return n;
}

// An absent limit gives 20, 0 gives 1 and 500 gives 100. Clamping happens in 64 bits, before the
// narrowing cast, so a huge value becomes 100 instead of wrapping round to a small number.
std::uint32_t normalize_prediction_note_limit(std::optional<std::uint64_t> limit) {
  if (!limit) return kDefaultLimit;
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*limit, 1, kMaxLimit));
}

// Builds the page from whatever the answer holds and has no failure result. The paging fields
// start from values worked out locally, and the server's own figures replace them when they have
// the right type and range.
BaziPredictionNotePage prediction_note_page(const json& data, std::uint32_t requested_limit) {
  std::vector<BaziPredictionNoteData> notes;
  if (const json* items = api::json_first_key(data, {"items", "list"}); items && items->is_array()) {
    for (const auto& item : *items) {
      // An unusable note is skipped, so one bad entry does not lose the rest of the list.
      if (auto note = normalize_prediction_note(item)) notes.push_back(std::move(*note));
    }
  }
  const json* pagination = api::json_first_key(data, {"pagination"});
  // Paging fields are read from the nested object when there is one, otherwise from the data
  // itself.
  const json& source = pagination ? *pagination : data;
  std::uint64_t limit = requested_limit;
  if (const json* l = api::json_first_key(source, {"limit"}); l && l->is_number_integer()) {
    // The sign has to be tested before reading as unsigned, because get() converts without a range
    // check and -1 would turn into a huge number. A limit that does not fit in 32 bits is ignored
    // and the requested one stays.
    const bool fits = l->is_number_unsigned()
                          ? l->get<std::uint64_t>() <= 4'294'967'295ULL
                          : l->get<std::int64_t>() >= 0 && l->get<std::int64_t>() <= 4'294'967'295LL;
    if (fits) limit = l->get<std::uint64_t>();
  }
  limit = std::clamp<std::uint64_t>(limit, 1, kMaxLimit);
  // Without a total from the server, the number of notes on this page stands in for it.
  std::uint64_t total = notes.size();
  if (const json* t = api::json_first_key(source, {"total"}); t && t->is_number_integer()) {
    if (t->is_number_unsigned() || t->get<std::int64_t>() >= 0) total = t->get<std::uint64_t>();
  }
  // A full page suggests that more follow: 20 notes at a limit of 20 give true, 19 give false. An
  // explicit flag from the server overrides the guess.
  bool has_more = notes.size() == limit;
  if (const json* h = api::json_first_key(source, {"hasMore", "has_more"}); h && h->is_boolean())
    has_more = h->get<bool>();
  // The id of the last note serves as the cursor for the next list call unless the answer supplies
  // one. An empty page with no cursor in the answer leaves it unset.
  std::optional<std::int64_t> last_id;
  if (!notes.empty()) last_id = notes.back().id;
  if (const json* l = api::json_first_key(source, {"lastId", "last_id"});
      l && l->is_number_integer() &&
      (l->is_number_unsigned() ? l->get<std::uint64_t>() <= 9223372036854775807ULL
                               : l->get<std::int64_t>() >= 1)) {
    last_id = l->get<std::int64_t>();
  }
  // The answer's numbers are the page's integers; a total past them counts
  // nothing a page shows.
  constexpr auto kMaxTotal = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The notes are moved out here, so everything derived from them, the count, has_more and
  // last_id, must be worked out before this point.
  return BaziPredictionNotePage{has_more, std::move(notes), last_id, static_cast<std::int64_t>(limit),
                                static_cast<std::int64_t>(std::min(total, kMaxTotal))};
}

namespace {
// Create and update both expect the saved note back; an answer that normalize_prediction_note
// rejects is reported as an invalid response. failed_code is a view held across a suspension, so
// it must outlive the coroutine, as the callers' literals do.
Async<Result<BaziPredictionNoteData>> note_answer(api::AuthState& auth, platform::Services* services,
                                                  api::ServerCommand command, std::string_view failed_code) {
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  auto data = api::unwrap_api_envelope(std::move(*envelope), failed_code, "PREDICTION_NOTE_INVALID_RESPONSE");
  if (!data) co_return err(data.error());
  auto note = normalize_prediction_note(*data);
  if (!note) co_return err("PREDICTION_NOTE_INVALID_RESPONSE");
  co_return std::move(*note);
}
}  // namespace

Async<Result<BaziPredictionNotePage>> list_bazi_prediction_notes(api::AuthState& auth,
                                                                 platform::Services* services,
                                                                 std::int64_t bazi_id,
                                                                 std::optional<std::int64_t> last_id,
                                                                 std::optional<std::uint32_t> limit,
                                                                 std::optional<std::string> locale) {
  // A bad id or cursor is refused, whereas a bad limit is merely clamped on the next line.
  if (bazi_id < 0 || (last_id && *last_id < 1)) co_return err("INVALID_PREDICTION_NOTES_QUERY");
  const std::uint32_t size = normalize_prediction_note_limit(limit);
  // Only integers go into the query, so nothing needs escaping.
  std::string path =
      "bazi/prediction-notes?baziId=" + std::to_string(bazi_id) + "&limit=" + std::to_string(size);
  if (last_id) path += "&lastId=" + std::to_string(*last_id);
  auto command = note_command("GET", std::move(path), "断事笔记", kNoteBodyLimit,
                              "PREDICTION_NOTES_NETWORK_ERROR", locale);
  // Listing is a GET and changes nothing, so repeating it is harmless. The requests that create,
  // update or delete do not set this flag.
  command.retry = true;
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  auto data = api::unwrap_api_envelope(std::move(*envelope), "PREDICTION_NOTES_LOAD_FAILED",
                                       "PREDICTION_NOTES_INVALID_RESPONSE");
  if (!data) co_return err(data.error());
  // Passes the clamped size, the one actually sent, so the full-page guess is made against the
  // right number.
  co_return prediction_note_page(*data, size);
}

// Sends nothing unless the whole input passes. The result is the note as the server returned it,
// id included, not an echo of the input.
Async<Result<BaziPredictionNoteData>> create_bazi_prediction_note(api::AuthState& auth,
                                                                  platform::Services* services,
                                                                  BaziPredictionNoteCreateInput input,
                                                                  std::optional<std::string> locale) {
  auto clean = validate_prediction_note_create(std::move(input));
  if (!clean) co_return err(clean.error());
  auto command = note_command("POST", "bazi/prediction-notes", "断事笔记保存", kNoteBodyLimit,
                              "PREDICTION_NOTE_CREATE_NETWORK_ERROR", locale);
  command.json_body = serialize_prediction_note_create_body(*clean);
  co_return co_await note_answer(auth, services, std::move(command), "PREDICTION_NOTE_CREATE_FAILED");
}

Async<Result<BaziPredictionNoteData>> update_bazi_prediction_note(api::AuthState& auth,
                                                                  platform::Services* services,
                                                                  std::int64_t id,
                                                                  BaziPredictionNoteUpdateInput input,
                                                                  std::optional<std::string> locale) {
  // The id goes into the path, so it is tested before the texts and before any request is built.
  if (id < 1) co_return err("INVALID_PREDICTION_NOTE_ID");
  auto clean = validate_prediction_note_update(std::move(input));
  if (!clean) co_return err(clean.error());
  auto command = note_command("PUT", "bazi/prediction-notes/" + std::to_string(id), "断事笔记更新",
                              kNoteBodyLimit, "PREDICTION_NOTE_UPDATE_NETWORK_ERROR", locale);
  command.json_body = serialize_prediction_note_update_body(*clean);
  co_return co_await note_answer(auth, services, std::move(command), "PREDICTION_NOTE_UPDATE_FAILED");
}

// Success depends on the envelope's error number alone; the data is not read, so an answer without
// any still counts as deleted.
Async<Result<Unit>> delete_bazi_prediction_note(api::AuthState& auth, platform::Services* services,
                                                std::int64_t id, std::optional<std::string> locale) {
  if (id < 1) co_return err("INVALID_PREDICTION_NOTE_ID");
  auto command = note_command("DELETE", "bazi/prediction-notes/" + std::to_string(id), "断事笔记删除",
                              kDeleteBodyLimit, "PREDICTION_NOTE_DELETE_NETWORK_ERROR", locale);
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) {
    // Unwraps only to get the error out. Calling error() straight away relies on
    // unwrap_api_envelope failing whenever the envelope's error is not 0, which the test above has
    // established. Both codes are the same because an invalid answer is not told apart here.
    co_return err(api::unwrap_api_envelope(std::move(*envelope), "PREDICTION_NOTE_DELETE_FAILED",
                                           "PREDICTION_NOTE_DELETE_FAILED")
                      .error());
  }
  co_return Unit{};
}

}  // namespace kestrane::bazi
