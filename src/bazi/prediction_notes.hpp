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
#include "core/command_records.hpp"
#include "core/result.hpp"

namespace kestrane::api {
struct AuthState;
}
namespace kestrane::platform {
struct Services;
}

namespace kestrane::bazi {

using nlohmann::json;

// The notes and their inputs are the command table's records
// (BaziPredictionNoteData, BaziPredictionNoteCreateInput,
// BaziPredictionNoteUpdateInput); the router reads the inputs.

Result<std::optional<std::string>> check_prediction_note_ganzhi(const std::optional<std::string>& text);
Result<std::optional<std::string>> check_prediction_note_content(std::string_view text, bool required);
Result<BaziPredictionNoteCreateInput> validate_prediction_note_create(BaziPredictionNoteCreateInput input);
Result<BaziPredictionNoteUpdateInput> validate_prediction_note_update(BaziPredictionNoteUpdateInput input);

json serialize_prediction_note_create_body(const BaziPredictionNoteCreateInput& input);
json serialize_prediction_note_update_body(const BaziPredictionNoteUpdateInput& input);

std::optional<BaziPredictionNoteData> normalize_prediction_note(const json& value);
// The list answer from the data of a page, for the requested size.
BaziPredictionNotePage prediction_note_page(const json& data, std::uint32_t requested_limit);
std::uint32_t normalize_prediction_note_limit(std::optional<std::uint64_t> limit);

Async<Result<BaziPredictionNotePage>> list_bazi_prediction_notes(api::AuthState& auth,
                                                                 platform::Services* services,
                                                                 std::int64_t bazi_id,
                                                                 std::optional<std::int64_t> last_id,
                                                                 std::optional<std::uint32_t> limit,
                                                                 std::optional<std::string> locale);
Async<Result<BaziPredictionNoteData>> create_bazi_prediction_note(api::AuthState& auth,
                                                                  platform::Services* services,
                                                                  BaziPredictionNoteCreateInput input,
                                                                  std::optional<std::string> locale);
Async<Result<BaziPredictionNoteData>> update_bazi_prediction_note(api::AuthState& auth,
                                                                  platform::Services* services,
                                                                  std::int64_t id,
                                                                  BaziPredictionNoteUpdateInput input,
                                                                  std::optional<std::string> locale);
Async<Result<Unit>> delete_bazi_prediction_note(api::AuthState& auth, platform::Services* services,
                                                std::int64_t id, std::optional<std::string> locale);

}  // namespace kestrane::bazi
