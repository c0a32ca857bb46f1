// Meihua records: the save input and its checks, the request body, and the
// reading of the server's records.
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

// The save input (MeihuaSaveInput) and the record (MeihuaRecordData) are the
// command table's.
bool is_trigram_key(std::string_view text);
Result<MeihuaSaveInput> validate_meihua_input(MeihuaSaveInput input);
nlohmann::json meihua_save_body(const MeihuaSaveInput& input);
std::optional<MeihuaRecordData> normalize_meihua_record(const nlohmann::json& value, bool include_answer);

}  // namespace kestrane::divination
