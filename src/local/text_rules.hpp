// Text helpers of the local-state records and the calendar notes, on top of
// the shared ones of the server-access layer: owned trimmed copies, counting
// and scanning characters, and the date forms the records use.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "api/validators.hpp"
#include "core/text.hpp"

namespace kestrane::local {

using api::is_iso_utc_timestamp;

// C0 and C1 control characters: U+0000..U+001F and U+007F..U+009F.
inline bool is_control_char(char32_t c) {
  return is_control(c);
}

// Removes Unicode White_Space from both ends.
inline std::string trim_white_space(std::string_view text) {
  return std::string(kestrane::trim_white_space(text));
}

// Counts Unicode scalar values (a malformed byte counts as one character).
inline std::size_t char_count(std::string_view text) {
  return scalar_count(text);
}

// True when some character satisfies `pred` (a malformed byte reads as U+FFFD).
template <class Pred>
bool any_char(std::string_view text, Pred&& pred) {
  for (std::size_t pos = 0; pos < text.size();) {
    const auto c = next_scalar(text, pos);
    if (pred(c ? *c : char32_t{0xFFFD})) return true;
  }
  return false;
}

// The byte length of the first `n` characters of `text`.
inline std::size_t prefix_bytes(std::string_view text, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t k = 0; k < n && pos < text.size(); ++k) next_scalar(text, pos);
  return pos;
}

// A date key YYYY-MM-DD of the years 1900..2200 after trimming white space;
// answers the trimmed text. Used here only as a pass-or-fail test.
inline std::optional<std::string> validate_iso_date(std::string_view text) {
  auto checked = api::validate_iso_date(text);
  if (!checked) return std::nullopt;
  return std::move(*checked);
}

// Every CR LF pair and every lone CR become LF.
inline std::string normalize_newlines(std::string_view text) {
  std::string out = api::normalize_newlines(text, "\r\n");
  for (char& c : out)
    if (c == '\r') c = '\n';
  return out;
}

// ASCII letters a..z become A..Z; nothing else changes.
inline std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace kestrane::local
