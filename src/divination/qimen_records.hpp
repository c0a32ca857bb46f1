// Qimen records: the save input and its checks, the request body, and the
// reading of the server's records. The chart itself travels as one value
// whose outline and size alone are checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/command_records.hpp"
#include "core/result.hpp"

namespace kestrane::divination {

inline constexpr std::size_t kMaxPanBytes = 262'144;

// The save input (QimenSaveInput) and the record (QimenRecordData) are the
// command table's.
bool is_qimen_purpose(std::string_view text);
bool is_client_ref(std::string_view text);
std::optional<nlohmann::json> check_qimen_pan(const nlohmann::json& value);
Result<QimenSaveInput> validate_qimen_save_input(QimenSaveInput input);
nlohmann::json qimen_save_body(const QimenSaveInput& input);
std::optional<QimenRecordData> normalize_qimen_record(const nlohmann::json& value, bool include_answer);

}  // namespace kestrane::divination
