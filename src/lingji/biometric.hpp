// Palm and face readings: one photo per record on the server, in two record
// families told apart by their module word ("palmistry", "physiognomy").
// The upload opens the native file dialog between its checks and its
// request; the other commands take the one road like every reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/auth_state.hpp"
#include "core/async.hpp"
#include "core/command_records.hpp"
#include "core/commands.hpp"
#include "core/result.hpp"

namespace kestrane::platform {
struct Services;
}

namespace kestrane::lingji {

using nlohmann::json;

inline constexpr std::size_t kMaxPhotoBytes = 8'388'608;

// The module word and the label word that begins its failure texts.
struct BiometricModule {
  std::string_view word;   // "palmistry" or "physiognomy"
  std::string_view label;  // "手相" or "面相"
};

// Trimmed of white space, then exactly one of the two words.
Result<BiometricModule> check_biometric_module(std::string_view text);

// Absent or blank: absent; else the trimmed note when it has at most 500
// UTF-16 code units and no control character other than tab and line breaks.
Result<std::optional<std::string>> validate_biometric_message(const std::optional<std::string>& text);

// The record object of a report or upload answer: its `record` member when
// that is an object, else the value itself.
const json& unwrap_record_object(const json& value);

// Nothing when the value has no `id` of at least 1.
std::optional<BiometricRecordData> normalize_biometric_record(const json& value, bool with_reading);

// The progress of a report being written, from the data of the progress
// answer; nothing when its `status` is missing or outside -2..3.
std::optional<BiometricProgressData> read_biometric_progress(const json& data, std::int64_t record_id);

using Locale = std::optional<std::string>;

Async<Result<BiometricUploadData>> upload_biometric_image(api::AuthState& auth, platform::Services* services,
                                                          BiometricUploadInput input, Locale locale);
Async<Result<RecordReportGenerationData>> generate_biometric_report(api::AuthState& auth,
                                                                    platform::Services* services,
                                                                    std::string module,
                                                                    std::int64_t record_id, Locale locale);
Async<Result<BiometricProgressData>> get_biometric_progress(api::AuthState& auth,
                                                            platform::Services* services, std::string module,
                                                            std::int64_t record_id, Locale locale);
Async<Result<BiometricRecordData>> get_biometric_report(api::AuthState& auth, platform::Services* services,
                                                        std::string module, std::int64_t record_id,
                                                        Locale locale);
Async<Result<ImageDataUrlData>> load_biometric_image(api::AuthState& auth, platform::Services* services,
                                                     std::string module, std::int64_t record_id,
                                                     Locale locale);
Async<Result<LingjiRecordPageData<BiometricRecordData>>> list_biometric_records(api::AuthState& auth,
                                                                                platform::Services* services,
                                                                                BiometricListInput query,
                                                                                Locale locale);
Async<Result<Unit>> delete_biometric_records(api::AuthState& auth, platform::Services* services,
                                             std::string module, std::vector<std::int64_t> ids,
                                             Locale locale);

void register_biometric_commands(BodyRegistry& r);

}  // namespace kestrane::lingji
