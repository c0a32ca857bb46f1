#include "divination/hexagram_content.hpp"

#include <chrono>
#include <utility>

#include "api/images.hpp"
#include "api/json_readers.hpp"
#include "api/request_headers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "build_config.hpp"
#include "core/settings.hpp"
#include "core/text.hpp"

namespace kestrane::divination {
namespace {

constexpr std::chrono::milliseconds kContentTimeout{20000};
constexpr std::chrono::milliseconds kAnalysisTimeout{45000};
constexpr std::size_t kImageUrlCap = 500;
constexpr std::size_t kItemCap = 8000;

// A text by the tolerant reader, with its line endings made LF.
std::optional<std::string> read_text(const json& value, std::initializer_list<std::string_view> aliases,
                                     std::size_t cap) {
  auto text = api::json_first_string(value, aliases, cap);
  if (!text) return std::nullopt;
  return normalize_line_endings(*text);
}

bool is_hexagram_number(std::int64_t n) {
  return n >= 1 && n <= 64;
}

std::string replace_escaped_newlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool has_control_character(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto c = next_scalar(text, pos);
    if (!c) return true;
    if (*c <= 0x1F || (*c >= 0x7F && *c <= 0x9F)) return true;
  }
  return false;
}

bool starts_with_bytes(std::string_view text, std::string_view prefix, std::size_t at = 0) {
  return text.size() >= at + prefix.size() && text.substr(at, prefix.size()) == prefix;
}

std::optional<std::string> header_value(const api::Outcome& outcome, std::string_view name) {
  for (const auto& [key, value] : outcome.headers) {
    if (key.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < key.size() && same; ++i) {
      const char a = key[i] >= 'A' && key[i] <= 'Z' ? static_cast<char>(key[i] - 'A' + 'a') : key[i];
      same = a == name[i];
    }
    if (same) return value;
  }
  return std::nullopt;
}

const char* image_path_word(std::string_view kind) {
  if (kind == "guaxiang") return "64hexagram_guaxiang";
  if (kind == "folk") return "64hexagram_folk";
  return nullptr;
}

Error envelope_failure(api::ApiEnvelope envelope, std::string_view code) {
  return err(api::unwrap_api_envelope(std::move(envelope), code, code).error());
}

// The build's documentation image site, as a settings value keeps origins.
std::string build_docs_origin() {
  return ApiSettings::of(build::docs_origin).origin;
}

}  // namespace

