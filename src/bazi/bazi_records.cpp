#include "bazi/bazi_records.hpp"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "api/json_readers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "api/session.hpp"
#include "api/validators.hpp"
#include "api/web_url.hpp"
#include "core/json_strict.hpp"
#include "core/text.hpp"
#include "platform/services.hpp"

namespace kestrane::bazi {
namespace {

constexpr std::string_view kListLabel = "档案读取";
constexpr std::string_view kSaveLabel = "档案保存";
constexpr std::string_view kDeleteLabel = "档案删除";
constexpr std::chrono::milliseconds kRecordTimeout{20000};
constexpr std::size_t kMaxBodyDepth = 127;
constexpr const char* kCoordinateMismatch =
    "data did not match any variant of untagged enum BaziCoordinateData";
constexpr const char* kTagMismatch = "data did not match any variant of untagged enum BaziTagData";

// The fields of a server record in declaration order, with the keys each
// accepts (exactly, case included).
enum class Field {
  bazi,
  bazi_id,
  birth_location,
  birth_latitude,
  birth_longitude,
  birth_time,
  birth_timezone,
  category,
  gender,
  id,
  location,
  is_default,
  is_dst,
  is_solar_time,
  is_south,
  is_unknown_time,
  name,
  note,
  solar_time,
  tags,
  updated_at,
  uuid,
};

struct FieldKeys {
  Field field;
  std::string_view declared;
  std::vector<std::string_view> keys;
};

const std::vector<FieldKeys>& record_fields() {
  static const std::vector<FieldKeys> fields = {
      {Field::bazi, "bazi", {"bazi"}},
      {Field::bazi_id, "baziId", {"baziId", "bazi_id"}},
      {Field::birth_location, "birthLocation", {"birthLocation", "birth_location"}},
      {Field::birth_latitude, "birthLatitude", {"birthLatitude", "birth_latitude"}},
      {Field::birth_longitude, "birthLongitude", {"birthLongitude", "birth_longitude"}},
      {Field::birth_time, "birthTime", {"birthTime", "birth_time"}},
      {Field::birth_timezone, "birthTimezone", {"birthTimezone"}},
      {Field::category, "category", {"category"}},
      {Field::gender, "gender", {"gender"}},
      {Field::id, "id", {"id"}},
      {Field::location, "location", {"location"}},
      {Field::is_default, "isDefault", {"isDefault", "is_default"}},
      {Field::is_dst, "isDst", {"isDST", "isDst", "is_dst"}},
      {Field::is_solar_time, "isSolarTime", {"isSolarTime", "is_solar_time"}},
      {Field::is_south, "isSouth", {"isSouth", "is_south"}},
      {Field::is_unknown_time, "isUnknownTime", {"isUnknownTime", "is_unknown_time"}},
      {Field::name, "name", {"name"}},
      {Field::note, "note", {"note"}},
      {Field::solar_time, "solarTime", {"solarTime", "solar_time"}},
      {Field::tags, "tags", {"tags"}},
      {Field::updated_at, "updatedAt", {"updatedAt", "updated_at"}},
      {Field::uuid, "uuid", {"uuid"}},
  };
  return fields;
}

Error invalid_type(const json& v, std::string_view expected) {
  return err(invalid_type_text(v, expected));
}

Result<std::string> read_text(const json& v) {
  if (!v.is_string()) return invalid_type(v, "a string");
  return v.get<std::string>();
}

Result<std::optional<std::string>> read_optional_text(const json& v) {
  if (v.is_null()) return std::optional<std::string>();
  auto text = read_text(v);
  if (!text) return err(text.error());
  return std::optional<std::string>(std::move(*text));
}

Result<bool> read_flag(const json& v) {
  if (!v.is_boolean()) return invalid_type(v, "a boolean");
  return v.get<bool>();
}

// A signed 64-bit integer: fractions (5.0 too), texts and larger integers fail.
Result<std::int64_t> read_i64(const json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return err("invalid value: integer `" + std::to_string(u) + "`, expected i64");
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return invalid_type(v, "i64");
}

Result<std::uint64_t> read_unsigned(const json& v, std::uint64_t max, std::string_view expected) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > max)
      return err("invalid value: integer `" + std::to_string(u) + "`, expected " + std::string(expected));
    return u;
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0 && static_cast<std::uint64_t>(n) <= max) return static_cast<std::uint64_t>(n);
    return err("invalid value: integer `" + std::to_string(n) + "`, expected " + std::string(expected));
  }
  return invalid_type(v, expected);
}

