// libFuzzer target: arbitrary text as an image address from the server (and
// as image bytes). What the parser answers is what will be fetched, so it
// must be stable: the address it writes back parses to the same parts, and
// an address the host check let through is let through again in its written
// form. Hosts are plain lower-case ASCII with nothing that could change
// where a request goes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "api/images.hpp"
#include "auth/account_profile.hpp"
#include "fuzz_support.hpp"
#include "shell/png_export.hpp"

namespace {

using kestrane::api::ParsedUrl;

const kestrane::api::ImageHostPolicy& policy() {
  static const kestrane::api::ImageHostPolicy p{{"cdn.example.com", "127.0.0.1"}, {"images.example.org"}};
  return p;
}

// The API server whose own port an avatar address may name.
const kestrane::ApiSettings& api_server() {
  static const auto s = kestrane::ApiSettings::of("https://127.0.0.1:18443");
  return s;
}

bool same(const ParsedUrl& a, const ParsedUrl& b) {
  return a.scheme == b.scheme && a.username == b.username && a.password == b.password && a.host == b.host &&
         a.port == b.port && a.path_query_fragment == b.path_query_fragment;
}

void check_parsed(const ParsedUrl& url) {
  FUZZ_CHECK(url.scheme == "https" || url.scheme == "http", "only http(s) addresses parse: " + url.scheme);
  FUZZ_CHECK(!url.host.empty(), "a parsed address has a host");
  for (char c : url.host) {
    const bool plain = kestrane::fuzzing::is_visible_ascii(c) && !(c >= 'A' && c <= 'Z');
    FUZZ_CHECK(plain && !std::strchr("/\\?#@:[]%<>^|", c),
               "a host is lower-case ASCII with no delimiter: " + url.host);
  }
  FUZZ_CHECK(!url.port || *url.port != (url.scheme == "https" ? 443 : 80), "a default port is dropped");
  FUZZ_CHECK(url.path_query_fragment.starts_with("/"), "the path starts with a slash");
  for (char c : url.path_query_fragment)
    FUZZ_CHECK(kestrane::fuzzing::is_visible_ascii(c),
               "path, query and fragment are safe to send: " + url.path_query_fragment);

  const std::string href = url.href();
  auto again = kestrane::api::parse_url(href);
  FUZZ_CHECK(again && same(*again, url), "the written address parses to the same parts: " + href);
  FUZZ_CHECK(again->href() == href, "writing the address again gives the same text: " + href);
}

bool allowed_host(const std::string& host) {
  for (const auto& h : policy().hosts)
    if (host == h) return true;
  for (const auto& domain : policy().subdomains_of)
    if (host.size() > domain.size() + 1 && host.ends_with("." + domain)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = kestrane::fuzzing::as_text(data, size);

  if (auto url = kestrane::api::parse_url(text)) check_parsed(*url);

  if (auto image = kestrane::api::validate_image_url(text, policy())) {
    FUZZ_CHECK(image->scheme == "https" && image->username.empty() && image->password.empty() && !image->port,
               "an image address is https on its default port without credentials");
    FUZZ_CHECK(allowed_host(image->host), "an image address is on an allowed host: " + image->host);
    auto again = kestrane::api::validate_image_url(image->href(), policy());
    FUZZ_CHECK(again && same(*again, *image),
               "an allowed address stays allowed once written: " + image->href());
  }

  if (auto avatar = kestrane::auth::validate_avatar_url(api_server(), text)) {
    FUZZ_CHECK(avatar->scheme == "https" && avatar->username.empty() && avatar->password.empty(),
               "an avatar address is https without credentials");
    auto again = kestrane::auth::validate_avatar_url(api_server(), avatar->href());
    FUZZ_CHECK(again && same(*again, *avatar),
               "an avatar address stays allowed once written: " + avatar->href());
  }

  // The same bytes as an image: the data URL carries exactly these bytes.
  if (auto type = kestrane::api::sniff_image_type(text)) {
    FUZZ_CHECK(type->mime.starts_with("image/"), "a sniffed type is an image type");
    const std::string url = kestrane::api::make_data_url(type->mime, text);
    const std::string prefix = "data:" + std::string(type->mime) + ";base64,";
    FUZZ_CHECK(url.starts_with(prefix), "a data URL names its type");
    auto decoded = kestrane::shell::decode_base64_strict(std::string_view(url).substr(prefix.size()));
    FUZZ_CHECK(decoded && std::string(decoded->begin(), decoded->end()) == text,
               "a data URL decodes to the image's bytes");
  }
  return 0;
}
