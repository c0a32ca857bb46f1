// The one network thread: every server request of the program is a libcurl
// easy handle driven by one multi handle on this thread, so no task thread
// waits on the network. A request's outcome is handed to its callback on the
// network thread; the callback must return quickly (it posts the rest).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/http.hpp"

namespace kestrane::api {

struct SendOptions {
  std::chrono::milliseconds total_timeout = kDefaultTotalTimeout;
  std::string extra_ca_file;
  // Bodies over this many bytes are refused: a declared length before
  // anything is read, a streamed one as soon as one byte more has arrived.
  std::size_t body_limit = 1'048'576;
  // The head is the answer; the body is never received.
  bool head_only = false;
  // A reading request: on a transport failure or a retryable status the same
  // request goes out once more after 1 s, and that outcome is final.
  bool retry = false;
};

struct Outcome {
  enum class Body { complete, failed, too_long, declared_too_long, not_read };

  bool cancelled = false;
  bool head = false;  // a final head arrived; otherwise the transport failed
  std::string transport_error;
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::uint64_t> content_length;
  Body body_state = Body::not_read;
  std::string body;
};

using OutcomeHandler = std::function<void(Outcome)>;

class Network {
 public:
  Network();
  ~Network();
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  // The program's network thread (started on the first request).
  static Network& shared();

  // Queues one request; `done` is called once on the network thread, with a
  // cancelled outcome when cancel_all or shutdown comes first.
  void send(ApiRequest request, SendOptions options, OutcomeHandler done);

  // Ends every request in flight or waiting for its retry; each answers
  // cancelled. The thread keeps running for later requests.
  void cancel_all();

  // cancel_all, then stops and joins the thread. A later send starts it again.
  void shutdown();

  // Requests queued, in flight or waiting for their retry (tests).
  std::size_t pending() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kestrane::api
