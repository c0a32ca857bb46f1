#include "divination/qimen_records.hpp"

#include <array>
#include <utility>

#include "api/json_readers.hpp"
#include "core/json_strict.hpp"
#include "divination/divination_records.hpp"

namespace kestrane::divination {

bool is_qimen_purpose(std::string_view text) {
  static constexpr std::array<std::string_view, 8> kPurposes = {"事业", "财运", "婚姻", "健康",
                                                                "学业", "出行", "失物", "综合"};
  for (auto purpose : kPurposes) {
    if (purpose == text) return true;
  }
  return false;
}

bool is_client_ref(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (char c : text) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::optional<json> check_qimen_pan(const json& value) {
  if (!value.is_object()) return std::nullopt;
  for (const char* key : {"basicInfo", "siZhu", "juShu", "jiuGongAnalysis"}) {
    auto it = value.find(key);
    if (it == value.end() || !it->is_object()) return std::nullopt;
  }
  const std::size_t size = value.dump(-1, ' ', false, json::error_handler_t::replace).size();
  if (size < 1 || size > kMaxPanBytes) return std::nullopt;
  return value;
}

Result<QimenSaveInput> validate_qimen_save_input(QimenSaveInput in) {
  in.category_key = trimmed(in.category_key);
  in.client_ref = trimmed(in.client_ref);
  auto divine_at = validate_qike_time(in.divine_at);
  if (!divine_at) return err(divine_at.error());
  in.divine_at = std::move(*divine_at);
  in.matter = trimmed(in.matter);
  in.purpose = trimmed(in.purpose);
  auto pan = check_qimen_pan(in.pan);
  if (!pan) return err("INVALID_QIMEN_PAN");
  in.pan = std::move(*pan);
  if (!is_divination_category(in.category_key) || !is_client_ref(in.client_ref) ||
      !check_divination_text(in.matter, 300, true) || !is_qimen_purpose(in.purpose) ||
      (in.late_zi_sect != 1 && in.late_zi_sect != 2)) {
    return err("INVALID_QIMEN_INPUT");
  }
  return in;
}

json qimen_save_body(const QimenSaveInput& in) {
  json body = json::object();
  body["category"] = in.category_key;
  body["clientRef"] = in.client_ref;
  body["divineAt"] = in.divine_at;
  body["lateZiSect"] = in.late_zi_sect;
  body["matter"] = in.matter;
  body["pan"] = in.pan;
  body["purpose"] = in.purpose;
  return body;
}

std::optional<QimenRecordData> normalize_qimen_record(const json& v, bool include_answer) {
  if (!v.is_object()) return std::nullopt;
  const auto id = api::json_first_i64(v, {"id"});
  if (!id || *id < 1) return std::nullopt;
  const auto ref = api::json_first_string(v, {"clientRef", "client_ref"}, 64);
  if (!ref || !is_client_ref(*ref)) return std::nullopt;
  const auto divine_at = api::json_first_string(v, {"divineAt", "divine_at"}, 128);
  if (!divine_at) return std::nullopt;
  const auto sect = api::json_first_i64(v, {"lateZiSect", "late_zi_sect"});
  if (!sect || (*sect != 1 && *sect != 2)) return std::nullopt;
  const auto matter = api::json_first_string(v, {"matter"}, 300);
  if (!matter) return std::nullopt;
  auto pan_member = v.find("pan");
  if (pan_member == v.end()) return std::nullopt;
  auto pan = check_qimen_pan(*pan_member);
  if (!pan) return std::nullopt;
  const auto status = api::json_first_i64(v, {"status"});
  if (!status || *status < -2 || *status > 2) return std::nullopt;
  const auto answer = read_answer_content(v, include_answer);
  auto purpose = api::json_first_string(v, {"purpose"}, 50);
  if (purpose && !is_qimen_purpose(*purpose)) purpose.reset();

  QimenRecordData out;
  out.answer_content = answer;
  out.category_key = keep_known_category(api::json_first_string(v, {"category"}, 32));
  out.client_ref = *ref;
  out.created_at = api::json_first_string(v, {"createdAt", "created_at"}, 128);
  out.divine_at = *divine_at;
  out.estimated_end_time = api::json_first_string(v, {"estimatedEndTime", "estimated_end_time"}, 128);
  out.id = *id;
  out.late_zi_sect = *sect;
  out.matter = *matter;
  out.pan = std::move(*pan);
  out.purpose = std::move(purpose);
  out.status = *status;
  out.updated_at = api::json_first_string(v, {"updatedAt", "updated_at"}, 128);
  return out;
}

}  // namespace kestrane::divination
