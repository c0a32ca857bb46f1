// Xiao liu ren records: the save input and its checks, and the reading of
// the server's records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/answer.hpp"
#include "core/result.hpp"

namespace kestrane::divination {

struct XiaoLiuRenSaveInput {
  std::string category_key;
  std::optional<std::uint16_t> heart_number;
  std::string matter;
  std::uint8_t method = 0;
  std::string qike_time;
  std::string result;
};

std::vector<std::string> xiao_liu_ren_input_fields();
Result<XiaoLiuRenSaveInput> read_xiao_liu_ren_input(const nlohmann::json& record);
bool is_valid_heart_number(std::uint64_t n);
Result<XiaoLiuRenSaveInput> validate_xiao_liu_ren_input(XiaoLiuRenSaveInput input);
nlohmann::json xiao_liu_ren_save_body(const XiaoLiuRenSaveInput& input);
std::optional<AnswerJson> normalize_xiao_liu_ren_record(const nlohmann::json& value, bool include_answer);

}  // namespace kestrane::divination