Result<Unit> read_field(BaziRecordData& r, Field field, const json& v) {
  auto set_text = [&](std::string& out) -> Result<Unit> {
    auto t = read_text(v);
    if (!t) return err(t.error());
    out = std::move(*t);
    return Unit{};
  };
  auto set_optional_text = [&](std::optional<std::string>& out) -> Result<Unit> {
    auto t = read_optional_text(v);
    if (!t) return err(t.error());
    out = std::move(*t);
    return Unit{};
  };
  auto set_flag = [&](bool& out) -> Result<Unit> {
    auto b = read_flag(v);
    if (!b) return err(b.error());
    out = *b;
    return Unit{};
  };
  auto set_coordinate = [&](std::optional<BaziCoordinateData>& out) -> Result<Unit> {
    if (v.is_null()) {
      out.reset();
      return Unit{};
    }
    auto c = read_bazi_coordinate(v);
    if (!c) return err(c.error());
    out = std::move(*c);
    return Unit{};
  };
  switch (field) {
    case Field::bazi:
      return set_text(r.bazi);
    case Field::bazi_id: {
      if (v.is_null()) {
        r.bazi_id.reset();
        return Unit{};
      }
      auto id = read_i64(v);
      if (!id) return err(id.error());
      r.bazi_id = *id;
      return Unit{};
    }
    case Field::birth_location:
      return set_text(r.birth_location);
    case Field::birth_latitude:
      return set_coordinate(r.birth_latitude);
    case Field::birth_longitude:
      return set_coordinate(r.birth_longitude);
    case Field::birth_time:
      return set_optional_text(r.birth_time);
    case Field::birth_timezone:
      return set_text(r.birth_timezone);
    case Field::category:
      return set_text(r.category);
    case Field::gender:
      return set_text(r.gender);
    case Field::id:
      if (v.is_null())
        r.id.reset();
      else
        r.id = v;
      return Unit{};
    case Field::location:
      return set_text(r.location);
    case Field::is_default:
      return set_flag(r.is_default);
    case Field::is_dst:
      return set_flag(r.is_dst);
    case Field::is_solar_time:
      return set_flag(r.is_solar_time);
    case Field::is_south:
      return set_flag(r.is_south);
    case Field::is_unknown_time:
      return set_flag(r.is_unknown_time);
    case Field::name:
      return set_text(r.name);
    case Field::note:
      return set_optional_text(r.note);
    case Field::solar_time:
      return set_optional_text(r.solar_time);
    case Field::tags: {
      if (!v.is_array()) return invalid_type(v, "a sequence");
      std::vector<std::string> tags;
      for (const auto& item : v) {
        auto tag = read_bazi_tag(item);
        if (!tag) return err(tag.error());
        tags.push_back(std::move(*tag));
      }
      r.tags = std::move(tags);
      return Unit{};
    }
    case Field::updated_at:
      return set_optional_text(r.updated_at);
    case Field::uuid:
      return set_optional_text(r.uuid);
  }
  return Unit{};
}

std::string id_text(const json& id) {
  // Integers print without a fraction, fractions in their shortest form.
  return id.dump();
}

bool is_blank(std::string_view text) {
  return trim_white_space(text).empty();
}

std::string remove_white_space(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    auto c = next_scalar(text, pos);
    if (!c) {
      out.append(text.substr(start, 1));
      pos = start + 1;
      continue;
    }
    if (!is_white_space(*c)) out.append(text.substr(start, pos - start));
  }
  return out;
}

bool has_control(std::string_view text, std::u32string_view allowed = {}) {
  for (char32_t c : decode_scalars(text)) {
    if (is_control(c) && allowed.find(c) == std::u32string_view::npos) return true;
  }
  return false;
}

bool is_id_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::optional<double> coordinate_number(const std::optional<BaziCoordinateData>& c) {
  if (!c) return std::nullopt;
  if (const double* d = std::get_if<double>(&c->value)) {
    if (!std::isfinite(*d)) return std::nullopt;
    return *d;
  }
  return api::parse_number_or_text(json(std::get<std::string>(c->value)));
}

api::ServerCommand record_command(std::string method, std::string path, std::string_view label,
                                  std::string_view network_code, api::SessionSnapshot session,
                                  std::optional<std::string> locale) {
  auto command =
      api::signed_command(std::move(method), std::move(path), label, network_code, std::move(locale));
  command.session = std::move(session);
  command.timeout = kRecordTimeout;
  return command;
}

