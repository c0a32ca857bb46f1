// The user's desktop preferences in preferences.json: the record, its
// defaults, the value checks, loading with normalisation, saving, and the
// commands that read and change it. The file has no lock: the router runs
// local commands one at a time on the IPC thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/answer.hpp"
#include "core/result.hpp"

namespace kestrane::platform {
class AppDataDir;
}

namespace kestrane::local {

using nlohmann::json;

struct DesktopPreferences {
  bool bazi_inspector_collapsed = false;
  std::uint16_t bazi_inspector_width = 326;
  bool bazi_is_mang_pai = false;
  bool bazi_late_zi_sect = false;
  bool bazi_reverse_zhu_order = false;
  bool bazi_show_liu_shi = false;
  bool bazi_show_shen_sha = true;
  bool bazi_show_tms_zhu = false;
  std::string coin_code = "CLASSIC";
  std::string divination_tool = "yijing";
  std::string qimen_ding_ju_method = "chaibu";
  bool qimen_show_an_gan = false;
  std::string qimen_true_solar_city;
  bool qimen_true_solar_enabled = false;
  std::optional<double> qimen_true_solar_longitude;
  std::uint8_t profile_birthday_mutation_count = 0;
  std::string profile_birthday_mutation_date;
  std::string ziwei_day_divide = "forward";
  std::uint8_t version = 5;

  bool operator==(const DesktopPreferences&) const = default;
};

inline constexpr std::uint16_t kInspectorMinWidth = 260;
inline constexpr std::uint16_t kInspectorMaxWidth = 520;
inline constexpr std::uint8_t kBirthdayMutationLimit = 3;

DesktopPreferences desktop_preferences_default();

// The value checks: each trims Unicode white space first and answers the
// checked text or its refusal code.
Result<std::string> normalize_coin_code(std::string_view text);
Result<std::string> normalize_divination_tool(std::string_view text);
Result<std::string> normalize_qimen_ding_ju_method(std::string_view text);
Result<std::string> normalize_qimen_true_solar_city(std::string_view text);
Result<std::string> normalize_ziwei_day_divide(std::string_view text);
Result<std::string> validate_preference_date(std::string_view text);
bool is_valid_longitude(double value);

// The record as stored, strictly typed; nothing when the bytes are not a
// valid record. Values are not normalised here.
std::optional<DesktopPreferences> parse_desktop_preferences(std::string_view bytes);
DesktopPreferences normalize_desktop_preferences(DesktopPreferences stored);
// Compact JSON with every key in field order.
std::string serialize_desktop_preferences(const DesktopPreferences& prefs);
AnswerJson desktop_preferences_json(const DesktopPreferences& prefs);

Result<DesktopPreferences> load_desktop_preferences(platform::AppDataDir* folder);
Result<Unit> save_desktop_preferences(platform::AppDataDir* folder, const DesktopPreferences& prefs);

// The commands, after the router has taken their arguments. Each loads the
// file, checks, changes, saves, and answers the record as saved.
struct BaziPreferenceArgs {
  bool is_mang_pai = false;
  bool late_zi_sect = false;
  bool reverse_zhu_order = false;
  bool show_liu_shi = false;
  bool show_shen_sha = true;
  bool show_tms_zhu = false;
};
struct QimenPreferenceArgs {
  std::string ding_ju_method;
  bool show_an_gan = false;
  bool true_solar_enabled = false;
  std::string true_solar_city;
  std::optional<double> true_solar_longitude;
};

Result<DesktopPreferences> get_desktop_preferences(platform::AppDataDir* folder);
Result<DesktopPreferences> set_desktop_bazi_preferences(platform::AppDataDir* folder,
                                                        const BaziPreferenceArgs& args);
Result<DesktopPreferences> set_desktop_bazi_inspector_preferences(platform::AppDataDir* folder,
                                                                  bool collapsed, std::uint16_t width);
Result<DesktopPreferences> set_desktop_coin_code(platform::AppDataDir* folder, std::string_view coin_code);
Result<DesktopPreferences> set_desktop_divination_tool(platform::AppDataDir* folder, std::string_view tool);
Result<DesktopPreferences> set_desktop_qimen_preferences(platform::AppDataDir* folder,
                                                         const QimenPreferenceArgs& args);
Result<DesktopPreferences> set_desktop_ziwei_day_divide(platform::AppDataDir* folder,
                                                        std::string_view day_divide);
Result<DesktopPreferences> record_desktop_profile_birthday_mutation(platform::AppDataDir* folder,
                                                                    std::string_view date_key);

}  // namespace kestrane::local
