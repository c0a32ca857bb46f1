#include "ziwei/ziwei_inputs.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "api/validators.hpp"
#include "core/json_strict.hpp"
#include "core/text.hpp"

namespace kestrane::ziwei {
namespace {

// One number of the index grammar: an optional leading plus sign, then at
// least one decimal digit and nothing else, its value at most `max`.
std::optional<std::uint32_t> index_number(std::string_view text, std::uint32_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > max) return std::nullopt;
  }
  return value;
}

bool in_range(std::optional<std::uint32_t> n, std::uint32_t low, std::uint32_t high) {
  return n && *n >= low && *n <= high;
}

bool has_control(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    auto c = next_scalar(text, pos);
    if (c && is_control(*c)) return true;
  }
  return false;
}

}  // namespace

const std::vector<std::string_view>& ziwei_report_types() {
  static const std::vector<std::string_view> types = {"ziwei_analysis", "ziwei_dayun_analysis",
                                                      "ziwei_liunian_analysis", "ziwei_liuyue_analysis"};
  return types;
}

bool is_ziwei_report_type(std::string_view text) {
  for (auto type : ziwei_report_types())
    if (type == text) return true;
  return false;
}

bool is_valid_report_index(std::string_view type, std::string_view index) {
  constexpr std::uint32_t k16 = 65535, k8 = 255;
  if (type == "ziwei_analysis") return index == "0";
  if (type == "ziwei_dayun_analysis") return in_range(index_number(index, k16), 0, 200);
  if (type == "ziwei_liunian_analysis") return in_range(index_number(index, k16), 1900, 2200);
  if (type == "ziwei_liuyue_analysis") {
    const auto hyphen = index.find('-');
    if (hyphen == std::string_view::npos) return false;
    return in_range(index_number(index.substr(0, hyphen), k16), 1900, 2200) &&
           in_range(index_number(index.substr(hyphen + 1), k8), 1, 12);
  }
  return false;
}

Result<std::string> validate_ziwei_day_divide(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed != "forward" && trimmed != "current") return err(std::string(kInvalidDayDivide));
  return std::string(trimmed);
}

Result<std::string> validate_ziwei_report_type(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (!is_ziwei_report_type(trimmed)) return err(std::string(kInvalidReportType));
  return std::string(trimmed);
}

Result<ZiweiBirthInfoInput> validate_ziwei_birth_info(ZiweiBirthInfoInput b) {
  auto divide = validate_ziwei_day_divide(b.day_divide);
  if (!divide) return err(divide.error());
  b.day_divide = std::move(*divide);
  b.name = std::string(trim_white_space(b.name));
  const bool valid = b.year >= 1900 && b.year <= 2099 && api::is_valid_calendar_day(b.year, b.month, b.day) &&
                     b.hour <= 23 && (b.gender == "male" || b.gender == "female") && !b.name.empty() &&
                     scalar_count(b.name) <= kMaxNameChars && !has_control(b.name) &&
                     (!b.longitude || (std::isfinite(*b.longitude) && std::fabs(*b.longitude) <= 180.0));
  if (!valid) return err(std::string(kInvalidBirthInfo));
  return b;
}

Result<ZiweiGenerateReportInput> validate_ziwei_report_request(ZiweiGenerateReportInput in) {
  if (in.bazi_id < 0) return err(std::string(kInvalidBaziId));
  auto type = validate_ziwei_report_type(in.report_type);
  if (!type) return err(type.error());
  in.report_type = std::move(*type);
  const std::string_view index = trim_white_space(in.report_index);
  if (!is_valid_report_index(in.report_type, index)) return err(std::string(kInvalidReportIndex));
  in.report_index = std::string(index);
  auto divide = validate_ziwei_day_divide(in.day_divide);
  if (!divide) return err(divide.error());
  in.day_divide = std::move(*divide);
  if (in.birth_info) {
    auto birth = validate_ziwei_birth_info(std::move(*in.birth_info));
    if (!birth) return err(birth.error());
    in.birth_info = std::move(*birth);
  }
  if (in.bazi_id == 0 && !in.birth_info) return err(std::string(kBirthInfoRequired));
  // A stored record is named by its id alone.
  if (in.bazi_id >= 1) in.birth_info.reset();
  return in;
}

std::optional<AnswerJson> ziwei_birth_info_to_json(const ZiweiBirthInfoInput& b) {
  if (b.longitude && !std::isfinite(*b.longitude)) return std::nullopt;
  AnswerJson out = AnswerJson::object();
  out["day"] = b.day;
  out["dayDivide"] = b.day_divide;
  out["gender"] = b.gender;
  out["hour"] = b.hour;
  out["isUnknownTime"] = b.is_unknown_time;
  out["longitude"] = b.longitude ? AnswerJson(*b.longitude) : AnswerJson(nullptr);
  out["month"] = b.month;
  out["name"] = b.name;
  out["year"] = b.year;
  return out;
}

}  // namespace kestrane::ziwei
