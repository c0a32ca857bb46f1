// A writer killed at any moment must leave each file either as it was or as
// the next complete record: never empty, cut short or mixed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "local/almanac_state.hpp"
#include "local/local_files.hpp"
#include "local/preferences.hpp"
#include "local_fixture.hpp"

namespace kestrane::local {
namespace {

// Record number i, built so that a reader can tell a whole record from a
// damaged one: its parts all derive from i, and its size varies with i.
DesktopPreferences preferences_number(unsigned i) {
  DesktopPreferences p;
  const unsigned j = i % 150;
  p.bazi_inspector_width = static_cast<std::uint16_t>(kInspectorMinWidth + j);
  p.qimen_true_solar_city = std::string(j, 'c');
  p.qimen_true_solar_longitude = static_cast<double>(j) - 0.5;
  return p;
}

bool is_whole_preferences(const DesktopPreferences& p) {
  const unsigned j = p.bazi_inspector_width - kInspectorMinWidth;
  return p.qimen_true_solar_city.size() == j && p.qimen_true_solar_longitude &&
         *p.qimen_true_solar_longitude == static_cast<double>(j) - 0.5;
}

DesktopAlmanacState almanac_number(unsigned i) {
  DesktopAlmanacState s;
  for (unsigned k = 0; k < i % 60; ++k)
    s.favorites.push_back({"活动" + std::to_string(k), "2025-05-01", 1000ull * (i % 60), 0});
  s.recent_queries.push_back({"出行", 1000ull * (i % 60), 1});
  return s;
}

bool is_whole_almanac(const DesktopAlmanacState& s) {
  if (s.recent_queries.size() != 1) return false;
  const auto n = s.recent_queries[0].timestamp / 1000;
  if (s.favorites.size() != n) return false;
  for (const auto& f : s.favorites)
    if (f.timestamp != n * 1000) return false;
  return true;
}

[[noreturn]] void write_forever(platform::AppDataDir* dir, unsigned start) {
  for (unsigned i = start;; ++i) {
    (void)save_desktop_preferences(dir, preferences_number(i));
    (void)save_almanac_state(dir, almanac_number(i));
  }
}

TEST(LocalFilesCrash, AKilledWriterLeavesWholeRecords) {
  testing::TempAppDataDir dir;
  std::mt19937 rng(20250501);
  int files_checked = 0;
  for (unsigned round = 0; round < 80; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) write_forever(&dir, round * 1000);
    ::usleep(200 + rng() % 4000);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    if (dir.exists("preferences.json")) {
      auto p = parse_desktop_preferences(dir.read("preferences.json"));
      ASSERT_TRUE(p.has_value()) << "round " << round << ": preferences.json does not parse";
      EXPECT_TRUE(is_whole_preferences(*p)) << "round " << round;
      ++files_checked;
    }
    if (dir.exists("almanac.json")) {
      auto s = parse_almanac_state(dir.read("almanac.json"));
      ASSERT_TRUE(s.has_value()) << "round " << round << ": almanac.json does not parse";
      EXPECT_TRUE(is_whole_almanac(*s)) << "round " << round;
      ++files_checked;
    }
  }
  EXPECT_GT(files_checked, 0) << "the writers never got as far as one file";
}

}  // namespace
}  // namespace kestrane::local
