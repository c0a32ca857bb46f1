// The HTTP road of every server-backed command: one client per command, the
// request as built by the command, sending (once, or with the one retry of
// reading GETs) and a response whose body stays unread until a reader takes
// it under its byte limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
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

struct Transfer;

// A response whose head has arrived. The body is received only by
// read_body; dropping the response drops the connection unread.
class ApiResponse {
 public:
  enum class BodyError { failed, too_long };

  ApiResponse(ApiResponse&&) noexcept;
  ApiResponse& operator=(ApiResponse&&) noexcept;
  ~ApiResponse();

  int status() const;
  // Response headers as received (names as the server wrote them).
  const std::vector<std::pair<std::string, std::string>>& headers() const;
  // The declared Content-Length, when there is one.
  std::optional<std::uint64_t> content_length() const;

  // Receives the whole body. A declared length over `limit` is refused before
  // anything is read; otherwise reception stops as soon as more than `limit`
  // bytes have arrived, so no more than limit + 1 bytes are ever held.
  std::variant<std::string, BodyError> read_body(std::size_t limit);

 private:
  friend Result<ApiResponse> send_attempt(const ApiClient&, const ApiRequest&);
  explicit ApiResponse(std::unique_ptr<Transfer> t);
  std::unique_ptr<Transfer> t_;
};

// One attempt; the error is a transport failure's own description, which
// callers never show (they answer their network code instead).
Result<ApiResponse> send_attempt(const ApiClient& client, const ApiRequest& request);

// Sends once: a transport failure answers `network_code`.
Result<ApiResponse> send_once(const ApiClient& client, const ApiRequest& request,
                              std::string_view network_code);

bool is_retryable_status(int status);

// Sends a reading GET: on a transport failure or a retryable status the
// identical request goes out once more after 1 s, and that outcome is final.
Result<ApiResponse> send_with_retry(const ApiClient& client, const ApiRequest& request,
                                    std::string_view network_code);

}  // namespace kestrane::api
