// Text checks shared by the local-state records and the calendar notes:
// Unicode-aware trimming and counting, control characters, and the date and
// timestamp forms the files and the note requests use.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrane::local {

// True for the characters with the Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// C0 and C1 control characters: U+0000..U+001F and U+007F..U+009F.
inline bool is_control_char(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Removes Unicode White_Space from both ends.
std::string trim_white_space(std::string_view text);

// Counts Unicode scalar values (a malformed byte counts as one character).
std::size_t char_count(std::string_view text);

// Calls `f(char32_t)` for each scalar value; stops early when `f` answers false.
// Answers false when it stopped early.
template <class F>
bool each_char(std::string_view text, F&& f);

// True when some character satisfies `pred`.
template <class Pred>
bool any_char(std::string_view text, Pred&& pred) {
  return !each_char(text, [&](char32_t c) { return !pred(c); });
}

// A real Gregorian day (leap years by the 4/100/400 rule).
bool is_valid_calendar_day(int year, int month, int day);

// A date key YYYY-MM-DD of the years 1900..2200 after trimming white space;
// answers the trimmed text.
std::optional<std::string> validate_iso_date(std::string_view text);

// Exactly YYYY-MM-DDTHH:MM:SS.sssZ with a real day and time, untrimmed.
bool is_iso_utc_timestamp(std::string_view text);

// Every CR LF pair and every lone CR become LF.
std::string normalize_newlines(std::string_view text);

// ASCII letters a..z become A..Z; nothing else changes.
std::string ascii_upper(std::string_view text);

// Decodes one scalar value at `i` and advances `i`; a malformed sequence
// answers U+FFFD and advances one byte.
char32_t decode_utf8(std::string_view text, std::size_t& i);

template <class F>
bool each_char(std::string_view text, F&& f) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!f(decode_utf8(text, i))) return false;
  }
  return true;
}

}  // namespace kestrane::local
