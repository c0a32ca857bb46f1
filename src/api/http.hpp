// What the network thread sends: the request as the road built it, the
// client settings of one command (time-outs, the trusted CA) and the statuses
// a reading GET is retried after.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "core/settings.hpp"

namespace kestrane::api {

inline constexpr std::chrono::milliseconds kConnectTimeout{6000};
inline constexpr std::chrono::milliseconds kDefaultTotalTimeout{20000};
inline constexpr std::chrono::milliseconds kRetryWait{1000};

struct Header {
  std::string name;
  std::string value;
  // Never shown in any debug output of the request (bearer tokens, secrets).
  bool sensitive = false;
};

// One part of a multipart/form-data body.
struct FormPart {
  std::string name;
  std::string file_name;  // empty for a plain field
  std::string content_type;
  std::string data;
};

struct ApiRequest {
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers;  // sent in this order
  std::optional<std::string> body;
  // A multipart body goes out as a stream, so such a request has no copy and
  // is never sent a second time.
  std::vector<FormPart> form;

  ApiRequest& add_header(std::string name, std::string value, bool sensitive = false) {
    headers.push_back(Header{std::move(name), std::move(value), sensitive});
    return *this;
  }
  bool has_header(std::string_view name) const;
  bool can_copy() const { return form.empty(); }
};

// A client for one command invocation: 6 s to connect, the command's total
// timeout per attempt, no redirects, HTTPS/1.1 only, no cookies, no
// compression, the system trust store.
class ApiClient {
 public:
  std::chrono::milliseconds total_timeout() const { return total_timeout_; }
  const std::string& extra_ca_file() const { return extra_ca_file_; }

 private:
  friend Result<ApiClient> build_api_client(const ApiSettings& settings,
                                            std::chrono::milliseconds total_timeout);
  std::chrono::milliseconds total_timeout_{kDefaultTotalTimeout};
  std::string extra_ca_file_;
};

Result<ApiClient> build_api_client(const ApiSettings& settings, std::chrono::milliseconds total_timeout);

// A status after which a reading GET is sent once more.
bool is_retryable_status(int status);

}  // namespace kestrane::api
