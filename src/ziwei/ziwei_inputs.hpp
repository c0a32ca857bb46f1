// What the ziwei commands receive from the page: a birth as the chart was
// drawn and a report order. The checks below run before anything is sent, and
// the birth travels to the server as one JSON object with its keys in byte
// order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/answer.hpp"
#include "core/command_records.hpp"
#include "core/result.hpp"

namespace kestrane::ziwei {

using nlohmann::json;

inline constexpr std::string_view kInvalidBaziId = "INVALID_ZIWEI_BAZI_ID";
inline constexpr std::string_view kInvalidReportType = "INVALID_ZIWEI_REPORT_TYPE";
inline constexpr std::string_view kInvalidReportIndex = "INVALID_ZIWEI_REPORT_INDEX";
inline constexpr std::string_view kInvalidDayDivide = "INVALID_ZIWEI_DAY_DIVIDE";
inline constexpr std::string_view kInvalidBirthInfo = "INVALID_ZIWEI_BIRTH_INFO";
inline constexpr std::string_view kBirthInfoRequired = "ZIWEI_BIRTH_INFO_REQUIRED";

inline constexpr std::size_t kMaxNameChars = 80;

// The records (ZiweiBirthInfoInput, ZiweiGenerateReportInput,
// ZiweiPalaceReadingInput) are the command table's; the router reads them.

// The four ziwei report types, in the order the page lists them.
const std::vector<std::string_view>& ziwei_report_types();
bool is_ziwei_report_type(std::string_view text);

// Whether a trimmed report index fits its (trimmed, known) report type.
bool is_valid_report_index(std::string_view report_type, std::string_view index);

Result<std::string> validate_ziwei_day_divide(std::string_view text);
Result<std::string> validate_ziwei_report_type(std::string_view text);
Result<ZiweiBirthInfoInput> validate_ziwei_birth_info(ZiweiBirthInfoInput birth);
Result<ZiweiGenerateReportInput> validate_ziwei_report_request(ZiweiGenerateReportInput request);

// The birth as the server is sent it: the nine keys in byte order,
// `longitude` null when there is none. Nothing for a longitude JSON cannot
// write.
std::optional<AnswerJson> ziwei_birth_info_to_json(const ZiweiBirthInfoInput& birth);

}  // namespace kestrane::ziwei
