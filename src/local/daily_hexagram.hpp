// The day's cast hexagram in daily-hexagram.json: one record, checked and
// normalised on the way in and on the way out, read and written under the
// daily-hexagram lock of DesktopLocalState.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/answer.hpp"
#include "core/result.hpp"

namespace kestrane::platform {
class AppDataDir;
}

namespace kestrane::local {

struct DesktopLocalState;
using nlohmann::json;

struct DesktopDailyHexagramState {
  std::optional<std::string> account_analysis;
  std::optional<std::string> account_interpretation;
  std::optional<std::string> account_locale;
  std::optional<std::string> account_name;
  std::string date_key;
  std::vector<std::string> lines;
  std::string start_time;
  std::uint8_t version = 1;
  bool operator==(const DesktopDailyHexagramState&) const = default;
};

inline constexpr const char* kInvalidDailyHexagramState = "INVALID_DAILY_HEXAGRAM_STATE";

// Field names in declaration order (optional ones suffixed with '?'), for the
// router's array form of the `input` argument.
std::vector<std::string> daily_hexagram_record_fields();

// Reads the record from a JSON object or an array of its 8 values; the error
// is the reader's message ("missing field `dateKey`", "invalid type: ...").
Result<DesktopDailyHexagramState> read_daily_hexagram_state(const json& value);

Result<std::optional<std::string>> normalize_daily_hexagram_text(const std::optional<std::string>& value,
                                                                 std::size_t cap);
std::optional<std::string> normalize_account_locale(std::string_view value);
Result<DesktopDailyHexagramState> validate_daily_hexagram_state(DesktopDailyHexagramState state);

std::string serialize_daily_hexagram_state(const DesktopDailyHexagramState& state);
AnswerJson daily_hexagram_state_json(const DesktopDailyHexagramState& state);

// The command bodies once the argument is read. `get` answers null when no
// valid record is stored.
CommandAnswer get_daily_hexagram_state(DesktopLocalState& local, platform::AppDataDir* folder);
CommandAnswer save_daily_hexagram_state(DesktopLocalState& local, platform::AppDataDir* folder,
                                        DesktopDailyHexagramState input);

}  // namespace kestrane::local
