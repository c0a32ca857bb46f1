// Where the API server is and which extra CA a dev/test build trusts. A value:
// start-up makes it from the build's settings and every server request reads
// the copy it was handed, so a test points its own requests at its own
// loopback server without touching anyone else's.
#pragma once

#include <string>
#include <string_view>

namespace kestrane {

struct ApiSettings {
  // The server's origin: scheme and host (and, for a loopback stand-in, a
  // port), without a trailing "/".
  std::string origin;
  // One extra CA bundle trusted beside the system store; empty for none.
  // Never used by a release build.
  std::string extra_ca_file;

  // Settings as the build's own are kept: trailing "/" removed from the
  // origin, and no extra CA in a release build whatever is passed.
  static ApiSettings of(std::string origin, std::string extra_ca_file = {});
  // The build's settings.
  static ApiSettings from_build();

  // "<origin>/v1/<path>"; `path` has no leading "/" and may carry a query.
  std::string url(std::string_view path) const;
  // "<origin>/": the address the health check asks.
  std::string root_url() const;
};

}  // namespace kestrane
