#include "api/images.hpp"

#include <idn2.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include <nlohmann/json.hpp>

#include "build_config.hpp"
#include "core/files.hpp"
#include "core/settings.hpp"

namespace kestrane::api {
namespace {

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = ascii_lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool is_forbidden_domain_byte(unsigned char c) {
  if (c <= 0x20 || c == 0x7F) return true;
  return std::strchr("#%/:<>?@[\\]^|", static_cast<char>(c)) != nullptr;
}

// One IPv4 part: decimal, 0x hexadecimal or 0-prefixed octal.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  if (part.empty()) return 0;
  std::uint64_t v = 0;
  for (char c : part) {
    int d = hex_value(c);
    if (d < 0 || d >= radix) return std::nullopt;
    v = v * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
    if (v > 0xFFFFFFFFull * 256) return std::nullopt;  // already far too large
  }
  return v;
}

std::vector<std::string_view> split_dots(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    auto dot = host.find('.', start);
    parts.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

bool ends_in_number(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return ipv4_number(last).has_value() && last.size() >= 2 && last[0] == '0' &&
         (last[1] == 'x' || last[1] == 'X');
}

// Answers the dotted form, or nothing when the host is not a valid IPv4.
std::optional<std::string> parse_ipv4(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  if (numbers.back() >= (1ull << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string((address >> 24) & 255) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

std::optional<std::string> domain_to_ascii(const std::string& decoded) {
  bool ascii = true;
  for (const char c : decoded) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return lower(decoded);
  char* out = nullptr;
  if (idn2_to_ascii_8z(decoded.c_str(), &out, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT) != IDN2_OK || !out) {
    return std::nullopt;
  }
  std::string result = lower(out);
  idn2_free(out);
  return result;
}

void percent_encode_into(std::string& out, std::string_view part, const char* also) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (const char ch : part) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F || std::strchr(also, static_cast<char>(c))) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

}  // namespace

std::optional<ImageType> sniff_image_type(std::span<const std::uint8_t> b) {
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
    return ImageType{"image/jpeg", "photo.jpg"};
  static constexpr std::array<std::uint8_t, 8> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 8 && std::equal(png.begin(), png.end(), b.begin()))
    return ImageType{"image/png", "photo.png"};
  if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WEBP", 4) == 0) {
    return ImageType{"image/webp", "photo.webp"};
  }
  return std::nullopt;
}

std::optional<ImageType> sniff_image_type(std::string_view bytes) {
  return sniff_image_type(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string make_data_url(std::string_view mime, std::string_view bytes) {
  std::string encoded(4 * ((bytes.size() + 2) / 3), '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  encoded.resize(static_cast<std::size_t>(n));
  return "data:" + std::string(mime) + ";base64," + encoded;
}

ImageHostSettings ImageHostSettings::from_build() {
  return ImageHostSettings{build::image_hosts, build::object_storage_domain, build::docs_origin};
}

ImageHostPolicy picture_host_policy(const ApiSettings& server, const ImageHostSettings& hosts) {
  ImageHostPolicy policy;
  if (auto api = parse_url(server.root_url())) policy.hosts.push_back(api->host);
  std::string_view list = hosts.image_hosts;
  while (!list.empty()) {
    auto comma = list.find(',');
    std::string_view entry = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (entry.empty()) continue;
    if (entry.starts_with("*.")) {
      policy.subdomains_of.push_back(lower(entry.substr(2)));
    } else {
      policy.hosts.push_back(lower(entry));
    }
  }
  // Subdomains of the object-storage domain, matched on a label boundary:
  // "a.objects.example" is one, "evilobjects.example" is not.
  if (!hosts.object_storage_domain.empty())
    policy.subdomains_of.push_back(lower(hosts.object_storage_domain));
  return policy;
}

ImageHostPolicy avatar_host_policy(const ApiSettings& server, const ImageHostSettings& hosts) {
  ImageHostPolicy policy = picture_host_policy(server, hosts);
  if (!hosts.docs_origin.empty()) {
    if (auto docs = parse_url(std::string(hosts.docs_origin) + "/")) policy.hosts.push_back(docs->host);
  }
  return policy;
}

std::string ParsedUrl::href() const {
  std::string out = scheme + "://";
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ":" + password;
    out += "@";
  }
  out += host;
  if (port) out += ":" + std::to_string(*port);
  out += path_query_fragment;
  return out;
}

std::optional<ParsedUrl> parse_url(std::string_view input) {
  // Leading and trailing C0 controls and spaces go, as do tabs and newlines
  // anywhere.
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  std::string text;
  for (char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') text += c;
  }
  ParsedUrl url;
  std::size_t i = 0;
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' ||
                             text[i] == '-' || text[i] == '.')) {
    ++i;
  }
  if (i >= text.size() || text[i] != ':') return std::nullopt;
  url.scheme = lower(std::string_view(text).substr(0, i));
  // Only the special schemes with a host matter to the callers; anything
  // else is parsed no further.
  if (url.scheme != "https" && url.scheme != "http") return std::nullopt;
  ++i;
  while (i < text.size() && (text[i] == '/' || text[i] == '\\')) ++i;
  std::size_t end = text.find_first_of("/\\?#", i);
  if (end == std::string::npos) end = text.size();
  std::string_view authority = std::string_view(text).substr(i, end - i);
  std::string rest = text.substr(end);

  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view userinfo = authority.substr(0, at);
    authority.remove_prefix(at + 1);
    auto colon = userinfo.find(':');
    url.username = std::string(userinfo.substr(0, colon));
    if (colon != std::string_view::npos) url.password = std::string(userinfo.substr(colon + 1));
  }
  if (!authority.empty() && authority.front() == '[') return std::nullopt;  // IPv6 hosts are never allowed
  std::string_view host_text = authority;
  if (auto colon = authority.find(':'); colon != std::string_view::npos) {
    host_text = authority.substr(0, colon);
    std::string_view port_text = authority.substr(colon + 1);
    if (!port_text.empty()) {
      std::uint64_t port = 0;
      for (char c : port_text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + static_cast<std::uint64_t>(c - '0');
        if (port > 65535) return std::nullopt;
      }
      const std::uint64_t default_port = url.scheme == "https" ? 443 : 80;
      if (port != default_port) url.port = static_cast<std::uint16_t>(port);
    }
  }
  if (host_text.empty()) return std::nullopt;
  auto host = domain_to_ascii(percent_decode(host_text));
  if (!host || host->empty()) return std::nullopt;
  for (const char c : *host) {
    if (is_forbidden_domain_byte(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (ends_in_number(*host)) {
    auto v4 = parse_ipv4(*host);
    if (!v4) return std::nullopt;
    url.host = *v4;
  } else {
    url.host = *host;
  }

  // Path, query and fragment are kept as given, only made safe to send.
  std::size_t query = rest.find_first_of("?#");
  std::string path = rest.substr(0, query);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.empty()) path = "/";
  percent_encode_into(url.path_query_fragment, path, "\"<>`{}");
  if (query != std::string::npos) percent_encode_into(url.path_query_fragment, rest.substr(query), "\"<>`");
  return url;
}

std::optional<ParsedUrl> validate_image_url(std::string_view text, const ImageHostPolicy& policy) {
  auto url = parse_url(text);
  if (!url) return std::nullopt;
  const std::string& host = url->host;
  bool allowed = false;
  for (const auto& h : policy.hosts) allowed = allowed || host == h;
  for (const auto& domain : policy.subdomains_of) {
    allowed = allowed || (host.size() > domain.size() + 1 && host.ends_with(domain) &&
                          host[host.size() - domain.size() - 1] == '.');
  }
  if (!allowed || url->scheme != "https" || !url->username.empty() || !url->password.empty())
    return std::nullopt;
  if (url->port && *url->port != 443) return std::nullopt;
  return url;
}

bool is_api_origin(const ApiSettings& server, const ParsedUrl& url) {
  auto api = parse_url(server.root_url());
  return api && url.scheme == api->scheme && url.host == api->host && url.port == api->port;
}

std::optional<ParsedUrl> allowed_image_url(const ApiSettings& server, std::string_view text,
                                           const ImageHostPolicy& policy) {
  auto url = parse_url(text);
  if (!url) return std::nullopt;
  if (url->port && *url->port != 443) {
    if (!is_api_origin(server, *url)) return std::nullopt;
    ParsedUrl on_default = *url;
    on_default.port.reset();
    if (!validate_image_url(on_default.href(), policy)) return std::nullopt;
    return url;
  }
  return validate_image_url(text, policy);
}

Result<ChosenImage> read_chosen_image(const std::filesystem::path& choice, const ChosenImageRule& rule) {
  auto path = local_path_of_choice(choice);
  if (!path) return err(std::string(rule.invalid_path));
  auto read = read_bounded_file(*path, rule.max_bytes);
  switch (read.state) {
    case BoundedRead::State::read:
      break;
    case BoundedRead::State::not_regular:
      return err(std::string(rule.no_picture));
    case BoundedRead::State::too_large:
      return err(std::string(rule.invalid_size));
    case BoundedRead::State::missing:
    case BoundedRead::State::failed:
      return err(std::string(rule.read_failed));
  }
  if (read.bytes.empty()) return err(std::string(rule.no_picture));
  if (read.bytes.size() < rule.min_bytes) return err(std::string(rule.invalid_size));
  auto type = sniff_image_type(std::string_view(read.bytes));
  if (!type) return err(std::string(rule.invalid_type));
  return ChosenImage{std::move(read.bytes), *type};
}

ServerCommand image_download_command(const ApiSettings& server, const ParsedUrl& url,
                                     const std::string& token, const ImageDownloadRule& rule) {
  ServerCommand command;
  command.method = "GET";
  command.url = url.href();
  if (is_api_origin(server, url)) command.headers.push_back(Header{"authorization", "Bearer " + token, true});
  command.timeout = kImageDownloadTimeout;
  command.byte_limit = rule.max_bytes;
  command.network_code = rule.network_code;
  return command;
}

Async<Result<std::optional<std::string>>> download_image(AuthState& auth, platform::Services* services,
                                                         ParsedUrl url, std::string token,
                                                         ImageDownloadRule rule) {
  auto command = image_download_command(auth.server, url, token, rule);
  auto response = co_await send(auth, services, std::move(command));
  if (!response) co_return err(response.error());
  const int status = response->status;
  // The picture is gone; a 401 of the image host is no verdict on the
  // session.
  if (status == 403 || status == 404 || status == 410) co_return std::optional<std::string>();
  if (status < 200 || status > 299) co_return err(std::string(rule.load_failed));
  switch (response->outcome.body_state) {
    case Outcome::Body::complete:
      break;
    case Outcome::Body::too_long:
      co_return err(std::string(rule.invalid_size));
    case Outcome::Body::declared_too_long:
    case Outcome::Body::failed:
    case Outcome::Body::not_read:
      co_return err(std::string(rule.load_failed));
  }
  const std::string& bytes = response->outcome.body;
  if (bytes.size() < std::max<std::size_t>(rule.min_bytes, 1) || bytes.size() > rule.max_bytes)
    co_return err(std::string(rule.invalid_size));
  auto type = sniff_image_type(std::string_view(bytes));
  if (!type) co_return err(std::string(rule.invalid_type));
  co_return std::optional<std::string>(make_data_url(type->mime, bytes));
}

std::string serialize_image_data_url(const ImageDataUrlData& data) {
  nlohmann::ordered_json out;
  out["dataUrl"] = data.data_url ? nlohmann::ordered_json(*data.data_url) : nlohmann::ordered_json(nullptr);
  out["expired"] = data.expired;
  return out.dump();
}

std::string serialize_record_report_generation(const RecordReportGenerationData& data) {
  nlohmann::ordered_json out;
  out["estimatedEndTime"] = data.estimated_end_time ? nlohmann::ordered_json(*data.estimated_end_time)
                                                    : nlohmann::ordered_json(nullptr);
  out["recordId"] = data.record_id;
  out["status"] = static_cast<int>(data.status);
  return out.dump();
}

}  // namespace kestrane::api
