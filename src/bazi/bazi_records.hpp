// The user's bazi birth records on the API server: the typed reader of a
// server record and of the list page, the item the page answers, the
// mutation input with its checks, and the list, save and delete commands.
//
// Server records are read strictly about JSON types (a field of the wrong
// kind fails the whole page) and leniently about presence (every field may
// be missing). Normalising a record never fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/auth_state.hpp"
#include "core/answer.hpp"
#include "core/async.hpp"
#include "core/command_records.hpp"
#include "core/result.hpp"

namespace kestrane::platform {
struct Services;
}

namespace kestrane::bazi {

using nlohmann::json;

inline constexpr std::size_t kRecordListBodyLimit = 4'194'304;
inline constexpr std::size_t kMaxRecordTags = 12;
inline constexpr std::size_t kMaxRecordTagChars = 48;

// A coordinate as the server sends it: a number, or a text kept unchanged.
struct BaziCoordinateData {
  std::variant<double, std::string> value;
};

struct BaziRecordData {
  std::string bazi;
  std::optional<std::int64_t> bazi_id;
  std::string birth_location;
  std::optional<BaziCoordinateData> birth_latitude;
  std::optional<BaziCoordinateData> birth_longitude;
  std::optional<std::string> birth_time;
  std::string birth_timezone;
  std::string category;
  std::string gender;
  std::optional<json> id;  // any JSON value but null
  std::string location;
  bool is_default = false;
  bool is_dst = false;
  bool is_solar_time = false;
  bool is_south = false;
  bool is_unknown_time = false;
  std::string name;
  std::optional<std::string> note;
  std::optional<std::string> solar_time;
  std::vector<std::string> tags;  // each tag's one text
  std::optional<std::string> updated_at;
  std::optional<std::string> uuid;
};

struct BaziListPaginationData {
  std::uint32_t limit = 0;
  std::uint32_t page = 0;
  std::uint64_t total = 0;
  std::uint32_t total_pages = 0;
};

struct BaziListData {
  std::vector<BaziRecordData> list;
  std::optional<BaziListPaginationData> pagination;
};

// Readers: the error is the JSON reader's text naming what was wrong.
Result<BaziCoordinateData> read_bazi_coordinate(const json& value);
Result<std::string> read_bazi_tag(const json& value);
Result<BaziRecordData> read_bazi_record(const json& value);
Result<BaziListPaginationData> read_bazi_list_pagination(const json& value);
Result<BaziListData> read_bazi_list_data(const json& value);

// The record as the list answers it.
BaziRecordItemData normalize_bazi_record(BaziRecordData record);
std::vector<std::string> collect_bazi_record_tags(const std::vector<std::string>& tags);

// The page answer from the decoded list and the page size and number sent.
BaziRecordPageData bazi_record_page(BaziListData data, std::uint32_t sent_limit, std::uint32_t sent_page);

// The arguments of the list after their defaults and checks.
struct RecordListQuery {
  std::string category;
  std::string search_query;
  std::uint32_t page = 1;
  std::uint32_t limit = 20;
};

Result<RecordListQuery> check_record_list_arguments(const std::optional<std::string>& category,
                                                    const std::optional<std::string>& search_query,
                                                    std::optional<std::uint64_t> page,
                                                    std::optional<std::uint64_t> limit);
// "bazi/get_list?category=…&limit=…&page=…&searchQuery=…&source=my".
std::string record_list_path(const RecordListQuery& query);

// The 2xx body of the list: one envelope whose data is the typed list. Any
// failure, down to one field of one record, is nothing.
struct RecordListEnvelope {
  std::int64_t error = 0;
  std::optional<std::string> message;
  std::optional<BaziListData> data;
};
std::optional<RecordListEnvelope> decode_record_list_envelope(std::string_view body);

// The mutation input (BaziRecordMutationInput) is the command table's record.
Result<BaziRecordMutationInput> validate_bazi_record_input(BaziRecordMutationInput input);
std::string bazi_record_save_body(const BaziRecordMutationInput& input);
bool is_valid_record_id(std::string_view id);

Async<Result<BaziRecordPageData>> list_bazi_records(api::AuthState& auth, platform::Services* services,
                                                    std::optional<std::string> category,
                                                    std::optional<std::string> search_query,
                                                    std::optional<std::uint32_t> page,
                                                    std::optional<std::uint32_t> limit,
                                                    std::optional<std::string> locale);
Async<Result<BaziRecordSaveData>> save_bazi_record(api::AuthState& auth, platform::Services* services,
                                                   BaziRecordMutationInput input,
                                                   std::optional<std::string> locale);
Async<Result<Unit>> delete_bazi_record(api::AuthState& auth, platform::Services* services, std::string id,
                                       std::optional<std::string> locale);

}  // namespace kestrane::bazi
