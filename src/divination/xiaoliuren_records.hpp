// Xiao liu ren records: the save input and its checks, and the reading of
// the server's records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/command_records.hpp"
#include "core/result.hpp"

namespace kestrane::divination {

// The save input (XiaoLiuRenSaveInput) and the record (XiaoLiuRenRecordData)
// are the command table's.
bool is_valid_heart_number(std::uint64_t n);
Result<XiaoLiuRenSaveInput> validate_xiao_liu_ren_input(XiaoLiuRenSaveInput input);
nlohmann::json xiao_liu_ren_save_body(const XiaoLiuRenSaveInput& input);
std::optional<XiaoLiuRenRecordData> normalize_xiao_liu_ren_record(const nlohmann::json& value,
                                                                  bool include_answer);

}  // namespace kestrane::divination
