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
#include "core/commands.hpp"

namespace kestrane::platform {
struct Services;
}

namespace kestrane::divination {

using nlohmann::json;

inline constexpr std::size_t kHexagramBodyLimit = 4'194'304;

struct HexagramAspectsData {
  std::optional<std::string> career;
  std::optional<std::string> fortune;
  std::optional<std::string> health;
  std::optional<std::string> ji;
  std::optional<std::string> position;
  std::optional<std::string> relationship;
  std::optional<std::string> summary;
  std::optional<std::string> wealth;
};

struct HexagramJiexiData {
  std::optional<std::string> explain;
  std::vector<std::string> items;
  std::optional<std::string> ke_xiang;
  std::optional<std::string> tu_zhong;
};

struct HexagramZhanduanData {
  std::optional<HexagramAspectsData> gua;
  std::vector<HexagramAspectsData> yao;
};

struct HexagramContentData {
  std::optional<std::string> baihua;
  bool fallback = false;
  std::optional<std::string> image_folk;
  std::optional<std::string> image_guaxiang;
  std::optional<HexagramJiexiData> jiexi;
  std::string name;
  int number = 0;
  std::optional<std::string> quanjie;
  std::optional<std::string> requested_lang;
  std::string source = "remote";
  std::optional<std::string> yunshi;
  std::optional<std::string> zhanduan;
  std::optional<HexagramZhanduanData> zhanduan_data;
};

struct DailyHexagramAnalysisData {
  std::string analysis;
  std::string answer_content;
  std::string full_name;
  int hexagram_number = 0;
  std::string id;
};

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

AnswerJson serialize_hexagram_aspects(const HexagramAspectsData& aspects);
AnswerJson serialize_hexagram_jiexi(const HexagramJiexiData& jiexi);
AnswerJson serialize_hexagram_zhanduan_data(const HexagramZhanduanData& data);
AnswerJson serialize_hexagram_content(const HexagramContentData& content);
AnswerJson serialize_data_url(std::string_view data_url);
AnswerJson serialize_daily_hexagram_analysis(const DailyHexagramAnalysisData& data);

// `docs_origin` is the documentation image site (scheme and host, no
// trailing "/"): the build's setting, or a test's own server.
Async<CommandAnswer> get_hexagram_content(api::AuthState& auth, platform::Services* services,
                                          std::uint64_t number, std::optional<std::string> locale,
                                          std::string docs_origin);
Async<CommandAnswer> get_hexagram_image(api::AuthState& auth, platform::Services* services, std::string kind,
                                        std::uint64_t number, std::string docs_origin);
Async<CommandAnswer> get_daily_hexagram_analysis(api::AuthState& auth, platform::Services* services,
                                                 std::string yin_yang_string,
                                                 std::optional<std::string> locale);

void register_hexagram_commands(BodyRegistry& r);

}  // namespace kestrane::divination
