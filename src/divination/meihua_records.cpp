#include "divination/meihua_records.hpp"

#include <array>
#include <utility>

#include "api/json_readers.hpp"
#include "api/response.hpp"
#include "core/json_strict.hpp"
#include "divination/divination_records.hpp"

namespace kestrane::divination {
namespace {

constexpr std::size_t kExtraDataTextLimit = 32'768;

std::string decimal_or_empty(const std::optional<std::uint64_t>& n) {
  return n ? std::to_string(*n) : std::string();
}

// The facts object: an object as it is, or a short text holding one.
std::optional<json> meihua_facts(const json& record) {
  const json* extra = api::json_first_key(record, {"extraData", "extra_data"});
  if (!extra) return std::nullopt;
  if (extra->is_object()) return *extra;
  if (!extra->is_string() || extra->get_ref<const std::string&>().size() > kExtraDataTextLimit)
    return std::nullopt;
  auto parsed = api::decode_json_value(extra->get_ref<const std::string&>());
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return parsed;
}

std::optional<std::int64_t> within(std::optional<std::int64_t> n, std::int64_t low, std::int64_t high) {
  if (n && *n >= low && *n <= high) return n;
  return std::nullopt;
}

}  // namespace

bool is_trigram_key(std::string_view text) {
  static constexpr std::array<std::string_view, 8> kKeys = {"qian", "dui", "li",  "zhen",
                                                            "xun",  "kan", "gen", "kun"};
  for (auto key : kKeys) {
    if (key == text) return true;
  }
  return false;
}

Result<MeihuaSaveInput> validate_meihua_input(MeihuaSaveInput in) {
  in.category_key = trimmed(in.category_key);
  in.matter = trimmed(in.matter);
  auto qike = validate_qike_time(in.qike_time);
  if (!qike) return err(qike.error());
  in.qike_time = std::move(*qike);
  in.result = trimmed(in.result);
  if (in.upper_gua) in.upper_gua = trimmed(*in.upper_gua);
  if (in.lower_gua) in.lower_gua = trimmed(*in.lower_gua);

  const auto number_ok = [](const std::optional<std::uint16_t>& n) { return n && *n >= 1 && *n <= 999; };
  bool facts_ok = false;
  switch (in.method) {
    case 1:
      facts_ok = !in.number1 && !in.number2 && !in.upper_gua && !in.lower_gua && !in.moving_yao &&
                 !in.use_time_for_yao;
      break;
    case 2:
      facts_ok =
          number_ok(in.number1) && number_ok(in.number2) && !in.upper_gua && !in.lower_gua && !in.moving_yao;
      break;
    case 3:
      facts_ok = !in.number1 && !in.number2 && in.upper_gua && is_trigram_key(*in.upper_gua) &&
                 in.lower_gua && is_trigram_key(*in.lower_gua) && in.moving_yao && *in.moving_yao >= 1 &&
                 *in.moving_yao <= 6 && !in.use_time_for_yao;
      break;
    default:
      break;
  }
  if (!facts_ok || !is_divination_category(in.category_key) || !check_divination_text(in.matter, 300, true) ||
      !check_divination_text(in.result, 255, false)) {
    return err("INVALID_MEIHUA_INPUT");
  }
  return in;
}

json meihua_save_body(const MeihuaSaveInput& in) {
  json extra = json::object();
  extra["category"] = in.category_key;
  extra["dateTime"] = in.qike_time;
  extra["lowerGua"] = in.lower_gua.value_or("");
  extra["matter"] = in.matter;
  extra["method"] = std::to_string(in.method);
  extra["movingYao"] = decimal_or_empty(in.moving_yao);
  extra["number1"] = decimal_or_empty(in.number1);
  extra["number2"] = decimal_or_empty(in.number2);
  extra["upperGua"] = in.upper_gua.value_or("");
  extra["useTimeForYao"] = in.use_time_for_yao;
  json body = json::object();
  body["categoryName"] = in.category_key;
  body["extraData"] = std::move(extra);
  body["matter"] = in.matter;
  body["method"] = in.method;
  body["qikeTime"] = in.qike_time;
  body["result"] = in.result;
  return body;
}

std::optional<MeihuaRecordData> normalize_meihua_record(const json& v, bool include_answer) {
  if (!v.is_object()) return std::nullopt;
  const auto id = api::json_first_i64(v, {"id"});
  const auto method = api::json_first_i64(v, {"method"});
  const auto status = api::json_first_i64(v, {"status"});
  if (!id || *id < 1 || !method || *method < 1 || *method > 3 || !status || *status < -2 || *status > 2)
    return std::nullopt;
  const auto qike = api::json_first_string(v, {"qikeTime", "qike_time"}, 128);
  const auto matter = api::json_first_string(v, {"matter"}, 300);
  const auto result = api::json_first_string(v, {"result"}, 255);
  if (!qike || !matter || !result) return std::nullopt;

  const json facts = meihua_facts(v).value_or(json::object());
  std::optional<std::string> category;
  if (api::json_first_key(facts, {"category"}))
    category = keep_known_category(api::json_first_string(facts, {"category"}, 32));
  else
    category = keep_known_category(api::json_first_string(v, {"categoryName", "category_name"}, 32));
  const auto moving = within(api::json_first_i64(facts, {"movingYao"}), 1, 6);
  const json* use_time = api::json_first_key(facts, {"useTimeForYao"});
  auto gua = [&](const char* key) {
    auto text = api::json_first_string(facts, {key}, 12);
    return text && is_trigram_key(*text) ? text : std::nullopt;
  };
  const auto answer = read_answer_content(v, include_answer);

  MeihuaRecordData out;
  out.answer_content = answer;
  out.category_key = category;
  out.created_at = api::json_first_string(v, {"createdAt", "created_at"}, 128);
  out.estimated_end_time = api::json_first_string(v, {"estimatedEndTime", "estimated_end_time"}, 128);
  out.id = *id;
  out.lower_gua = gua("lowerGua");
  out.matter = *matter;
  out.method = *method;
  out.moving_yao = moving;
  out.number1 = within(api::json_first_i64(facts, {"number1"}), 1, 999);
  out.number2 = within(api::json_first_i64(facts, {"number2"}), 1, 999);
  out.qike_time = *qike;
  out.result = *result;
  out.status = *status;
  out.updated_at = api::json_first_string(v, {"updatedAt", "updated_at"}, 128);
  out.upper_gua = gua("upperGua");
  out.use_time_for_yao = use_time && use_time->is_boolean() && use_time->get<bool>();
  return out;
}

}  // namespace kestrane::divination
