// Images moving between the disk, the API server and the page: recognised by
// their first bytes only, read from the disk through one bounded read,
// fetched only from the hosts their kind allows, and handed to the page as
// data URLs.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/road.hpp"
#include "core/async.hpp"
#include "core/result.hpp"
#include "core/settings.hpp"

namespace kestrane::api {

struct ImageType {
  std::string_view mime;
  std::string_view file_name;  // the name an upload carries
};

std::optional<ImageType> sniff_image_type(std::span<const std::uint8_t> bytes);
std::optional<ImageType> sniff_image_type(std::string_view bytes);

// "data:<mime>;base64,<standard padded Base64>".
std::string make_data_url(std::string_view mime, std::string_view bytes);

// Hosts an image address may name: exact names, and domains of which every
// subdomain (at any depth, not the domain itself) is allowed.
struct ImageHostPolicy {
  std::vector<std::string> hosts;
  std::vector<std::string> subdomains_of;
};

// The build's image host settings: the exact image hosts (the test API
// server, the asset CDN; an entry written "*.example.com" allows the
// subdomains of example.com), the object-storage domain (its subdomains are
// allowed) and the documentation site's origin.
struct ImageHostSettings {
  std::string_view image_hosts;
  std::string_view object_storage_domain;
  std::string_view docs_origin;
  static ImageHostSettings from_build();
};

// The hosts of the pictures kept with the records (feedback pictures, palm
// and face photos): the API server's host, the image hosts and the
// subdomains of the object-storage domain.
ImageHostPolicy picture_host_policy(const ApiSettings& server,
                                    const ImageHostSettings& hosts = ImageHostSettings::from_build());
// The hosts of an account's avatar: the same, and the documentation site.
ImageHostPolicy avatar_host_policy(const ApiSettings& server,
                                   const ImageHostSettings& hosts = ImageHostSettings::from_build());

// An absolute URL parsed by the WHATWG rules, in the parts the checks need.
struct ParsedUrl {
  std::string scheme;
  std::string username;
  std::string password;
  std::string host;                   // lower case, ASCII (IDNA), IPv4 in dotted form
  std::optional<std::uint16_t> port;  // nothing when absent or the default
  std::string path_query_fragment;
  std::string href() const;
};

std::optional<ParsedUrl> parse_url(std::string_view text);

// The parsed address when it is https, without user or password, on port 443
// and on an allowed host; otherwise nothing.
std::optional<ParsedUrl> validate_image_url(std::string_view text, const ImageHostPolicy& policy);

// The API server's own origin: the same scheme, host and port.
bool is_api_origin(const ApiSettings& server, const ParsedUrl& url);

// An image address from a server answer, by `policy`; besides port 443 the
// API server's own origin is allowed on its own port (the loopback stand-in
// of a dev build serves its pictures there).
std::optional<ParsedUrl> allowed_image_url(const ApiSettings& server, std::string_view text,
                                           const ImageHostPolicy& policy);

// ---- pictures from the disk ----

// What a picture chosen in the open dialog may be, and the codes of its
// failures.
struct ChosenImageRule {
  std::size_t min_bytes = 1;
  std::size_t max_bytes = 0;
  std::string_view invalid_path;  // an address that names no local file
  std::string_view read_failed;   // missing or unreadable
  std::string_view no_picture;    // no regular file (a folder, a pipe), or an empty one
  std::string_view invalid_size;  // too small or too large
  std::string_view invalid_type;  // none of the three kinds
};

struct ChosenImage {
  std::string bytes;
  ImageType type;
};

// The dialog's choice as a local path (`local_path_of_choice`), read whole
// by `read_bounded_file` and recognised by its first bytes.
Result<ChosenImage> read_chosen_image(const std::filesystem::path& choice, const ChosenImageRule& rule);

// ---- pictures from an image host ----

inline constexpr std::chrono::milliseconds kImageDownloadTimeout{30000};

// What a downloaded picture may be, and the codes of its failures.
struct ImageDownloadRule {
  std::size_t min_bytes = 1;
  std::size_t max_bytes = 0;
  std::string_view network_code;  // no answer (30 s at most)
  std::string_view load_failed;   // another status than 2xx, a broken body
  std::string_view invalid_size;  // empty, too small or too large
  std::string_view invalid_type;  // none of the three kinds
};

// The GET of a checked picture address: none of the common road's headers,
// sent once, cut off past the rule's size; the session's bearer token goes
// only to the API server's own origin (scheme, host and port), never to
// another image host.
ServerCommand image_download_command(const ApiSettings& server, const ParsedUrl& url,
                                     const std::string& token, const ImageDownloadRule& rule);

// Downloads the picture: its data URL, nothing when the host answered 403,
// 404 or 410 (the picture is gone), else the rule's code.
Async<Result<std::optional<std::string>>> download_image(AuthState& auth, platform::Services* services,
                                                         ParsedUrl url, std::string token,
                                                         ImageDownloadRule rule);

struct ImageDataUrlData {
  std::optional<std::string> data_url;
  bool expired = false;
};

struct RecordReportGenerationData {
  std::optional<std::string> estimated_end_time;
  std::int64_t record_id = 0;
  std::int8_t status = 0;
};

std::string serialize_image_data_url(const ImageDataUrlData& data);
std::string serialize_record_report_generation(const RecordReportGenerationData& data);

}  // namespace kestrane::api
