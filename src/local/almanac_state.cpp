#include "local/almanac_state.hpp"

#include <algorithm>
#include <array>
#include <chrono>

#include "local/local_files.hpp"
#include "local/local_state.hpp"
#include "local/text_rules.hpp"

namespace kestrane::local {
namespace {

constexpr const char* kAlmanacUnavailable = "ALMANAC_STATE_UNAVAILABLE";

DesktopAlmanacState empty_almanac_state() {
  DesktopAlmanacState state;
  state.version = 1;
  return state;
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
  // Every key of every record is required.
  auto state = read_record<DesktopAlmanacState>(*doc);
  if (!state) return std::nullopt;
  return std::move(*state);
}

std::string serialize_almanac_state(const DesktopAlmanacState& state) {
  return to_answer(state).dump();
}

Result<DesktopAlmanacState> load_almanac_state(platform::AppDataDir* folder) {
  auto path = local_file_path(folder, kAlmanacFile);
  if (!path) return err(path.error());
  auto bytes = read_local_file(*path, kAlmanacFile);
  if (!bytes) return err(bytes.error());
  if (!*bytes) return empty_almanac_state();
  auto stored = parse_almanac_state(**bytes);
  if (!stored) return empty_almanac_state();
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
auto with_almanac_lock(DesktopLocalState& local, F&& f) -> decltype(f()) {
  auto answer = local.almanac_lock.with([&] { return f(); });
  if (!answer) return err(kAlmanacUnavailable);
  return std::move(*answer);
}

}  // namespace

Result<DesktopAlmanacState> get_desktop_almanac_state(DesktopLocalState& local,
                                                      platform::AppDataDir* folder) {
  return with_almanac_lock(local, [&] { return load_almanac_state(folder); });
}

Result<DesktopAlmanacState> record_almanac_query(DesktopLocalState& local, platform::AppDataDir* folder,
                                                 std::string_view activity_key, std::uint8_t type,
                                                 const AlmanacClock& clock) {
  auto key = validate_almanac_activity_key(activity_key);
  if (!key) return err(key.error());
  if (type > 1) return err("INVALID_ALMANAC_TYPE");
  auto now = clock();
  if (!now) return err(now.error());
  return with_almanac_lock(local, [&]() -> Result<DesktopAlmanacState> {
    auto state = load_almanac_state(folder);
    if (!state) return err(state.error());
    auto& queries = state->recent_queries;
    std::erase_if(queries,
                  [&](const AlmanacRecentQuery& q) { return q.activity_key == *key && q.type == type; });
    queries.insert(queries.begin(), AlmanacRecentQuery{*key, *now, type});
    DesktopAlmanacState next = normalize_almanac_state(std::move(*state));
    auto saved = save_almanac_state(folder, next);
    if (!saved) return err(saved.error());
    return next;
  });
}

Result<AlmanacFavoriteToggleResult> toggle_almanac_favorite(DesktopLocalState& local,
                                                            platform::AppDataDir* folder,
                                                            std::string_view activity_key,
                                                            std::string_view date_key, std::uint8_t type,
                                                            const AlmanacClock& clock) {
  auto key = validate_almanac_activity_key(activity_key);
  if (!key) return err(key.error());
  auto date = validate_iso_date(date_key);
  if (!date) return err("INVALID_PREDICTION_NOTE_DATE");
  if (type > 1) return err("INVALID_ALMANAC_TYPE");
  auto now = clock();
  if (!now) return err(now.error());
  return with_almanac_lock(local, [&]() -> Result<AlmanacFavoriteToggleResult> {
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
    return AlmanacFavoriteToggleResult{favorited, std::move(next)};
  });
}

Result<DesktopAlmanacState> clear_almanac_favorites(DesktopLocalState& local, platform::AppDataDir* folder) {
  return with_almanac_lock(local, [&]() -> Result<DesktopAlmanacState> {
    auto state = load_almanac_state(folder);
    if (!state) return err(state.error());
    state->favorites.clear();
    auto saved = save_almanac_state(folder, *state);
    if (!saved) return err(saved.error());
    return std::move(*state);
  });
}

}  // namespace kestrane::local
