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

#include "core/answer.hpp"
#include "core/result.hpp"

namespace kestrane::divination {

inline constexpr std::size_t kMaxPanBytes = 262'144;

struct QimenSaveInput {
  std::string category_key;
  std::string client_ref;
  std::string divine_at;
  std::uint8_t late_zi_sect = 0;
  std::string matter;
  nlohmann::json pan;
  std::string purpose;
};

std::vector<std::string> qimen_input_fields();
Result<QimenSaveInput> read_qimen_input(const nlohmann::json& record);
bool is_qimen_purpose(std::string_view text);
bool is_client_ref(std::string_view text);
std::optional<nlohmann::json> check_qimen_pan(const nlohmann::json& value);
Result<QimenSaveInput> validate_qimen_save_input(QimenSaveInput input);
nlohmann::json qimen_save_body(const QimenSaveInput& input);
std::optional<AnswerJson> normalize_qimen_record(const nlohmann::json& value, bool include_answer);

}  // namespace kestrane::divination