platform::SecretStore* secrets_of(platform::Services* services) {
  return services ? services->secrets : nullptr;
}

}  // namespace

Result<BaziCoordinateData> read_bazi_coordinate(const json& value) {
  if (value.is_number()) return BaziCoordinateData{value.get<double>()};
  if (value.is_string()) return BaziCoordinateData{value.get<std::string>()};
  return err(kCoordinateMismatch);
}

Result<std::string> read_bazi_tag(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_object()) {
    auto name = value.find("name");
    if (name != value.end() && name->is_string()) return name->get<std::string>();
  }
  return err(kTagMismatch);
}

Result<BaziRecordData> read_bazi_record(const json& value) {
  const auto& fields = record_fields();
  BaziRecordData record;
  if (value.is_array()) {
    if (value.size() > fields.size()) {
      return err("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
      auto read = read_field(record, fields[i].field, value[i]);
      if (!read) return err(read.error());
    }
    return record;
  }
  if (!value.is_object()) return invalid_type(value, "struct BaziRecordData");
  for (const auto& field : fields) {
    const json* found = nullptr;
    for (auto key : field.keys) {
      auto it = value.find(std::string(key));
      if (it == value.end()) continue;
      if (found) return err("duplicate field `" + std::string(field.declared) + "`");
      found = &*it;
    }
    if (!found) continue;
    auto read = read_field(record, field.field, *found);
    if (!read) return err(read.error());
  }
  return record;
}

Result<BaziListPaginationData> read_bazi_list_pagination(const json& value) {
  static const std::vector<std::string_view> keys = {"limit", "page", "total", "totalPages"};
  constexpr std::uint64_t u32max = std::numeric_limits<std::uint32_t>::max();
  constexpr std::uint64_t u64max = std::numeric_limits<std::uint64_t>::max();
  BaziListPaginationData pagination;
  auto set = [&](std::size_t index, const json& v) -> Result<Unit> {
    auto n = read_unsigned(v, index == 2 ? u64max : u32max, index == 2 ? "u64" : "u32");
    if (!n) return err(n.error());
    switch (index) {
      case 0:
        pagination.limit = static_cast<std::uint32_t>(*n);
        break;
      case 1:
        pagination.page = static_cast<std::uint32_t>(*n);
        break;
      case 2:
        pagination.total = *n;
        break;
      default:
        pagination.total_pages = static_cast<std::uint32_t>(*n);
    }
    return Unit{};
  };
  if (value.is_array()) {
    if (value.size() > keys.size())
      return err("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
    for (std::size_t i = 0; i < value.size(); ++i) {
      auto r = set(i, value[i]);
      if (!r) return err(r.error());
    }
    return pagination;
  }
  if (!value.is_object()) return invalid_type(value, "struct BaziListPaginationData");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto it = value.find(std::string(keys[i]));
    if (it == value.end()) continue;
    auto r = set(i, *it);
    if (!r) return err(r.error());
  }
  return pagination;
}

Result<BaziListData> read_bazi_list_data(const json& value) {
  BaziListData data;
  auto read_list = [&](const json& v) -> Result<Unit> {
    if (!v.is_array()) return invalid_type(v, "a sequence");
    for (const auto& item : v) {
      if (api::holds_lone_surrogate_mark(item)) continue;
      auto record = read_bazi_record(item);
      if (!record) return err(record.error());
      data.list.push_back(std::move(*record));
    }
    return Unit{};
  };
  auto read_pagination = [&](const json& v) -> Result<Unit> {
    if (v.is_null()) return Unit{};
    auto p = read_bazi_list_pagination(v);
    if (!p) return err(p.error());
    data.pagination = *p;
    return Unit{};
  };
  if (value.is_array()) {
    // In the array form the pagination (null or not) must be there.
    if (value.size() < 2)
      return err("invalid length " + std::to_string(value.size()) +
                 ", expected struct BaziListData with 2 elements");
    if (value.size() > 2)
      return err("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
    auto l = read_list(value[0]);
    if (!l) return err(l.error());
    auto p = read_pagination(value[1]);
    if (!p) return err(p.error());
    return data;
  }
  if (!value.is_object()) return invalid_type(value, "struct BaziListData");
  if (auto it = value.find("list"); it != value.end()) {
    auto l = read_list(*it);
    if (!l) return err(l.error());
  }
  if (auto it = value.find("pagination"); it != value.end()) {
    auto p = read_pagination(*it);
    if (!p) return err(p.error());
  }
  return data;
}

std::vector<std::string> collect_bazi_record_tags(const std::vector<std::string>& tags) {
  std::vector<std::string> kept;
  for (const auto& raw : tags) {
    if (kept.size() == kMaxRecordTags) break;
    const std::string_view trimmed = trim_white_space(raw);
    if (trimmed.empty()) continue;
    std::string tag;
    std::size_t pos = 0;
    std::size_t count = 0;
    while (pos < trimmed.size() && count < kMaxRecordTagChars) {
      const std::size_t start = pos;
      if (!next_scalar(trimmed, pos)) pos = start + 1;
      tag.append(trimmed.substr(start, pos - start));
      ++count;
    }
    kept.push_back(std::move(tag));
  }
  return kept;
}

BaziRecordItemData normalize_bazi_record(BaziRecordData r) {
  std::string id;
  if (r.id && r.id->is_number()) {
    id = id_text(*r.id);
  } else if (r.id && r.id->is_string() && !is_blank(r.id->get_ref<const std::string&>())) {
    id = r.id->get<std::string>();
  } else if (r.uuid && !is_blank(*r.uuid)) {
    id = *r.uuid;
  } else if (r.bazi_id) {
    id = std::to_string(*r.bazi_id);
  } else {
    id = "unknown-record";
  }
  std::string place = is_blank(r.birth_location) ? std::move(r.location) : std::move(r.birth_location);

  BaziRecordItemData item;
  item.bazi = std::move(r.bazi);
  item.birth_latitude = coordinate_number(r.birth_latitude);
  item.birth_location = std::move(place);
  item.birth_longitude = coordinate_number(r.birth_longitude);
  item.birth_time = std::move(r.birth_time);
  item.birth_timezone = std::move(r.birth_timezone);
  item.category = std::move(r.category);
  item.gender = std::move(r.gender);
  item.id = std::move(id);
  item.is_default = r.is_default;
  item.is_dst = r.is_dst;
  item.is_solar_time = r.is_solar_time;
  item.is_south = r.is_south;
  item.is_unknown_time = r.is_unknown_time;
  item.name = std::move(r.name);
  item.note = std::move(r.note);
  item.server_id = r.bazi_id;
  item.solar_time = std::move(r.solar_time);
  item.tags = collect_bazi_record_tags(r.tags);
  item.updated_at = std::move(r.updated_at);
  return item;
}

BaziRecordPageData bazi_record_page(BaziListData data, std::uint32_t sent_limit, std::uint32_t sent_page) {
  std::uint64_t limit = sent_limit;
  std::uint64_t page = sent_page;
  std::uint64_t total = data.list.size();
  std::uint64_t total_pages = data.list.empty() ? 0 : 1;
  if (data.pagination) {
    limit = data.pagination->limit;
    page = data.pagination->page;
    total = data.pagination->total;
    total_pages = data.pagination->total_pages;
  }
  if (limit == 0) limit = 1;
  if (page == 0) page = 1;
  BaziRecordPageData answer;
  // Never more than was asked for: a server that sends thousands would have
  // the page draw them all.
  if (data.list.size() > sent_limit) data.list.resize(sent_limit);
  for (auto& record : data.list) answer.items.push_back(normalize_bazi_record(std::move(record)));
  answer.limit = static_cast<std::int64_t>(limit);
  answer.page = static_cast<std::int64_t>(page);
  answer.total = static_cast<std::int64_t>(total);
  answer.total_pages = static_cast<std::int64_t>(total_pages);
  return answer;
}

Result<RecordListQuery> check_record_list_arguments(const std::optional<std::string>& category,
                                                    const std::optional<std::string>& search_query,
                                                    std::optional<std::uint64_t> page,
                                                    std::optional<std::uint64_t> limit) {
  RecordListQuery query;
  query.limit = static_cast<std::uint32_t>(std::min<std::uint64_t>(limit.value_or(20), 100));
  if (query.limit == 0) query.limit = 1;
  query.page = static_cast<std::uint32_t>(page.value_or(1));
  if (query.page == 0) query.page = 1;
  query.category = category.value_or("default");
  if (query.category.size() > 48) return err("INVALID_RECORD_CATEGORY");
  for (char c : query.category) {
    if (!is_id_byte(c)) return err("INVALID_RECORD_CATEGORY");
  }
  query.search_query = std::string(trim_white_space(search_query.value_or("")));
  if (scalar_count(query.search_query) > 100) return err("INVALID_SEARCH_QUERY");
  return query;
}

std::string record_list_path(const RecordListQuery& query) {
  return "bazi/get_list?category=" + api::form_encode(query.category) +
         "&limit=" + std::to_string(query.limit) + "&page=" + std::to_string(query.page) +
         "&searchQuery=" + api::form_encode(query.search_query) + "&source=my";
}

std::optional<RecordListEnvelope> decode_record_list_envelope(std::string_view raw) {
  if (raw.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  // One record whose text holds half a surrogate pair is dropped below; the
  // strict reader would otherwise refuse the whole list for it.
  const std::string marked = api::mark_lone_surrogates(raw);
  const std::string_view body = marked;
  // Refuses a repeated key anywhere: a record given a field twice fails.
  StrictOptions options;
  options.max_depth = kMaxBodyDepth;
  auto parsed = parse_strict(body, options);
  if (!parsed) return std::nullopt;
  auto envelope = api::decode_api_envelope(body);
  if (!envelope) return std::nullopt;
  RecordListEnvelope out;
  out.error = envelope->error;
  out.message = std::move(envelope->message);
  if (envelope->data) {
    auto data = read_bazi_list_data(*envelope->data);
    if (!data) return std::nullopt;
    out.data = std::move(*data);
  }
  return out;
}

bool is_valid_record_id(std::string_view id) {
  if (id.empty() || id.size() > 255) return false;
  for (char c : id) {
    if (!is_id_byte(c)) return false;
  }
  return true;
}

Result<BaziRecordMutationInput> validate_bazi_record_input(BaziRecordMutationInput in) {
  in.id = std::string(trim_white_space(in.id));
  in.name = std::string(trim_white_space(in.name));
  in.birth_location = std::string(trim_white_space(in.birth_location));
  in.location = std::string(trim_white_space(in.location));
  in.birth_timezone = std::string(trim_white_space(in.birth_timezone));
  in.category = std::string(trim_white_space(in.category));
  in.note = std::string(trim_white_space(in.note));
  in.bazi = remove_white_space(in.bazi);

  if (!is_valid_record_id(in.id)) return err("INVALID_RECORD_ID");
  const std::size_t name_chars = scalar_count(in.name);
  if (name_chars == 0 || name_chars > 50 || has_control(in.name)) return err("INVALID_RECORD_NAME");
  if (in.gender != "male" && in.gender != "female") return err("INVALID_RECORD_GENDER");
  if (!api::is_iso_utc_timestamp(in.birth_time)) return err("INVALID_RECORD_BIRTH_TIME");
  if (!api::is_iso_utc_timestamp(in.solar_time)) return err("INVALID_RECORD_SOLAR_TIME");
  if (in.birth_timezone.empty() || in.birth_timezone.size() > 100 ||
      api::has_non_timezone_byte(in.birth_timezone))
    return err("INVALID_RECORD_TIMEZONE");
  if (scalar_count(in.birth_location) > 200 || scalar_count(in.location) > 200 ||
      has_control(in.birth_location) || has_control(in.location))
    return err("INVALID_RECORD_LOCATION");
  const bool coordinates_ok = std::isfinite(in.birth_longitude) && std::fabs(in.birth_latitude) <= 90.0 &&
                              std::fabs(in.birth_longitude) <= 180.0 && std::isfinite(in.birth_latitude) &&
                              (!in.is_solar_time || std::fabs(in.birth_longitude) >= DBL_EPSILON);
  if (!coordinates_ok) return err("INVALID_RECORD_COORDINATES");
  in.is_south = in.birth_latitude < 0.0;
  const std::size_t category_chars = scalar_count(in.category);
  if (category_chars == 0 || category_chars > 64 || has_control(in.category))
    return err("INVALID_RECORD_CATEGORY");
  if (scalar_count(in.note) > 2000 || has_control(in.note, U"\t\n")) return err("INVALID_RECORD_NOTE");
  if (!api::is_valid_four_pillars_or_empty(in.bazi)) return err("INVALID_RECORD_BAZI");
  return in;
}

std::string bazi_record_save_body(const BaziRecordMutationInput& in) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["bazi"] = in.bazi;
  body["birthLatitude"] = in.birth_latitude;
  body["birthLocation"] = in.birth_location;
  body["birthLongitude"] = in.birth_longitude;
  body["birthTime"] = in.birth_time;
  body["birthTimezone"] = in.birth_timezone;
  body["category"] = in.category;
  body["gender"] = in.gender;
  body["id"] = in.id;
  body["isDST"] = in.is_dst;
  body["isSolarTime"] = in.is_solar_time;
  body["isSouth"] = in.is_south;
  body["isUnknownTime"] = in.is_unknown_time;
  body["location"] = in.location;
  body["name"] = in.name;
  body["note"] = in.note;
  body["solarTime"] = in.solar_time;
  return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Async<Result<BaziRecordPageData>> list_bazi_records(api::AuthState& auth, platform::Services* services,
                                                    std::optional<std::string> category,
                                                    std::optional<std::string> search_query,
                                                    std::optional<std::uint32_t> page,
                                                    std::optional<std::uint32_t> limit,
                                                    std::optional<std::string> locale) {
  // The session comes first: a signed-out user is told so whatever else is wrong.
  auto session = api::read_session_token(auth, secrets_of(services));
  if (!session) co_return err(session.error());
  auto query = check_record_list_arguments(category, search_query, page, limit);
  if (!query) co_return err(query.error());
  auto command = record_command("GET", record_list_path(*query), kListLabel, "RECORDS_NETWORK_ERROR",
                                std::move(*session), std::move(locale));
  command.retry = true;
  command.byte_limit = kRecordListBodyLimit;
  auto answer = co_await api::send(auth, services, std::move(command));
  if (!answer) co_return err(answer.error());
  auto body = api::received_body(answer->outcome, kListLabel);
  if (!body) co_return err(body.error());
  if (answer->status < 200 || answer->status > 299) {
    auto failed = api::read_api_envelope(answer->status, *body, kListLabel);
    co_return err(failed ? api::unavailable_text(kListLabel, answer->status) : failed.error());
  }
  auto envelope = decode_record_list_envelope(*body);
  if (!envelope) co_return err(api::unrecognised_text(kListLabel));
  // An empty message tells the user nothing, and an overlong one is not a
  // message: the code stands in for either, as for every other command.
  if (envelope->error != 0) co_return err(api::server_message_or(envelope->message, "RECORDS_LOAD_FAILED"));
  if (!envelope->data) co_return err("RECORDS_INVALID_RESPONSE");
  co_return bazi_record_page(std::move(*envelope->data), query->limit, query->page);
}

Async<Result<BaziRecordSaveData>> save_bazi_record(api::AuthState& auth, platform::Services* services,
                                                   BaziRecordMutationInput input,
                                                   std::optional<std::string> locale) {
  auto session = api::read_session_token(auth, secrets_of(services));
  if (!session) co_return err(session.error());
  auto clean = validate_bazi_record_input(std::move(input));
  if (!clean) co_return err(clean.error());
  const std::string id = clean->id;
  auto command = record_command("POST", "bazi/update", kSaveLabel, "RECORD_SAVE_NETWORK_ERROR",
                                std::move(*session), std::move(locale));
  command.json_text = bazi_record_save_body(*clean);
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) {
    auto failed = api::unwrap_api_envelope(std::move(*envelope), "RECORD_SAVE_FAILED", "RECORD_SAVE_FAILED");
    co_return err(failed ? std::string("RECORD_SAVE_FAILED") : failed.error());
  }
  co_return BaziRecordSaveData{id};
}

Async<Result<Unit>> delete_bazi_record(api::AuthState& auth, platform::Services* services, std::string id,
                                       std::optional<std::string> locale) {
  auto session = api::read_session_token(auth, secrets_of(services));
  if (!session) co_return err(session.error());
  const std::string trimmed(trim_white_space(id));
  if (!is_valid_record_id(trimmed)) co_return err("INVALID_RECORD_ID");
  auto command = record_command("DELETE", "bazi/delete/" + trimmed, kDeleteLabel,
                                "RECORD_DELETE_NETWORK_ERROR", std::move(*session), std::move(locale));
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) {
    auto failed =
        api::unwrap_api_envelope(std::move(*envelope), "RECORD_DELETE_FAILED", "RECORD_DELETE_FAILED");
    co_return err(failed ? std::string("RECORD_DELETE_FAILED") : failed.error());
  }
  co_return Unit{};
}

}  // namespace kestrane::bazi
