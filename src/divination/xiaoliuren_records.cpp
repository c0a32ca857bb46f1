#include "divination/xiaoliuren_records.hpp"

#include <utility>

#include "api/json_readers.hpp"
#include "core/json_strict.hpp"
#include "core/text.hpp"
#include "divination/divination_records.hpp"

namespace kestrane::divination {

bool is_valid_heart_number(std::uint64_t n) {
  if (n < 111 || n > 999) return false;
  for (; n > 0; n /= 10) {
    if (n % 10 == 0) return false;
  }
  return true;
}

Result<XiaoLiuRenSaveInput> validate_xiao_liu_ren_input(XiaoLiuRenSaveInput in) {
  in.category_key = trimmed(in.category_key);
  in.matter = trimmed(in.matter);
  auto qike = validate_qike_time(in.qike_time);
  if (!qike) return err(qike.error());
  in.qike_time = std::move(*qike);
  in.result = trimmed(in.result);
  const bool method_ok = in.method == 1 || in.method == 2;
  const bool heart_ok = in.method == 1 ? in.heart_number && is_valid_heart_number(*in.heart_number)
                                       : !in.heart_number.has_value();
  if (!method_ok || !is_divination_category(in.category_key) ||
      !check_divination_text(in.matter, 300, true) || !check_divination_text(in.result, 255, false) ||
      !heart_ok) {
    return err("INVALID_XIAOLIU_INPUT");
  }
  return in;
}

json xiao_liu_ren_save_body(const XiaoLiuRenSaveInput& in) {
  json body = json::object();
  body["categoryName"] = in.category_key;
  body["heartNumber"] = in.heart_number ? json(*in.heart_number) : json(nullptr);
  body["matter"] = in.matter;
  body["method"] = in.method;
  body["qikeTime"] = in.qike_time;
  body["result"] = in.result;
  return body;
}

std::optional<XiaoLiuRenRecordData> normalize_xiao_liu_ren_record(const json& v, bool include_answer) {
  if (!v.is_object()) return std::nullopt;
  const auto id = api::json_first_i64(v, {"id"});
  const auto method = api::json_first_i64(v, {"method"});
  const auto status = api::json_first_i64(v, {"status"});
  if (!id || !method || *method < 0 || *method > 255 || !status || *status < -2 || *status > 2)
    return std::nullopt;
  const auto qike = api::json_first_string(v, {"qikeTime", "qike_time"}, 128);
  const auto matter = api::json_first_string(v, {"matter"}, 300);
  const auto result = api::json_first_string(v, {"result"}, 255);
  if (!qike || !matter || !result) return std::nullopt;
  if (*id < 1 || (*method != 1 && *method != 2)) return std::nullopt;
  std::optional<std::int64_t> heart;
  if (auto n = api::json_first_i64(v, {"heartNumber", "heart_number"}); n && *n >= 0 && *n <= 65535) {
    if (is_valid_heart_number(static_cast<std::uint64_t>(*n))) heart = n;
  }
  if (*method == 1 && !heart) return std::nullopt;
  const auto category = keep_known_category(api::json_first_string(v, {"categoryName", "category_name"}, 32));
  const auto answer = read_answer_content(v, include_answer);

  XiaoLiuRenRecordData out;
  out.answer_content = answer;
  out.category_key = category;
  out.created_at = api::json_first_string(v, {"createdAt", "created_at"}, 128);
  out.estimated_end_time = api::json_first_string(v, {"estimatedEndTime", "estimated_end_time"}, 128);
  out.heart_number = heart;
  out.id = *id;
  out.matter = *matter;
  out.method = *method;
  out.qike_time = *qike;
  out.result = *result;
  out.status = *status;
  out.updated_at = api::json_first_string(v, {"updatedAt", "updated_at"}, 128);
  return out;
}

}  // namespace kestrane::divination
