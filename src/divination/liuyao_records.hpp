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
#include "core/async.hpp"
#include "core/command_records.hpp"
#include "core/result.hpp"

namespace kestrane::platform {
struct Services;
}

namespace kestrane::divination {

// The save input (LiuyaoSaveInput, its lines LiuyaoLineInput) and the record
// (LiuyaoRecordData) are the command table's.
Result<LiuyaoLineInput> validate_liuyao_line_kind(LiuyaoLineInput line);
Result<LiuyaoSaveInput> validate_liuyao_save_input(LiuyaoSaveInput input);
Result<nlohmann::json> build_liuyao_save_body(const LiuyaoSaveInput& input);

std::optional<std::vector<LiuyaoLineInput>> read_liuyao_record_lines(const nlohmann::json& value);
std::optional<LiuyaoRecordData> normalize_liuyao_record(const nlohmann::json& value, bool include_answer);

Async<Result<LiuyaoRecordData>> save_liuyao_record(api::AuthState& auth, platform::Services* services,
                                                   LiuyaoSaveInput input, std::optional<std::string> locale);
Async<Result<LiuyaoRecordData>> get_liuyao_record(api::AuthState& auth, platform::Services* services,
                                                  std::int64_t record_id, std::optional<std::string> locale);
Async<Result<DivinationListPage<LiuyaoRecordData>>> list_liuyao_records(api::AuthState& auth,
                                                                        platform::Services* services,
                                                                        std::optional<std::int64_t> last_id,
                                                                        std::optional<std::uint32_t> limit,
                                                                        std::optional<std::string> locale,
                                                                        std::optional<std::int64_t> status);
Async<Result<RecordReportGenerationData>> generate_liuyao_report(api::AuthState& auth,
                                                                 platform::Services* services,
                                                                 std::int64_t record_id,
                                                                 std::optional<std::string> locale);
Async<Result<DivinationDeleteResult>> delete_liuyao_record(api::AuthState& auth, platform::Services* services,
                                                           std::int64_t record_id,
                                                           std::optional<std::string> locale);

}  // namespace kestrane::divination
