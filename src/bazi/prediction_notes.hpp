// Prediction notes: dated judgments the user writes against one birth record
// (the natal chart, a luck period, a year, a month or a day), with feedback
// added later. Kept on the API server; the shell checks what goes out,
// writes the request bodies and tidies what comes back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/answer.hpp"
#include "core/async.hpp"
#include "core/result.hpp"

namespace kestrane::api {
struct AuthState;
}
namespace kestrane::platform {
struct Services;
}

namespace kestrane::bazi {

using nlohmann::json;

struct BaziPredictionNoteData {
  std::int64_t bazi_id = 0;
  std::optional<std::string> created_at;
  std::optional<std::string> dayun;
  std::string end_date;
  std::optional<std::string> feedback_content;
  std::optional<std::int8_t> feedback_judgment;
  std::int64_t id = 0;
  std::optional<std::string> liunian;
  std::optional<std::string> liuri;
  std::optional<std::string> liuyue;
  std::string prediction_content;
  std::int8_t prediction_judgment = 0;
  std::string start_date;
  std::optional<std::string> updated_at;
};

struct BaziPredictionNoteCreateInput {
  std::int64_t bazi_id = 0;
  std::optional<std::string> dayun;
  std::string end_date;
  std::optional<std::string> feedback_content;
  std::optional<std::int8_t> feedback_judgment;
  std::optional<std::string> liunian;
  std::optional<std::string> liuri;
  std::optional<std::string> liuyue;
  std::string prediction_content;
  std::int8_t prediction_judgment = 0;
  std::string start_date;
};

struct BaziPredictionNoteUpdateInput {
  std::optional<std::string> feedback_content;
  std::optional<std::int8_t> feedback_judgment;
  std::string prediction_content;
  std::int8_t prediction_judgment = 0;
};

// Field lists for the router's array form ('?' marks an optional field).
std::vector<std::string> prediction_note_create_fields();
std::vector<std::string> prediction_note_update_fields();

// Readers; the error is the reader's message.
Result<BaziPredictionNoteCreateInput> read_prediction_note_create_input(const json& value);
Result<BaziPredictionNoteUpdateInput> read_prediction_note_update_input(const json& value);

Result<std::optional<std::string>> check_prediction_note_ganzhi(const std::optional<std::string>& text);
Result<std::optional<std::string>> check_prediction_note_content(std::string_view text, bool required);
Result<BaziPredictionNoteCreateInput> validate_prediction_note_create(BaziPredictionNoteCreateInput input);
Result<BaziPredictionNoteUpdateInput> validate_prediction_note_update(BaziPredictionNoteUpdateInput input);

json serialize_prediction_note_create_body(const BaziPredictionNoteCreateInput& input);
json serialize_prediction_note_update_body(const BaziPredictionNoteUpdateInput& input);

std::optional<BaziPredictionNoteData> normalize_prediction_note(const json& value);
AnswerJson serialize_prediction_note(const BaziPredictionNoteData& note);
// The list answer from the data of a page, for the requested size.
AnswerJson prediction_note_page(const json& data, std::uint32_t requested_limit);
std::uint32_t normalize_prediction_note_limit(std::optional<std::uint64_t> limit);

Async<CommandAnswer> list_bazi_prediction_notes(api::AuthState& auth, platform::Services* services,
                                                std::int64_t bazi_id, std::optional<std::int64_t> last_id,
                                                std::optional<std::uint64_t> limit,
                                                std::optional<std::string> locale);
Async<CommandAnswer> create_bazi_prediction_note(api::AuthState& auth, platform::Services* services,
                                                 BaziPredictionNoteCreateInput input,
                                                 std::optional<std::string> locale);
Async<CommandAnswer> update_bazi_prediction_note(api::AuthState& auth, platform::Services* services,
                                                 std::int64_t id, BaziPredictionNoteUpdateInput input,
                                                 std::optional<std::string> locale);
Async<CommandAnswer> delete_bazi_prediction_note(api::AuthState& auth, platform::Services* services,
                                                 std::int64_t id, std::optional<std::string> locale);

}  // namespace kestrane::bazi
