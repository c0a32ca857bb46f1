#include "lingji/hehuo.hpp"

#include <utility>

#include "api/json_readers.hpp"
#include "api/validators.hpp"
#include "core/text.hpp"
#include "lingji/lingji_family.hpp"
#include "lingji/qiming.hpp"

namespace kestrane::lingji {
namespace {

constexpr const char* kInvalidHehuoProfile = "INVALID_HEHUO_PROFILE";
constexpr std::string_view kPartnershipType = "合伙求财";

}  // namespace

Result<HehuoPersonInfoInput> validate_hehuo_person(HehuoPersonInfoInput p) {
  auto location = validate_optional_text(std::move(p.birth_location), 160, kInvalidHehuoProfile);
  if (!location) return err(location.error());
  p.birth_location = std::move(*location);
  auto zone = validate_optional_text(std::move(p.birth_timezone), 80, kInvalidHehuoProfile);
  if (!zone) return err(zone.error());
  p.birth_timezone = std::move(*zone);
  auto checked = check_match_person(std::move(p), kInvalidHehuoProfile);
  if (!checked) return err(checked.error());
  if (checked->birth_timezone && api::has_non_timezone_byte(*checked->birth_timezone))
    return err(kInvalidHehuoProfile);
  return checked;
}

Result<HehuoSaveInput> validate_hehuo_input(HehuoSaveInput in) {
  if (in.persons.size() < 2 || in.persons.size() > 9) return err("INVALID_HEHUO_PERSON_COUNT");
  for (auto& person : in.persons) {
    auto checked = validate_hehuo_person(std::move(person));
    if (!checked) return err(checked.error());
    person = std::move(*checked);
  }
  for (std::size_t i = 0; i < in.persons.size(); ++i)
    for (std::size_t j = i + 1; j < in.persons.size(); ++j)
      if (same_person(in.persons[i], in.persons[j])) return err("INVALID_HEHUO_DUPLICATE_PROFILE");
  auto type =
      api::validate_text_field(std::move(in.partnership_type), 1, 40, "INVALID_HEHUO_PARTNERSHIP_TYPE");
  if (!type || *type != kPartnershipType) return err("INVALID_HEHUO_PARTNERSHIP_TYPE");
  in.partnership_type = std::move(*type);
  return in;
}

json build_hehuo_save_body(const HehuoSaveInput& in) {
  json persons = json::array();
  for (const auto& p : in.persons) {
    json person = match_person_body(p);
    if (p.birth_location) person["birthLocation"] = *p.birth_location;
    if (p.birth_timezone) person["birthTimezone"] = *p.birth_timezone;
    persons.push_back(std::move(person));
  }
  return {{"partnershipType", in.partnership_type}, {"persons", std::move(persons)}};
}

std::optional<HehuoPersonData> normalize_hehuo_partner(const json& item, std::size_t position) {
  HehuoPersonData p;
  p.nickname =
      api::json_first_string(item, {"nickname", "name"}, 80).value_or("#" + std::to_string(position + 1));
  auto bazi = item.is_object()
                  ? api::read_four_pillars_value(api::json_first_key(item, {"bazi", "baziInfo", "bazi_info"}))
                  : std::nullopt;
  if (!bazi) return std::nullopt;
  p.bazi = std::move(*bazi);
  bool present = false;
  auto gender = read_person_gender(item, {"gender", "sex"}, present);
  if (!gender) return std::nullopt;
  p.gender = std::move(*gender);
  auto birth = api::json_first_string(item, {"birthTime", "birth_time"}, 128);
  if (!birth) return std::nullopt;
  p.birth_time = std::move(*birth);
  if (auto id = api::json_first_i64(item, {"baziId", "bazi_id"}); id && *id >= 1) p.bazi_id = id;
  p.birth_location = api::json_first_string(item, {"birthLocation", "birth_location", "location"}, 160);
  p.birth_timezone = api::json_first_string(item, {"birthTimezone", "birth_timezone"}, 80);
  p.is_solar_time = json_first_flag(item, {"isSolarTime", "is_solar_time"});
  p.ming_gong = read_ming_gong(item);
  return p;
}

std::optional<HehuoRecordData> normalize_hehuo_record(const json& v, bool include_report) {
  auto id = api::json_first_i64(v, {"id"});
  if (!id || *id < 1 || !v.is_object()) return std::nullopt;
  const json* member = api::json_first_key(v, {"persons", "partners", "partner_infos"});
  if (!member) return std::nullopt;
  auto list = api::parse_embedded_json(*member);
  if (!list || !list->is_array() || list->size() < 2 || list->size() > 9) return std::nullopt;
  HehuoRecordData r;
  r.id = *id;
  for (std::size_t i = 0; i < list->size(); ++i) {
    auto partner = normalize_hehuo_partner((*list)[i], i);
    if (!partner) return std::nullopt;
    r.persons.push_back(std::move(*partner));
  }
  r.status = read_status(v, 0);
  if (include_report) {
    r.analysis_result =
        api::json_first_value(v, {"analysisResult", "analysis_result", "answerJson", "answer_json"}, true);
    r.answer_content =
        api::json_first_value(v, {"answerContent", "answer_content", "report", "result"}, true);
  }
  r.created_at = api::json_first_string(v, {"createdAt", "created_at"}, 128).value_or("");
  r.estimated_end_time = api::json_first_string(v, {"estimatedEndTime", "estimated_end_time"}, 128);
  if (auto score = api::json_first_f64(v, {"matchScore", "match_score"});
      score && *score >= 0 && *score <= 100)
    r.match_score = score;
  r.partnership_type = api::json_first_string(v, {"partnershipType", "partnership_type"}, 40)
                           .value_or(std::string(kPartnershipType));
  r.updated_at = api::json_first_string(v, {"updatedAt", "updated_at"}, 128);
  r.user_message = api::json_first_string(v, {"userMessage", "user_message"}, 500);
  return r;
}

HehuoRecordData build_hehuo_record_from_input(std::int64_t id, const HehuoSaveInput& in) {
  HehuoRecordData r;
  r.id = id;
  r.status = 0;
  r.partnership_type = in.partnership_type;
  for (const auto& p : in.persons)
    r.persons.push_back(HehuoPersonData{p.bazi, p.bazi_id, p.birth_location, p.birth_time, p.birth_timezone,
                                        p.gender, p.is_solar_time, p.ming_gong, p.nickname});
  return r;
}

Async<Result<HehuoRecordData>> save_hehuo_record(api::AuthState& auth, platform::Services* services,
                                                 HehuoSaveInput input, std::optional<std::string> locale) {
  auto checked = validate_hehuo_input(std::move(input));
  if (!checked) co_return err(checked.error());
  const auto& tool = hehuo_tool();
  auto data = co_await post_save(auth, services, tool, build_hehuo_save_body(*checked), std::move(locale));
  if (!data) co_return err(data.error());
  if (auto record = normalize_hehuo_record(*data, false)) co_return std::move(*record);
  auto id = require_save_id(tool, *data);
  if (!id) co_return err(id.error());
  co_return build_hehuo_record_from_input(*id, *checked);
}

Async<Result<LingjiRecordPageData<HehuoRecordData>>> list_hehuo_records(api::AuthState& auth,
                                                                        platform::Services* services,
                                                                        HehuoListInput q,
                                                                        std::optional<std::string> locale) {
  const auto& tool = hehuo_tool();
  auto query = check_list_query(tool, q, {}, [&]() -> Result<QueryParams> {
    auto status = check_status_list(tool, q.status);
    if (!status) return err(status.error());
    QueryParams params;
    if (*status) params.emplace_back("status", **status);
    return params;
  });
  co_return co_await list_records<HehuoRecordData>(auth, services, tool, std::move(query), std::move(locale),
                                                   normalize_hehuo_record,
                                                   [](const HehuoRecordData&) { return true; });
}

}  // namespace kestrane::lingji
