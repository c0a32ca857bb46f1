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

AnswerJson optional_int_json(const std::optional<std::int64_t>& n) {
  return n ? AnswerJson(*n) : AnswerJson(nullptr);
}

}  // namespace

std::vector<std::string> meihua_input_fields() {
  return {"categoryKey", "lowerGua?", "matter", "method",    "movingYao?",   "number1?",
          "number2?",    "qikeTime",  "result", "upperGua?", "useTimeForYao"};
}

bool is_trigram_key(std::string_view text) {
  static constexpr std::array<std::string_view, 8> kKeys = {"qian", "dui", "li",  "zhen",
                                                            "xun",  "kan", "gen", "kun"};
  for (auto key : kKeys) {
    if (key == text) return true;
  }
  return false;
}

Result<MeihuaSaveInput> read_meihua_input(const json& record) {
  if (!record.is_object()) return err(invalid_type_text(record, "struct MeihuaSaveInput"));
  MeihuaSaveInput in;
  auto category = input_text(record, "categoryKey");
  if (!category) return err(category.error());
  auto lower = input_opt_text(record, "lowerGua");
  if (!lower) return err(lower.error());
  auto matter = input_text(record, "matter");
  if (!matter) return err(matter.error());
  auto method = input_uint(record, "method", 255);
  if (!method) return err(method.error());
  auto moving = input_opt_uint(record, "movingYao", 255);
  if (!moving) return err(moving.error());
  auto n1 = input_opt_uint(record, "number1", 65535);
  if (!n1) return err(n1.error());
  auto n2 = input_opt_uint(record, "number2", 65535);
  if (!n2) return err(n2.error());
  auto qike = input_text(record, "qikeTime");
  if (!qike) return err(qike.error());
  auto result = input_text(record, "result");
  if (!result) return err(result.error());
  auto upper = input_opt_text(record, "upperGua");
  if (!upper) return err(upper.error());
  auto use_time = input_bool(record, "useTimeForYao");
  if (!use_time) return err(use_time.error());
  in.category_key = std::move(*category);
  in.lower_gua = std::move(*lower);
  in.matter = std::move(*matter);
  in.method = static_cast<std::uint8_t>(*method);
  if (*moving) in.moving_yao = static_cast<std::uint8_t>(**moving);
  if (*n1) in.number1 = static_cast<std::uint16_t>(**n1);
  if (*n2) in.number2 = static_cast<std::uint16_t>(**n2);
  in.qike_time = std::move(*qike);
  in.result = std::move(*result);
  in.upper_gua = std::move(*upper);
  in.use_time_for_yao = *use_time;
  return in;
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

std::optional<AnswerJson> normalize_meihua_record(const json& v, bool include_answer) {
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

  AnswerJson out = AnswerJson::object();
  if (answer) out["answerContent"] = to_answer(*answer);
  out["categoryKey"] = optional_text_json(category);
  out["createdAt"] = optional_text_json(api::json_first_string(v, {"createdAt", "created_at"}, 128));
  out["estimatedEndTime"] =
      optional_text_json(api::json_first_string(v, {"estimatedEndTime", "estimated_end_time"}, 128));
  out["id"] = *id;
  out["lowerGua"] = optional_text_json(gua("lowerGua"));
  out["matter"] = *matter;
  out["method"] = *method;
  out["movingYao"] = optional_int_json(moving);
  out["number1"] = optional_int_json(within(api::json_first_i64(facts, {"number1"}), 1, 999));
  out["number2"] = optional_int_json(within(api::json_first_i64(facts, {"number2"}), 1, 999));
  out["qikeTime"] = *qike;
  out["result"] = *result;
  out["status"] = *status;
  out["updatedAt"] = optional_text_json(api::json_first_string(v, {"updatedAt", "updated_at"}, 128));
  out["upperGua"] = optional_text_json(gua("upperGua"));
  out["useTimeForYao"] = use_time && use_time->is_boolean() && use_time->get<bool>();
  return out;
}

}  // namespace kestrane::divination
