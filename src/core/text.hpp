// UTF-8 helpers every layer uses: Unicode White_Space trimming, counting in
// scalar values or UTF-16 code units, and the excerpt an error text repeats.
// Invalid UTF-8 is never produced by the JSON reader, but every helper
// tolerates it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrane {

// Decodes one scalar value at `pos`, advancing it; answers nothing (and
// advances one byte) on a malformed sequence.
std::optional<char32_t> next_scalar(std::string_view text, std::size_t& pos);

bool is_white_space(char32_t c);
bool is_control(char32_t c);

// Trims Unicode White_Space from both ends.
std::string_view trim_white_space(std::string_view text);

// Number of Unicode scalar values (a malformed byte counts as one).
std::size_t scalar_count(std::string_view text);

// Number of UTF-16 code units (a character above U+FFFF counts two).
std::size_t utf16_length(std::string_view text);

bool is_valid_utf8(std::string_view text);

std::vector<char32_t> decode_scalars(std::string_view text);
std::string encode_scalar(char32_t c);

// What an error text repeats of a text the page sent (a command name, say):
// at most kErrorExcerptCodePoints code points, then "…" when there was more,
// so that a huge name is not sent back whole. A NUL would end the C string the
// error travels as and hide the rest of the message, so it shows as U+FFFD.
// The cut never splits a UTF-8 sequence; bytes that are not UTF-8 count one
// each.
inline constexpr std::size_t kErrorExcerptCodePoints = 64;
std::string error_excerpt(std::string_view text, std::size_t max_code_points = kErrorExcerptCodePoints);

}  // namespace kestrane
