#include "local/almanac_state.hpp"

#include <algorithm>
#include <array>
#include <chrono>

#include "local/local_files.hpp"
#include "local/local_state.hpp"
#include "local/text_rules.hpp"

namespace kestrane::local {
namespace {

constexpr const char* kUnavailable = "ALMANAC_STATE_UNAVAILABLE";

const std::vector<std::string_view> kStateFields = {"favorites", "recentQueries", "version"};
const std::vector<std::string_view> kFavoriteFields = {"activityKey", "dateKey", "timestamp", "type"};
const std::vector<std::string_view> kQueryFields = {"activityKey", "timestamp", "type"};

// Every key of every record is required.
std::optional<std::vector<const json*>> all_values(const json& v,
                                                   const std::vector<std::string_view>& fields) {
  auto values = record_values(v, fields);
  if (!values) return std::nullopt;
  for (const json* f : *values)
    if (!f) return std::nullopt;
  return values;
}

std::optional<AlmanacFavorite> parse_favorite(const json& v) {
  auto f = all_values(v, kFavoriteFields);
  if (!f) return std::nullopt;
  auto key = read_string(*(*f)[0]);
  auto date = read_string(*(*f)[1]);
  auto timestamp = read_unsigned(*(*f)[2], UINT64_MAX);
  auto type = read_unsigned(*(*f)[3], 255);
  if (!key || !date || !timestamp || !type) return std::nullopt;
  return AlmanacFavorite{std::move(*key), std::move(*date), *timestamp, static_cast<std::uint8_t>(*type)};
}

std::optional<AlmanacRecentQuery> parse_query(const json& v) {
  auto f = all_values(v, kQueryFields);
  if (!f) return std::nullopt;
  auto key = read_string(*(*f)[0]);
  auto timestamp = read_unsigned(*(*f)[1], UINT64_MAX);
  auto type = read_unsigned(*(*f)[2], 255);
  if (!key || !timestamp || !type) return std::nullopt;
  return AlmanacRecentQuery{std::move(*key), *timestamp, static_cast<std::uint8_t>(*type)};
}

template <class T>
void newest_first(std::vector<T>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const T& a, const T& b) { return a.timestamp > b.timestamp; });
}

}  // namespace

Result<std::string> validate_almanac_activity_key(std::string_view text) {
  std::string trimmed = trim_white_space(text);
  const bool bad = trimmed.empty() || char_count(trimmed) > 32 ||
                   any_char(trimmed, [](char32_t c) { return is_control_char(c) || c == '/' || c == '\\'; });
  if (bad) return err("INVALID_ALMANAC_ACTIVITY");
  return trimmed;
}

DesktopAlmanacState normalize_almanac_state(DesktopAlmanacState state) {
  auto& favorites = state.favorites;
  std::erase_if(favorites, [](const AlmanacFavorite& f) {
    return !validate_almanac_activity_key(f.activity_key) || !validate_iso_date(f.date_key) || f.type > 1;
  });
  newest_first(favorites);
  std::vector<AlmanacFavorite> kept_favorites;
  for (auto& f : favorites) {
    const bool seen =
        std::any_of(kept_favorites.begin(), kept_favorites.end(), [&](const AlmanacFavorite& k) {
          return k.activity_key == f.activity_key && k.date_key == f.date_key && k.type == f.type;
        });
    if (!seen) kept_favorites.push_back(std::move(f));
  }
  if (kept_favorites.size() > kMaxAlmanacFavorites) kept_favorites.resize(kMaxAlmanacFavorites);
  favorites = std::move(kept_favorites);

  auto& queries = state.recent_queries;
  std::erase_if(queries, [](const AlmanacRecentQuery& q) {
    return !validate_almanac_activity_key(q.activity_key) || q.type > 1;
  });
  newest_first(queries);
  std::vector<AlmanacRecentQuery> kept_queries;
  std::array<std::size_t, 2> per_type{0, 0};
  for (auto& q : queries) {
    const bool seen = std::any_of(kept_queries.begin(), kept_queries.end(), [&](const AlmanacRecentQuery& k) {
      return k.activity_key == q.activity_key && k.type == q.type;
    });
    if (seen) continue;
    if (++per_type[q.type] > kMaxRecentQueriesPerType) continue;
    kept_queries.push_back(std::move(q));
  }
  queries = std::move(kept_queries);
  state.version = 1;
  return state;
}

std::optional<DesktopAlmanacState> parse_almanac_state(std::string_view bytes) {
  auto doc = parse_local_json(bytes);
  if (!doc) return std::nullopt;
  auto f = all_values(*doc, kStateFields);
  if (!f) return std::nullopt;
  const json& favorites = *(*f)[0];
  const json& queries = *(*f)[1];
  auto version = read_unsigned(*(*f)[2], 255);
  if (!favorites.is_array() || !queries.is_array() || !version) return std::nullopt;
  DesktopAlmanacState state;
  state.version = static_cast<std::uint8_t>(*version);
  for (const auto& item : favorites) {
    auto fav = parse_favorite(item);
    if (!fav) return std::nullopt;
    state.favorites.push_back(std::move(*fav));
  }
  for (const auto& item : queries) {
    auto query = parse_query(item);
    if (!query) return std::nullopt;
    state.recent_queries.push_back(std::move(*query));
  }
  return state;
}

