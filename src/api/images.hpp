// Images moving between the disk, the API server and the page: recognised by
// their first bytes only, fetched only from the allowed hosts, and handed to
// the page as data URLs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The build's policy: the API server's host plus the configured image hosts;
// an entry written "*.example.com" allows the subdomains of example.com.
ImageHostPolicy default_image_host_policy(const ApiSettings& server);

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
