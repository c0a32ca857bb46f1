// Where the API server is and which extra CA a dev/test build trusts. Taken
// from the build's settings; tests point it at their own loopback server.
#pragma once

#include <string>
#include <string_view>

namespace kestrane::api {

struct ApiSettings {
  // The server's origin: scheme and host (and, for a loopback stand-in, a
  // port), without a trailing "/".
  std::string origin;
  // One extra CA bundle trusted beside the system store; empty for none.
  // Never used by a release build.
  std::string extra_ca_file;
};

ApiSettings api_settings();

// Replaces the settings for the rest of the process (tests, tools). A
// release build ignores the extra CA whatever is passed.
void override_api_settings(ApiSettings settings);

// "<origin>/v1/<path>"; `path` has no leading "/" and may carry a query.
std::string api_url(std::string_view path);

// "<origin>/": the address the health check asks.
std::string api_root_url();

}  // namespace kestrane::api
