#include "shell/assets.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include <brotli/decode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace kestrane::assets {

std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> compressed) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(compressed.size());
  std::array<std::uint8_t, 4096> in_buf{};
  std::array<std::uint8_t, 4096> out_buf{};
  std::size_t offset = 0;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
  std::size_t avail_in = 0;
  const std::uint8_t* next_in = in_buf.data();
  while (true) {
    if (avail_in == 0 && result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
      if (offset >= compressed.size()) break;
      const std::size_t n = std::min(in_buf.size(), compressed.size() - offset);
      std::memcpy(in_buf.data(), compressed.data() + offset, n);
      offset += n;
      avail_in = n;
      next_in = in_buf.data();
    }
    std::size_t avail_out = out_buf.size();
    std::uint8_t* next_out = out_buf.data();
    result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.insert(out.end(), out_buf.data(), next_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS || result == BROTLI_DECODER_RESULT_ERROR) break;
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0 || offset != compressed.size())
    return std::nullopt;
  return out;
}

std::optional<std::vector<std::uint8_t>> lookup(const AssetTable& table, std::string_view path) {
  // The packaged table is small and sorted by path at build time.
  auto it = std::lower_bound(table.entries.begin(), table.entries.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  if (it == table.entries.end() || it->path != path) {
    // Fixture tables in tests need not be sorted.
    it = std::find_if(table.entries.begin(), table.entries.end(),
                      [&](const AssetEntry& e) { return e.path == path; });
    if (it == table.entries.end()) return std::nullopt;
  }
  return brotli_decode({it->data, it->size});
}

namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

bool is_ws(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Recognises the leading bytes the packaged assets can start with. Text that
// is not HTML answers nothing so the extension decides.
std::string sniff(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (bytes.size() >= 12 && starts_with(bytes, "RIFF") && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
    return "image/webp";
  if (starts_with(bytes, "\xff\xd8\xff")) return "image/jpeg";
  if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a")) return "image/gif";
  std::size_t i = 0;
  if (starts_with(bytes, "\xef\xbb\xbf")) i = 3;
  while (i < bytes.size() && is_ws(bytes[i])) ++i;
  auto rest = bytes.subspan(i);
  static constexpr std::array<std::string_view, 4> html_starts = {"<!doctype html", "<html", "<head",
                                                                  "<body"};
  for (auto tag : html_starts) {
    if (rest.size() < tag.size()) continue;
    bool match = true;
    for (std::size_t k = 0; k < tag.size(); ++k) {
      if (std::tolower(rest[k]) != tag[k]) {
        match = false;
        break;
      }
    }
    if (match && (rest.size() == tag.size() || rest[tag.size()] == ' ' || rest[tag.size()] == '>' ||
                  is_ws(rest[tag.size()])))
      return "text/html";
  }
  return {};
}

std::string by_extension(std::string_view path) {
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  const std::string_view ext = path.substr(dot + 1);
  static const std::unordered_map<std::string_view, std::string_view> types = {
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
      {"bin", "application/octet-stream"},
  };
  auto it = types.find(ext);
  return it == types.end() ? "text/html" : std::string(it->second);
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Replaces invalid UTF-8 sequences with U+FFFD rather than refusing the path.
std::string sanitize_utf8(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<unsigned char>(in[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    bool ok = len > 0 && i + len <= in.size();
    for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(in[i + k]) & 0xc0) == 0x80;
    if (ok && len == 2 && c < 0xc2) ok = false;
    // Overlong forms, surrogates and values above U+10FFFF are invalid too.
    if (ok && len >= 3) {
      const auto c1 = static_cast<unsigned char>(in[i + 1]);
      if ((c == 0xe0 && c1 < 0xa0) || (c == 0xed && c1 > 0x9f) || (c == 0xf0 && c1 < 0x90) ||
          (c == 0xf4 && c1 > 0x8f) || c > 0xf4)
        ok = false;
    }
    if (ok) {
      out.append(in, i, len);
      i += len;
    } else {
      out += "\xef\xbf\xbd";
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string content_type_for(std::string_view path, std::span<const std::uint8_t> bytes) {
  const bool svg = path.size() >= 4 && path.substr(path.size() - 4) == ".svg";
  if (!svg) {
    auto sniffed = sniff(bytes);
    if (!sniffed.empty() && sniffed != "text/plain") return sniffed;
  }
  return by_extension(path);
}

std::string request_path(std::string_view address) {
  auto cut = address.find_first_of("?#");
  if (cut != std::string_view::npos) address = address.substr(0, cut);
  const auto scheme = address.find("://");
  if (scheme != std::string_view::npos) {
    const auto slash = address.find('/', scheme + 3);
    address = slash == std::string_view::npos ? std::string_view{} : address.substr(slash);
  }
  if (!address.empty() && address.back() == '/') address.remove_suffix(1);
  std::string decoded;
  decoded.reserve(address.size());
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (address[i] == '%' && i + 2 < address.size()) {
      const int hi = hex(address[i + 1]);
      const int lo = hex(address[i + 2]);
      if (hi >= 0 && lo >= 0) {
        decoded.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    decoded.push_back(address[i]);
  }
  decoded = sanitize_utf8(decoded);
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string sha256_source(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
  SHA256(bytes.data(), bytes.size(), digest.data());
  return "'sha256-" + base64_encode(digest) + "'";
}

HttpAnswer serve(const AssetTable& table, std::string_view address, std::string_view origin,
                 const std::function<std::string(std::string_view)>& policy_for_page) {
  const std::string path = request_path(address);
  const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                                    "/index.html"};
  for (const auto& key : candidates) {
    auto bytes = lookup(table, key);
    if (!bytes) continue;
    HttpAnswer answer;
    answer.status = 200;
    answer.headers.emplace_back("Content-Type", content_type_for(path, *bytes));
    answer.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
    if (key.size() >= 5 && key.substr(key.size() - 5) == ".html")
      answer.headers.emplace_back("Content-Security-Policy", policy_for_page(key));
    answer.body = std::move(*bytes);
    return answer;
  }
  HttpAnswer missing;
  missing.status = 500;
  missing.headers.emplace_back("Content-Type", "text/plain");
  const std::string text = "asset not found: " + path;
  missing.body.assign(text.begin(), text.end());
  return missing;
}

}  // namespace kestrane::assets
