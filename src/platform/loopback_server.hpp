// The shell's own HTTP server on loopback, through which the page's video
// element reaches lesson video: WebKitGTK's media player does not load custom
// schemes, so the media handler is served at http://127.0.0.1:<port>/<token>/
// instead, where the token is an unguessable per-run path segment. Range
// requests reach the handler as real HTTP. One thread runs the server; the
// handler answers each request once, from any thread, whenever it is ready.
//
// A handler may answer a GET with only a window of what was asked (206 with
// its Content-Range): WebKitGTK reads an answer's length as the length of the
// whole video, so the server then answers the page with everything it asked
// for (200 without a Range header, 206 for "bytes=S-" or "bytes=S-E"),
// joined from successive windows it asks the handler for, one at a time as
// the page reads.
//
// Any local process can connect, so the server bounds what a connection may
// hold (see LoopbackLimits), and every socket it makes is closed on exec, so
// the web engine's child processes never hold its port.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "platform/desktop.hpp"

namespace kestrane::platform {

struct LoopbackRequest {
  std::string method;
  // The path after the token, with its query: "/academy/lessons/12?locale=en".
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // as received, in order

  // The first header of that name (any letter case).
  std::optional<std::string> header(std::string_view name) const;
};

// Takes the one answer to a request. Copies share one answer: the first call
// is sent, later ones are ignored, and when the last copy goes without any
// call the request is answered 500, so no request is left waiting.
class LoopbackReply {
 public:
  explicit LoopbackReply(std::function<void(SchemeAnswer)> send);
  void operator()(SchemeAnswer answer) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

using LoopbackHandler = std::function<void(LoopbackRequest, LoopbackReply)>;

// What the server lets connections hold, and for how long. The page's video
// element keeps a few connections; a process that opens many, or sends half
// a request and waits, must not take the window's descriptors or its time.
struct LoopbackLimits {
  // Connections open at once. A connection past the limit displaces the one
  // that has waited longest for a request (idle, or part-way through its
  // head); when every connection is busy with a request, it is closed.
  std::size_t max_connections = 32;
  // How long a connection may wait for its next request to begin.
  std::chrono::milliseconds idle_deadline{30'000};
  // How long a request head may take to arrive whole, once it has begun.
  std::chrono::milliseconds head_deadline{10'000};
  // The pause before accepting again after accepting failed (out of
  // descriptors, say): the listening socket stays readable, and trying again
  // at once would only spin.
  std::chrono::milliseconds accept_pause{250};
};

// A request head larger than this (request line and fields) is answered 431:
// the page's media player never sends one.
inline constexpr std::size_t kMaxRequestHead = 16384;

class LoopbackServer {
 public:
  // Listens on 127.0.0.1 on a free port with a fresh token. Requests whose
  // path does not begin with the token are answered 404 without reaching the
  // handler.
  static Result<std::unique_ptr<LoopbackServer>> start(LoopbackHandler handler, LoopbackLimits limits = {});
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // "http://127.0.0.1:<port>": what the page's policy admits.
  const std::string& origin() const;
  // The origin and the token: where the handler's paths begin.
  std::string base() const;

  // Stops accepting and closes every connection; answers given later go
  // nowhere. Called by the destructor too.
  void stop();

 private:
  struct Impl;
  explicit LoopbackServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// ---- what the server reads of what it is sent ----------------------------

struct RequestHead {
  LoopbackRequest request;  // its target as sent, the token still in front
  bool keep_alive = true;   // HTTP/1.1, no "connection: close", no body
};

// A request head: the request line, then header fields, each line ending in
// CR LF (the blank line that ends the head may be included). Nothing when the
// request line is not "METHOD TARGET VERSION" or a field has no name.
std::optional<RequestHead> read_request_head(std::string_view head);

// The target after this run's token: "/<token>/academy/..." gives
// "/academy/...". Nothing when the first segment is not the token.
std::optional<std::string> target_behind_token(std::string_view target, std::string_view token);

// What a GET asked for, when it is everything (no Range header) or one
// "bytes=S-" or "bytes=S-E": the first byte and the last (open when not
// given). Nothing for any other request.
struct WantedBytes {
  bool ranged = false;
  std::uint64_t first = 0;
  std::optional<std::uint64_t> last;
};
std::optional<WantedBytes> read_wanted_bytes(const LoopbackRequest& request);

// The window of a partial answer: 206 with "content-range: bytes A-B/T" and a
// body of exactly B - A + 1 bytes, A <= B < T. Nothing for any other answer.
struct AnswerWindow {
  std::uint64_t first = 0, last = 0, total = 0;
};
std::optional<AnswerWindow> read_answer_window(const SchemeAnswer& answer);

}  // namespace kestrane::platform
