// Liuyao records: the save input and its checks, the request body with its
// hexagram result, the reading of the server's records, and the four
// commands that have their own rules (the list's status filter, the report
// answer's own record id).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/auth_state.hpp"
#include "core/answer.hpp"
#include "core/async.hpp"
#include "core/result.hpp"

namespace kestrane::platform {
struct Services;
}

namespace kestrane::divination {

struct LiuyaoLine {
  std::string kind;
  bool moving = false;
  std::uint8_t value = 0;
};

struct LiuyaoSaveInput {
  std::string base_binary;
  std::string base_name;
  std::uint8_t base_number = 0;
  std::string category_key;
  std::string category_name;
  std::string changed_binary;
  std::string changed_name;
  std::uint8_t changed_number = 0;
  std::vector<LiuyaoLine> lines;
  std::string lower_name;
  std::string matter;
  std::uint8_t method = 0;
  std::optional<std::array<std::uint16_t, 3>> numbers;
  std::string qike_time;
  std::string upper_name;
  std::string user_message;
};

std::vector<std::string> liuyao_input_fields();
Result<LiuyaoSaveInput> read_liuyao_input(const nlohmann::json& record);
Result<LiuyaoLine> validate_liuyao_line_kind(LiuyaoLine line);
Result<LiuyaoSaveInput> validate_liuyao_save_input(LiuyaoSaveInput input);
Result<nlohmann::json> build_liuyao_save_body(const LiuyaoSaveInput& input);

std::optional<std::vector<LiuyaoLine>> read_liuyao_record_lines(const nlohmann::json& value);
std::optional<AnswerJson> normalize_liuyao_record(const nlohmann::json& value, bool include_answer);

Async<CommandAnswer> save_liuyao_record(api::AuthState& auth, platform::Services* services,
                                        LiuyaoSaveInput input, std::optional<std::string> locale);
Async<CommandAnswer> get_liuyao_record(api::AuthState& auth, platform::Services* services,
                                       std::int64_t record_id, std::optional<std::string> locale);
Async<CommandAnswer> list_liuyao_records(api::AuthState& auth, platform::Services* services,
                                         std::optional<std::int64_t> last_id,
                                         std::optional<std::uint64_t> limit,
                                         std::optional<std::string> locale,
                                         std::optional<std::int64_t> status);
Async<CommandAnswer> generate_liuyao_report(api::AuthState& auth, platform::Services* services,
                                            std::int64_t record_id, std::optional<std::string> locale);
Async<CommandAnswer> delete_liuyao_record(api::AuthState& auth, platform::Services* services,
                                          std::int64_t record_id, std::optional<std::string> locale);

}  // namespace kestrane::divination
