// The packaged front end: a read-only table of Brotli-compressed assets keyed
// by path, served to the window from the shell's own origin. Nothing is read
// from the file system and nothing is cached: each request decodes again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/desktop.hpp"

namespace kestrane::assets {

struct AssetEntry {
  std::string_view path;  // "/index.html", "/assets/index-XXXX.js"
  const std::uint8_t* data;
  std::size_t size;
};

struct AssetTable {
  std::span<const AssetEntry> entries;
  // One "'sha256-…'" source per packaged script, over its decoded bytes.
  std::span<const std::string_view> script_digests;
};

// Provided by the build's generated table (tools/pack-assets).
const AssetTable& packaged_asset_table();

// Decodes the asset at exactly `path`; a damaged stream counts as absent.
std::optional<std::vector<std::uint8_t>> lookup(const AssetTable& table, std::string_view path);

// Content type from the leading bytes, then from the path's extension.
std::string content_type_for(std::string_view path, std::span<const std::uint8_t> bytes);

using HttpAnswer = platform::SchemeAnswer;

// Answers one request of the window to the shell's origin: `address` is the
// full request URL; `origin` the shell's origin ("app://localhost");
// `policy_for_page` gives the Content-Security-Policy for an HTML page key.
HttpAnswer serve(const AssetTable& table, std::string_view address, std::string_view origin,
                 const std::function<std::string(std::string_view)>& policy_for_page);

// The request's path: query and fragment cut, origin removed, one trailing
// slash removed, percent-decoded, empty -> "index.html", leading slash dropped.
std::string request_path(std::string_view address);

// Brotli decoding and the digest sources of the policy.
std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> compressed);

std::string base64_encode(std::span<const std::uint8_t> bytes);
std::string sha256_source(std::span<const std::uint8_t> bytes);  // "'sha256-…'"

}  // namespace kestrane::assets
