// Meihua records: the save input and its checks, the request body, and the
// reading of the server's records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/answer.hpp"
#include "core/result.hpp"

namespace kestrane::divination {

struct MeihuaSaveInput {
  std::string category_key;
  std::optional<std::string> lower_gua;
  std::string matter;
  std::uint8_t method = 0;
  std::optional<std::uint8_t> moving_yao;
  std::optional<std::uint16_t> number1;
  std::optional<std::uint16_t> number2;
  std::string qike_time;
  std::string result;
  std::optional<std::string> upper_gua;
  bool use_time_for_yao = false;
};

std::vector<std::string> meihua_input_fields();
Result<MeihuaSaveInput> read_meihua_input(const nlohmann::json& record);
bool is_trigram_key(std::string_view text);
Result<MeihuaSaveInput> validate_meihua_input(MeihuaSaveInput input);
nlohmann::json meihua_save_body(const MeihuaSaveInput& input);
std::optional<AnswerJson> normalize_meihua_record(const nlohmann::json& value, bool include_answer);

}  // namespace kestrane::divination
