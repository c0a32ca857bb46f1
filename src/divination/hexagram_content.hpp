// The hexagram material that lives outside the program: the server's
// five-layer reading of one hexagram, its picture on the documentation image
// site, and the signed-in user's reading of the day's hexagram. Nothing here
// keeps anything; each call makes its request and answers or fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/auth_state.hpp"
#include "core/answer.hpp"
#include "core/async.hpp"
#include "core/command_records.hpp"
#include "core/commands.hpp"

namespace kestrane::platform {
struct Services;
}

namespace kestrane::divination {

using nlohmann::json;

inline constexpr std::size_t kHexagramBodyLimit = 4'194'304;

// The answers (HexagramContentData with its parts, DailyHexagramAnalysisData,
// HexagramImageData) are the command table's records.

// CR LF and a lone CR become LF.
std::string normalize_line_endings(std::string_view text);

// The picture address when it lies under "<docs origin>/dumar/64hexagram_"
// and holds no control character; the first alias present decides.
std::optional<std::string> read_hexagram_image_url(const json& object,
                                                   std::initializer_list<std::string_view> aliases,
                                                   std::string_view docs_origin);
std::optional<HexagramAspectsData> normalize_hexagram_aspects(const json& value);
std::vector<std::string> collect_hexagram_text_items(const json& items, std::size_t limit);
std::vector<HexagramAspectsData> collect_hexagram_sections(const json& items, std::size_t limit);
// Nothing when the number is missing, outside 1..64 or not the one asked for.
std::optional<HexagramContentData> decode_hexagram_content(const json& data, int requested,
                                                           std::string_view docs_origin);
bool image_matches_content_type(std::string_view bytes, std::string_view media_type);
// The media type of a Content-Type header value: its part before ";",
// trimmed; "image/webp" when absent, empty or not visible ASCII and tabs.
std::string hexagram_image_media_type(const std::optional<std::string>& content_type);
std::optional<DailyHexagramAnalysisData> decode_daily_hexagram_analysis(const json& data);
bool is_daily_hexagram_lines(std::string_view lines);

// `docs_origin` is the documentation image site (scheme and host, no
// trailing "/"): the build's setting, or a test's own server.
Async<Result<HexagramContentData>> get_hexagram_content(api::AuthState& auth, platform::Services* services,
                                                        std::uint64_t number,
                                                        std::optional<std::string> locale,
                                                        std::string docs_origin);
Async<Result<HexagramImageData>> get_hexagram_image(api::AuthState& auth, platform::Services* services,
                                                    std::string kind, std::uint64_t number,
                                                    std::string docs_origin);
Async<Result<DailyHexagramAnalysisData>> get_daily_hexagram_analysis(api::AuthState& auth,
                                                                     platform::Services* services,
                                                                     std::string yin_yang_string,
                                                                     std::optional<std::string> locale);

void register_hexagram_commands(BodyRegistry& r);

}  // namespace kestrane::divination
