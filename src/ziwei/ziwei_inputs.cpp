#include "ziwei/ziwei_inputs.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "api/validators.hpp"
#include "core/json_strict.hpp"
#include "core/text.hpp"

namespace kestrane::ziwei {
namespace {

constexpr const char* kBirthRecord = "struct ZiweiBirthInfoInput";
constexpr const char* kRequestRecord = "struct ZiweiGenerateReportInput";
constexpr const char* kPalaceRecord = "struct ZiweiPalaceReadingInput";

// The array form holds every field, optional ones as null; it becomes the
// object form by field order, so both forms are read by one reader.
Result<json> as_record_object(const json& value, const char* record, const std::vector<std::string>& fields) {
  if (value.is_object()) return value;
  if (!value.is_array()) return err(invalid_type_text(value, record));
  if (value.size() < fields.size()) {
    return err("invalid length " + std::to_string(value.size()) + ", expected " + record + " with " +
               std::to_string(fields.size()) + " elements");
  }
  if (value.size() > fields.size())
    return err("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
  json object = json::object();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string name = fields[i];
    if (name.back() == '?') name.pop_back();
    object[name] = value[i];
  }
  return object;
}

// Integers of a fixed width: a JSON integer in range, nothing else.
template <class Int>
Result<Int> integer_field(const json& v, const char* expected) {
  if (!v.is_number_integer()) return err(invalid_type_text(v, expected));
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
      return err("invalid value: integer `" + std::to_string(u) + "`, expected " + expected);
    return static_cast<Int>(u);
  }
  const auto n = v.get<std::int64_t>();
  if (n < static_cast<std::int64_t>(std::numeric_limits<Int>::min()) ||
      n > static_cast<std::int64_t>(std::numeric_limits<Int>::max()))
    return err("invalid value: integer `" + std::to_string(n) + "`, expected " + expected);
  return static_cast<Int>(n);
}

Result<std::string> text_field(const json& v) {
  if (!v.is_string()) return err(invalid_type_text(v, "a string"));
  return v.get<std::string>();
}

// The record's fields are visited in key order (a type error is answered
// where it is met); a missing required field is answered after all of them.
class FieldReader {
 public:
  explicit FieldReader(const json& object) : object_(object) {}

  const json* present(const char* key) const {
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }
  void missing(const char* key) {
    if (!first_missing_) first_missing_ = key;
  }
  void fail(std::string reason) {
    if (!error_) error_ = std::move(reason);
  }
  template <class T>
  void take(Result<T> read, T& out) {
    if (error_) return;
    if (!read) return fail(read.error());
    out = std::move(*read);
  }
  Result<Unit> finish() const {
    if (error_) return err(*error_);
    if (first_missing_) return err(std::string("missing field `") + first_missing_ + "`");
    return Unit{};
  }

 private:
  const json& object_;
  std::optional<std::string> error_;
  const char* first_missing_ = nullptr;
};

template <class T, class Read>
void required(FieldReader& r, const char* key, T& out, Read read) {
  const json* v = r.present(key);
  if (!v) return r.missing(key);
  r.take(read(*v), out);
}

Result<std::optional<ZiweiBirthInfoInput>> optional_birth(const json& v) {
  if (v.is_null()) return std::optional<ZiweiBirthInfoInput>{};
  auto birth = read_birth_info_input(v);
  if (!birth) return err(birth.error());
  return std::optional<ZiweiBirthInfoInput>(std::move(*birth));
}

Result<std::optional<double>> optional_number(const json& v) {
  if (v.is_null()) return std::optional<double>{};
  if (!v.is_number()) return err(invalid_type_text(v, "f64"));
  return std::optional<double>(v.get<double>());
}

Result<bool> boolean_field(const json& v) {
  if (!v.is_boolean()) return err(invalid_type_text(v, "a boolean"));
  return v.get<bool>();
}

const auto u8_field = [](const json& v) { return integer_field<std::uint8_t>(v, "u8"); };
const auto i32_field = [](const json& v) { return integer_field<std::int32_t>(v, "i32"); };
const auto i64_field = [](const json& v) { return integer_field<std::int64_t>(v, "i64"); };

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

std::vector<std::string> birth_info_record_fields() {
  return {"day", "dayDivide", "gender", "hour", "isUnknownTime", "longitude?", "month", "name", "year"};
}

std::vector<std::string> report_request_record_fields() {
  return {"baziId", "birthInfo?", "dayDivide", "reportIndex", "reportType"};
}

std::vector<std::string> palace_reading_record_fields() {
  return {"baziId", "birthInfo?", "palace"};
}

Result<ZiweiBirthInfoInput> read_birth_info_input(const json& value) {
  auto object = as_record_object(value, kBirthRecord, birth_info_record_fields());
  if (!object) return err(object.error());
  FieldReader r(*object);
  ZiweiBirthInfoInput b;
  required(r, "day", b.day, u8_field);
  required(r, "dayDivide", b.day_divide, text_field);
  required(r, "gender", b.gender, text_field);
  required(r, "hour", b.hour, u8_field);
  required(r, "isUnknownTime", b.is_unknown_time, boolean_field);
  if (const json* v = r.present("longitude")) r.take(optional_number(*v), b.longitude);
  required(r, "month", b.month, u8_field);
  required(r, "name", b.name, text_field);
  required(r, "year", b.year, i32_field);
  if (auto done = r.finish(); !done) return err(done.error());
  return b;
}

Result<ZiweiGenerateReportInput> read_report_request_input(const json& value) {
  auto object = as_record_object(value, kRequestRecord, report_request_record_fields());
  if (!object) return err(object.error());
  FieldReader r(*object);
  ZiweiGenerateReportInput in;
  required(r, "baziId", in.bazi_id, i64_field);
  if (const json* v = r.present("birthInfo")) r.take(optional_birth(*v), in.birth_info);
  required(r, "dayDivide", in.day_divide, text_field);
  required(r, "reportIndex", in.report_index, text_field);
  required(r, "reportType", in.report_type, text_field);
  if (auto done = r.finish(); !done) return err(done.error());
  return in;
}

Result<ZiweiPalaceReadingInput> read_palace_reading_input(const json& value) {
  auto object = as_record_object(value, kPalaceRecord, palace_reading_record_fields());
  if (!object) return err(object.error());
  FieldReader r(*object);
  ZiweiPalaceReadingInput in;
  required(r, "baziId", in.bazi_id, i64_field);
  if (const json* v = r.present("birthInfo")) r.take(optional_birth(*v), in.birth_info);
  required(r, "palace", in.palace, text_field);
  if (auto done = r.finish(); !done) return err(done.error());
  return in;
}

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