std::string normalize_line_endings(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<std::string> read_hexagram_image_url(const json& object,
                                                   std::initializer_list<std::string_view> aliases,
                                                   std::string_view docs_origin) {
  auto text = api::json_first_string(object, aliases, kImageUrlCap);
  if (!text) return std::nullopt;
  const std::string prefix = std::string(docs_origin) + "/dumar/64hexagram_";
  if (!starts_with_bytes(*text, prefix) || has_control_character(*text)) return std::nullopt;
  return text;
}

std::optional<HexagramAspectsData> normalize_hexagram_aspects(const json& value) {
  if (!value.is_object()) return std::nullopt;
  HexagramAspectsData a;
  a.position = read_text(value, {"pos", "position"}, 40);
  a.career = read_text(value, {"事业", "career"}, 8000);
  a.fortune = read_text(value, {"时运", "fortune"}, 8000);
  a.health = read_text(value, {"身体", "health"}, 8000);
  a.ji = read_text(value, {"ji"}, 32);
  a.relationship = read_text(value, {"婚恋", "relationship"}, 8000);
  a.summary = read_text(value, {"summary"}, 12000);
  a.wealth = read_text(value, {"财运", "wealth"}, 8000);
  // A position alone says nothing about the hexagram.
  if (!a.career && !a.fortune && !a.health && !a.ji && !a.relationship && !a.summary && !a.wealth)
    return std::nullopt;
  return a;
}

std::vector<std::string> collect_hexagram_text_items(const json& items, std::size_t limit) {
  std::vector<std::string> out;
  if (!items.is_array()) return out;
  for (const auto& item : items) {
    if (out.size() == limit) break;
    if (!item.is_string()) continue;
    const std::string_view trimmed = trim_white_space(item.get_ref<const std::string&>());
    if (trimmed.empty() || scalar_count(trimmed) > kItemCap) continue;
    out.push_back(replace_escaped_newlines(trimmed));
  }
  return out;
}

std::vector<HexagramAspectsData> collect_hexagram_sections(const json& items, std::size_t limit) {
  std::vector<HexagramAspectsData> out;
  if (!items.is_array()) return out;
  for (const auto& item : items) {
    if (out.size() == limit) break;
    if (auto aspects = normalize_hexagram_aspects(item)) out.push_back(std::move(*aspects));
  }
  return out;
}

std::optional<HexagramContentData> decode_hexagram_content(const json& data, int requested,
                                                           std::string_view docs_origin) {
  if (!data.is_object()) return std::nullopt;
  const auto number = api::json_first_i64(data, {"number", "hexagramNumber"});
  if (!number || !is_hexagram_number(*number) || *number != requested) return std::nullopt;

  HexagramContentData c;
  c.baihua = read_text(data, {"baihua"}, 300000);
  if (auto it = data.find("fallback"); it != data.end() && it->is_boolean()) c.fallback = it->get<bool>();
  c.image_folk = read_hexagram_image_url(data, {"image_folk", "imageFolk"}, docs_origin);
  c.image_guaxiang = read_hexagram_image_url(data, {"image_guaxiang", "imageGuaxiang"}, docs_origin);
  if (auto it = data.find("jiexi"); it != data.end() && it->is_object()) {
    HexagramJiexiData j;
    if (auto items = it->find("items"); items != it->end() && items->is_array())
      j.items = collect_hexagram_text_items(*items, 32);
    j.explain = read_text(*it, {"explain"}, 100000);
    j.ke_xiang = read_text(*it, {"ke_xiang", "keXiang"}, 12000);
    j.tu_zhong = read_text(*it, {"tu_zhong", "tuZhong"}, 30000);
    if (j.explain || j.ke_xiang || j.tu_zhong || !j.items.empty()) c.jiexi = std::move(j);
  }
  c.name = read_text(data, {"name"}, 200).value_or("");
  c.quanjie = read_text(data, {"quanjie"}, 500000);
  c.requested_lang = read_text(data, {"requestedLang", "requested_lang", "lang"}, 20);
  c.yunshi = read_text(data, {"yunshi"}, 300000);
  c.zhanduan = read_text(data, {"zhanduan"}, 500000);
  // The snake-case member decides when present, whatever it holds.
  if (const json* z = api::json_first_key(data, {"zhanduan_data", "zhanduanData"}); z && z->is_object()) {
    HexagramZhanduanData zd;
    if (auto gua = z->find("gua"); gua != z->end()) zd.gua = normalize_hexagram_aspects(*gua);
    if (auto yao = z->find("yao"); yao != z->end() && yao->is_array())
      zd.yao = collect_hexagram_sections(*yao, 8);
    if (zd.gua || !zd.yao.empty()) c.zhanduan_data = std::move(zd);
  }
  c.source = "remote";
  c.number = requested;
  return c;
}

bool image_matches_content_type(std::string_view bytes, std::string_view media_type) {
  if (media_type == "image/png") return starts_with_bytes(bytes, "\x89PNG\r\n\x1a\n");
  if (media_type == "image/webp")
    return bytes.size() >= 12 && starts_with_bytes(bytes, "RIFF") && starts_with_bytes(bytes, "WEBP", 8);
  if (media_type == "image/jpeg") return starts_with_bytes(bytes, "\xFF\xD8\xFF");
  return false;
}

std::string hexagram_image_media_type(const std::optional<std::string>& content_type) {
  if (!content_type) return "image/webp";
  for (char c : *content_type) {
    if (!(c == '\t' || (c >= 0x20 && c <= 0x7E))) return "image/webp";
  }
  const std::string_view whole = *content_type;
  const std::string_view type = trim_white_space(whole.substr(0, whole.find(';')));
  if (type.empty()) return "image/webp";
  return std::string(type);
}

std::optional<DailyHexagramAnalysisData> decode_daily_hexagram_analysis(const json& data) {
  if (!data.is_object()) return std::nullopt;
  const auto number = api::json_first_i64(data, {"hexagramNumber", "hexagram_number"});
  if (!number || !is_hexagram_number(*number)) return std::nullopt;
  DailyHexagramAnalysisData d;
  d.analysis = read_text(data, {"analysis"}, 100000).value_or("");
  d.answer_content = read_text(data, {"answerContent", "answer_content"}, 300000).value_or("");
  d.full_name = read_text(data, {"fullName", "full_name", "name"}, 200).value_or("");
  d.hexagram_number = *number;
  d.id = read_text(data, {"id"}, 128).value_or("");
  return d;
}

bool is_daily_hexagram_lines(std::string_view lines) {
  if (lines.size() != 6) return false;
  for (char c : lines) {
    if (c != '0' && c != '1') return false;
  }
  return true;
}

Async<Result<HexagramContentData>> get_hexagram_content(api::AuthState& auth, platform::Services* services,
                                                        std::uint64_t number,
                                                        std::optional<std::string> locale,
                                                        std::string docs_origin) {
  if (number < 1 || number > 64) co_return err("INVALID_HEXAGRAM_NUMBER");
  const int requested = static_cast<int>(number);
  api::ServerCommand command;
  command.method = "GET";
  command.path = "hexagram/content/" + std::to_string(requested);
  command.retry = true;
  command.timeout = kContentTimeout;
  command.byte_limit = kHexagramBodyLimit;
  command.label = "卦象内容";
  command.network_code = "HEXAGRAM_CONTENT_NETWORK_ERROR";
  command.send_locale = true;
  command.locale = std::move(locale);
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0) co_return envelope_failure(std::move(*envelope), "HEXAGRAM_CONTENT_LOAD_FAILED");
  if (!envelope->data) co_return err("HEXAGRAM_CONTENT_INVALID_RESPONSE");
  auto content = decode_hexagram_content(*envelope->data, requested, docs_origin);
  if (!content) co_return err("HEXAGRAM_CONTENT_INVALID_RESPONSE");
  co_return std::move(*content);
}