namespace {

nlohmann::ordered_json ordered(const DesktopAlmanacState& state) {
  using oj = nlohmann::ordered_json;
  oj favorites = oj::array();
  for (const auto& f : state.favorites) {
    oj o = oj::object();
    o["activityKey"] = f.activity_key;
    o["dateKey"] = f.date_key;
    o["timestamp"] = f.timestamp;
    o["type"] = f.type;
    favorites.push_back(std::move(o));
  }
  oj queries = oj::array();
  for (const auto& q : state.recent_queries) {
    oj o = oj::object();
    o["activityKey"] = q.activity_key;
    o["timestamp"] = q.timestamp;
    o["type"] = q.type;
    queries.push_back(std::move(o));
  }
  oj out = oj::object();
  out["favorites"] = std::move(favorites);
  out["recentQueries"] = std::move(queries);
  out["version"] = state.version;
  return out;
}

}  // namespace

std::string serialize_almanac_state(const DesktopAlmanacState& state) {
  return ordered(state).dump();
}

AnswerJson almanac_state_json(const DesktopAlmanacState& state) {
  return ordered(state);
}

Result<DesktopAlmanacState> load_almanac_state(platform::AppDataDir* folder) {
  auto path = local_file_path(folder, kAlmanacFile);
  if (!path) return err(path.error());
  auto bytes = read_local_file(*path, kAlmanacFile);
  if (!bytes) return err(bytes.error());
  if (!*bytes) return DesktopAlmanacState{};
  auto stored = parse_almanac_state(**bytes);
  if (!stored) return DesktopAlmanacState{};
  return normalize_almanac_state(std::move(*stored));
}

Result<Unit> save_almanac_state(platform::AppDataDir* folder, const DesktopAlmanacState& state) {
  auto path = local_file_path(folder, kAlmanacFile);
  if (!path) return err(path.error());
  std::string bytes;
  try {
    bytes = serialize_almanac_state(state);
  } catch (const std::exception&) {
    return err(std::string(kAlmanacFile.write_code));
  }
  return write_local_file(*path, bytes, kAlmanacFile);
}

Result<std::uint64_t> almanac_system_clock() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  if (since_epoch.count() < 0) return err("系统时间不可用");
  return static_cast<std::uint64_t>(seconds) * 1000;
}

namespace {

// Runs `f` with the almanac lock held; a poisoned lock answers its code. A
// fault escaping `f` poisons the lock for the rest of the process.
template <class F>
CommandAnswer with_almanac_lock(DesktopLocalState& local, F&& f) {
  auto answer = local.almanac_lock.with([&]() -> CommandAnswer { return f(); });
  if (!answer) return err(kUnavailable);
  return std::move(*answer);
}

}  // namespace

CommandAnswer get_desktop_almanac_state(DesktopLocalState& local, platform::AppDataDir* folder) {
  return with_almanac_lock(local, [&]() -> CommandAnswer {
    auto state = load_almanac_state(folder);
    if (!state) return err(state.error());
    return almanac_state_json(*state);
  });
}

CommandAnswer record_almanac_query(DesktopLocalState& local, platform::AppDataDir* folder,
                                   std::string_view activity_key, std::uint8_t type,
                                   const AlmanacClock& clock) {
  auto key = validate_almanac_activity_key(activity_key);
  if (!key) return err(key.error());
  if (type > 1) return err("INVALID_ALMANAC_TYPE");
  auto now = clock();
  if (!now) return err(now.error());
  return with_almanac_lock(local, [&]() -> CommandAnswer {
    auto state = load_almanac_state(folder);
    if (!state) return err(state.error());
    auto& queries = state->recent_queries;
    std::erase_if(queries,
                  [&](const AlmanacRecentQuery& q) { return q.activity_key == *key && q.type == type; });
    queries.insert(queries.begin(), AlmanacRecentQuery{*key, *now, type});
    DesktopAlmanacState next = normalize_almanac_state(std::move(*state));
    auto saved = save_almanac_state(folder, next);
    if (!saved) return err(saved.error());
    return almanac_state_json(next);
  });
}

CommandAnswer toggle_almanac_favorite(DesktopLocalState& local, platform::AppDataDir* folder,
                                      std::string_view activity_key, std::string_view date_key,
                                      std::uint8_t type, const AlmanacClock& clock) {
  auto key = validate_almanac_activity_key(activity_key);
  if (!key) return err(key.error());
  auto date = validate_iso_date(date_key);
  if (!date) return err("INVALID_PREDICTION_NOTE_DATE");
  if (type > 1) return err("INVALID_ALMANAC_TYPE");
  auto now = clock();
  if (!now) return err(now.error());
  return with_almanac_lock(local, [&]() -> CommandAnswer {
    auto state = load_almanac_state(folder);
    if (!state) return err(state.error());
    auto& favorites = state->favorites;
    const auto removed = std::erase_if(favorites, [&](const AlmanacFavorite& f) {
      return f.activity_key == *key && f.date_key == *date && f.type == type;
    });
    const bool favorited = removed == 0;
    if (favorited) favorites.insert(favorites.begin(), AlmanacFavorite{*key, *date, *now, type});
    DesktopAlmanacState next = normalize_almanac_state(std::move(*state));
    auto saved = save_almanac_state(folder, next);
    if (!saved) return err(saved.error());
    AnswerJson answer = AnswerJson::object();
    answer["favorited"] = favorited;
    answer["state"] = almanac_state_json(next);
    return answer;
  });
}

CommandAnswer clear_almanac_favorites(DesktopLocalState& local, platform::AppDataDir* folder) {
  return with_almanac_lock(local, [&]() -> CommandAnswer {
    auto state = load_almanac_state(folder);
    if (!state) return err(state.error());
    state->favorites.clear();
    auto saved = save_almanac_state(folder, *state);
    if (!saved) return err(saved.error());
    return almanac_state_json(*state);
  });
}

}  // namespace kestrane::local
