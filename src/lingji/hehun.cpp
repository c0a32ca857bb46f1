#include "lingji/hehun.hpp"

#include <utility>

#include "api/json_readers.hpp"
#include "api/validators.hpp"
#include "lingji/lingji_family.hpp"

namespace kestrane::lingji {
namespace {

constexpr const char* kInvalidHehunProfile = "INVALID_HEHUN_PROFILE";

HehunPersonData person_data(const HehunPersonInfoInput& p) {
  return HehunPersonData{p.bazi, p.bazi_id, p.birth_time, p.gender, p.is_solar_time, p.ming_gong, p.nickname};
}

}  // namespace

Result<HehunSaveInput> validate_hehun_input(HehunSaveInput in) {
  auto first = check_match_person(std::move(in.person1), kInvalidHehunProfile);
  if (!first) return err(first.error());
  auto second = check_match_person(std::move(in.person2), kInvalidHehunProfile);
  if (!second) return err(second.error());
  if (same_person(*first, *second)) return err("INVALID_HEHUN_SAME_PROFILE");
  in.person1 = std::move(*first);
  in.person2 = std::move(*second);
  return in;
}

json build_hehun_save_body(const HehunSaveInput& in) {
  return {{"person1", match_person_body(in.person1)}, {"person2", match_person_body(in.person2)}};
}

std::optional<HehunPersonData> normalize_hehun_person(const json& record, int number) {
  const std::string nested_key = "person" + std::to_string(number);
  const std::string nested_snake = "person_" + std::to_string(number);
  std::optional<json> nested;
  if (const json* n = api::json_first_key(record, {nested_key, nested_snake}))
    nested = api::parse_embedded_json(*n);
  // Flat spellings: camelCase and snake_case for person `number`.
  const std::string p = "person" + std::to_string(number);
  // The record's member under the first present flat spelling.
  const auto first_key = [&](std::initializer_list<std::string> keys) -> const json* {
    if (!record.is_object()) return nullptr;
    for (const auto& key : keys)
      if (auto it = record.find(key); it != record.end()) return &*it;
    return nullptr;
  };
  const auto flat_text = [&](std::initializer_list<std::string> keys,
                             std::size_t cap) -> std::optional<std::string> {
    const json* v = first_key(keys);
    if (!v) return std::nullopt;
    return api::json_first_string(json{{"v", *v}}, {"v"}, cap);
  };

  HehunPersonData out;
  std::optional<std::string> nickname;
  if (nested) nickname = api::json_first_string(*nested, {"nickname", "name"}, 80);
  if (!nickname) nickname = flat_text({p + "Name", p + "_name", p + "Nickname", p + "_nickname"}, 80);
  if (!nickname) return std::nullopt;
  out.nickname = std::move(*nickname);

  std::optional<std::string> bazi;
  if (nested && nested->is_object())
    bazi = api::read_four_pillars_value(api::json_first_key(*nested, {"bazi", "baziInfo", "bazi_info"}));
  if (!bazi)
    bazi =
        api::read_four_pillars_value(first_key({p + "Bazi", p + "_bazi", p + "BaziInfo", p + "_bazi_info"}));
  if (!bazi) return std::nullopt;
  out.bazi = std::move(*bazi);

  bool present = false;
  std::optional<std::string> gender;
  if (nested) {
    gender = read_person_gender(*nested, {"gender", "sex"}, present);
    if (present && !gender) return std::nullopt;
  }
  if (!present) {
    const json* g = first_key({p + "Gender", p + "_gender", p + "Sex", p + "_sex"});
    if (g) gender = read_person_gender(json{{"g", *g}}, {"g"}, present);
  }
  if (!gender) return std::nullopt;
  out.gender = std::move(*gender);

  std::optional<std::string> birth;
  if (nested) birth = api::json_first_string(*nested, {"birthTime", "birth_time"}, 128);
  if (!birth) birth = flat_text({p + "BirthTime", p + "_birth_time", p + "Birthday", p + "_birthday"}, 128);
  if (!birth) return std::nullopt;
  out.birth_time = std::move(*birth);

  std::optional<std::int64_t> bazi_id;
  if (nested) bazi_id = api::json_first_i64(*nested, {"baziId", "bazi_id"});
  if (!bazi_id) {
    if (const json* id = first_key({p + "BaziId", p + "_bazi_id"}))
      bazi_id = api::json_first_i64(json{{"i", *id}}, {"i"});
  }
  if (bazi_id && *bazi_id >= 1) out.bazi_id = bazi_id;

  if (nested) {
    out.is_solar_time = json_first_flag(*nested, {"isSolarTime", "is_solar_time"});
  } else if (const json* flag = first_key({p + "IsSolarTime", p + "_is_solar_time"})) {
    out.is_solar_time = json_first_flag(json{{"f", *flag}}, {"f"});
  }

  if (nested) out.ming_gong = read_ming_gong(*nested);
  if (out.ming_gong.empty()) {
    if (const json* m = first_key({p + "MingGong", p + "_ming_gong"}))
      out.ming_gong = read_ming_gong(json{{"mingGong", *m}});
  }
  return out;
}

std::optional<HehunRecordData> normalize_hehun_record(const json& v, bool include_report) {
  auto id = api::json_first_i64(v, {"id"});
  if (!id || *id < 1) return std::nullopt;
  auto person1 = normalize_hehun_person(v, 1);
  if (!person1) return std::nullopt;
  auto person2 = normalize_hehun_person(v, 2);
  if (!person2) return std::nullopt;
  HehunRecordData r;
  r.id = *id;
  r.person1 = std::move(*person1);
  r.person2 = std::move(*person2);
  r.status = read_status(v, 0);
  auto type = api::json_first_string(v, {"matchType", "match_type"}, 24);
  r.match_type = type && (*type == "pool" || *type == "celebrity" || *type == "archive") ? *type : "archive";
  if (include_report && v.is_object()) {
    if (const json* a =
            api::json_first_key(v, {"answerJson", "answer_json", "analysisResult", "analysis_result"})) {
      json taken = api::parse_embedded_json(*a).value_or(*a);
      const std::size_t size = taken.dump(-1, ' ', false, json::error_handler_t::replace).size();
      if (size >= 1 && size <= api::kEmbeddedJsonLimit) r.analysis_result = std::move(taken);
    }
    r.answer_content =
        api::json_first_value(v, {"answerContent", "answer_content", "report", "result"}, true);
  }
  r.compatibility_type = api::json_first_string(v, {"compatibilityType", "compatibility_type"}, 100);
  r.created_at = api::json_first_string(v, {"createdAt", "created_at"}, 128).value_or("");
  r.estimated_end_time = api::json_first_string(v, {"estimatedEndTime", "estimated_end_time"}, 128);
  r.match_level = api::json_first_string(v, {"matchLevel", "match_level"}, 50);
  if (auto score = api::json_first_f64(v, {"matchScore", "match_score"});
      score && *score >= 0 && *score <= 100)
    r.match_score = score;
  if (auto version = api::json_first_i64(v, {"scoreAlgoVersion", "score_algo_version"});
      version && *version >= 1 && *version <= 20)
    r.score_algo_version = version;
  r.updated_at = api::json_first_string(v, {"updatedAt", "updated_at"}, 128);
  return r;
}

HehunRecordData build_hehun_record_from_input(std::int64_t id, const HehunSaveInput& in) {
  HehunRecordData r;
  r.id = id;
  r.status = 0;
  r.person1 = person_data(in.person1);
  r.person2 = person_data(in.person2);
  r.match_type = "archive";
  r.compatibility_type = "八字合婚";
  return r;
}

Async<Result<HehunRecordData>> save_hehun_record(api::AuthState& auth, platform::Services* services,
                                                 HehunSaveInput input, std::optional<std::string> locale) {
  auto checked = validate_hehun_input(std::move(input));
  if (!checked) co_return err(checked.error());
  const auto& tool = hehun_tool();
  auto data = co_await post_save(auth, services, tool, build_hehun_save_body(*checked), std::move(locale));
  if (!data) co_return err(data.error());
  if (auto record = normalize_hehun_record(*data, false)) co_return std::move(*record);
  auto id = require_save_id(tool, *data);
  if (!id) co_return err(id.error());
  co_return build_hehun_record_from_input(*id, *checked);
}

Async<Result<LingjiRecordPageData<HehunRecordData>>> list_hehun_records(api::AuthState& auth,
                                                                        platform::Services* services,
                                                                        HehunListInput q,
                                                                        std::optional<std::string> locale) {
  const auto& tool = hehun_tool();
  // Only the user's own archive matches: asked for, and any other kind the
  // server still returns is dropped.
  auto query = check_list_query(tool, q, {{"matchType", "archive"}}, [&]() -> Result<QueryParams> {
    auto status = check_status_list(tool, q.status);
    if (!status) return err(status.error());
    QueryParams params;
    if (*status) params.emplace_back("status", **status);
    return params;
  });
  co_return co_await list_records<HehunRecordData>(
      auth, services, tool, std::move(query), std::move(locale), normalize_hehun_record,
      [](const HehunRecordData& r) { return r.match_type == "archive"; });
}

}  // namespace kestrane::lingji