Async<Result<HexagramImageData>> get_hexagram_image(api::AuthState& auth, platform::Services* services,
                                                    std::string kind, std::uint64_t number,
                                                    std::string docs_origin) {
  if (number < 1 || number > 64) co_return err("INVALID_HEXAGRAM_NUMBER");
  const char* word = image_path_word(kind);
  if (!word) co_return err("INVALID_HEXAGRAM_IMAGE_KIND");

  api::ServerCommand command;
  command.method = "GET";
  command.url = docs_origin + "/dumar/" + word + "/" + std::to_string(number) + ".webp";
  // The picture site gets the standard headers and nothing else: no
  // language, no bearer.
  command.standard_headers = true;
  command.retry = true;
  command.timeout = kContentTimeout;
  command.byte_limit = kHexagramBodyLimit;
  command.network_code = "HEXAGRAM_IMAGE_NETWORK_ERROR";
  auto answer = co_await api::send(auth, services, std::move(command));
  if (!answer) co_return err(answer.error());
  if (answer->status < 200 || answer->status > 299)
    co_return err("HEXAGRAM_IMAGE_LOAD_FAILED_" + std::to_string(answer->status));
  // The network stops reading one byte past the limit, so an undeclared
  // oversized body is never held whole.
  switch (answer->outcome.body_state) {
    case api::Outcome::Body::complete:
      break;
    case api::Outcome::Body::declared_too_long:
      co_return err("HEXAGRAM_IMAGE_TOO_LARGE");
    case api::Outcome::Body::too_long:
      co_return err("HEXAGRAM_IMAGE_INVALID_RESPONSE");
    case api::Outcome::Body::failed:
    case api::Outcome::Body::not_read:
      co_return err("HEXAGRAM_IMAGE_READ_FAILED");
  }
  const std::string& body = answer->outcome.body;
  const std::string media_type = hexagram_image_media_type(header_value(answer->outcome, "content-type"));
  if (body.empty() || body.size() > kHexagramBodyLimit || !image_matches_content_type(body, media_type))
    co_return err("HEXAGRAM_IMAGE_INVALID_RESPONSE");
  co_return HexagramImageData{api::make_data_url(media_type, body)};
}

Async<Result<DailyHexagramAnalysisData>> get_daily_hexagram_analysis(api::AuthState& auth,
                                                                     platform::Services* services,
                                                                     std::string yin_yang_string,
                                                                     std::optional<std::string> locale) {
  if (!is_daily_hexagram_lines(yin_yang_string)) co_return err("INVALID_DAILY_HEXAGRAM_LINES");
  api::ServerCommand command;
  command.method = "POST";
  command.path = "hexagram/getDailyAnalysis";
  command.signed_in = true;
  command.timeout = kAnalysisTimeout;
  command.byte_limit = kHexagramBodyLimit;
  command.label = "每日一卦解析";
  command.network_code = "DAILY_HEXAGRAM_ANALYSIS_NETWORK_ERROR";
  command.send_locale = true;
  command.locale = std::move(locale);
  command.json_body = json{{"yinYangString", yin_yang_string}};
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0)
    co_return envelope_failure(std::move(*envelope), "DAILY_HEXAGRAM_ANALYSIS_FAILED");
  if (!envelope->data) co_return err("DAILY_HEXAGRAM_ANALYSIS_INVALID_RESPONSE");
  auto analysis = decode_daily_hexagram_analysis(*envelope->data);
  if (!analysis) co_return err("DAILY_HEXAGRAM_ANALYSIS_INVALID_RESPONSE");
  co_return std::move(*analysis);
}

void register_hexagram_commands(BodyRegistry& r) {
  r.add<cmd::get_hexagram_content>([](CommandContext ctx, auto a) -> Async<Result<HexagramContentData>> {
    co_return co_await get_hexagram_content(ctx.auth, ctx.services, a.number, std::move(a.locale),
                                            build_docs_origin());
  });
  r.add<cmd::get_hexagram_image>([](CommandContext ctx, auto a) -> Async<Result<HexagramImageData>> {
    co_return co_await get_hexagram_image(ctx.auth, ctx.services, std::move(a.kind), a.number,
                                          build_docs_origin());
  });
  r.add<cmd::get_daily_hexagram_analysis>(
      [](CommandContext ctx, auto a) -> Async<Result<DailyHexagramAnalysisData>> {
        co_return co_await get_daily_hexagram_analysis(ctx.auth, ctx.services, std::move(a.yin_yang_string),
                                                       std::move(a.locale));
      });
}

}  // namespace kestrane::divination
