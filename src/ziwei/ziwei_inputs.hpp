// What the ziwei commands receive from the page: a birth as the chart was
// drawn and a report order. Both arrive as JSON objects or as arrays in field
// order; the checks below run before anything is sent, and the birth travels
// to the server as one JSON object with its keys in byte order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/answer.hpp"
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

struct ZiweiBirthInfoInput {
  std::uint8_t day = 0;
  std::string day_divide;
  std::string gender;
  std::uint8_t hour = 0;
  bool is_unknown_time = false;
  std::optional<double> longitude;
  std::uint8_t month = 0;
  std::string name;
  std::int32_t year = 0;
  bool operator==(const ZiweiBirthInfoInput&) const = default;
};

struct ZiweiGenerateReportInput {
  std::int64_t bazi_id = 0;
  std::optional<ZiweiBirthInfoInput> birth_info;
  std::string day_divide;
  std::string report_index;
  std::string report_type;
  bool operator==(const ZiweiGenerateReportInput&) const = default;
};

struct ZiweiPalaceReadingInput {
  std::int64_t bazi_id = 0;
  std::optional<ZiweiBirthInfoInput> birth_info;
  std::string palace;
  bool operator==(const ZiweiPalaceReadingInput&) const = default;
};

// Field names in element order of the array form ('?' marks an optional
// field), for the router's reading of a top-level record argument.
std::vector<std::string> birth_info_record_fields();
std::vector<std::string> report_request_record_fields();
std::vector<std::string> palace_reading_record_fields();

// Readers of one argument value (object or array form). The error is the
// reader's reason, as the router words it.
Result<ZiweiBirthInfoInput> read_birth_info_input(const json& value);
Result<ZiweiGenerateReportInput> read_report_request_input(const json& value);
Result<ZiweiPalaceReadingInput> read_palace_reading_input(const json& value);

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
