#include "platform/loopback_server.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <sys/socket.h>
#include <unistd.h>

#include <asio/buffer.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/read_until.hpp>
#include <asio/steady_timer.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace kestrane::platform {
namespace {

using asio::ip::tcp;

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 416:
      return "Range Not Satisfiable";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    default:
      return "Status";
  }
}

std::string new_token() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

bool read_number(std::string_view text, std::uint64_t& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// How many connections one wake of the listening socket takes at most, so
// that a burst of them does not hold up the connections already open.
constexpr int kAcceptBatch = 16;

class Connection;

// What every connection shares with the server: whether it still runs. An
// answer that arrives after stop() is dropped instead of being posted to an
// event loop that is going away. A connection waiting for its answer is kept
// here (nothing else holds it while no operation is pending on it); these go
// before the event loop does.
struct Shared {
  asio::io_context context;
  std::mutex mutex;
  bool stopped = false;
  std::string token;
  LoopbackHandler handler;
  LoopbackLimits limits;
  std::set<std::shared_ptr<Connection>> waiting;
  // The rest only on the server's thread: the connections whose socket is
  // open, and those between requests (idle, or part-way through a head),
  // the longest waiting first; a connection past the limit displaces one of
  // these.
  std::size_t open = 0;
  std::uint64_t next_turn = 0;
  std::map<std::uint64_t, std::weak_ptr<Connection>> between_requests;
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(const std::shared_ptr<Shared>& shared, tcp::socket socket)
      : shared_(shared),
        limits_(shared->limits),
        socket_(std::move(socket)),
        deadline_(shared->context),
        buffer_(kMaxRequestHead) {
    ++shared->open;
  }

  ~Connection() {
    // Only when the server itself goes: every other end passes close().
    if (!closed_)
      if (auto shared = shared_.lock()) --shared->open;
  }

  // Waits for the next request: at most the idle deadline for it to begin,
  // then the head deadline for the whole head.
  void read_next() {
    enter_between_requests();
    if (buffer_.size() > 0) return read_head();  // it has begun already
    arm(limits_.idle_deadline);
    auto self = shared_from_this();
    socket_.async_wait(tcp::socket::wait_read, [self](const asio::error_code& ec) {
      if (ec || self->closed_) return self->close();
      self->read_head();
    });
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    leave_between_requests();
    disarm();
    asio::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    if (auto shared = shared_.lock()) --shared->open;
  }

 private:
  void read_head() {
    arm(limits_.head_deadline);
    auto self = shared_from_this();
    asio::async_read_until(socket_, buffer_, "\r\n\r\n",
                           [self](const asio::error_code& ec, std::size_t n) { self->on_head(ec, n); });
  }

  // The deadline of the wait under way: when it passes first, the
  // connection closes. A newer wait or disarm() makes an older expiry moot,
  // even one already queued to run.
  void arm(std::chrono::milliseconds limit) {
    const std::uint64_t turn = ++deadline_turn_;
    deadline_.expires_after(limit);
    std::weak_ptr<Connection> weak = weak_from_this();
    deadline_.async_wait([weak, turn](const asio::error_code& ec) {
      auto self = weak.lock();
      if (ec || !self || self->deadline_turn_ != turn) return;
      self->close();
    });
  }

  void disarm() {
    ++deadline_turn_;
    deadline_.cancel();
  }

  void enter_between_requests() {
    auto shared = shared_.lock();
    if (!shared || turn_) return;
    turn_ = shared->next_turn++;
    shared->between_requests.emplace(*turn_, weak_from_this());
  }

  void leave_between_requests() {
    if (!turn_) return;
    if (auto shared = shared_.lock()) shared->between_requests.erase(*turn_);
    turn_.reset();
  }

  void on_head(const asio::error_code& ec, std::size_t n) {
    if (closed_) return;
    disarm();
    leave_between_requests();
    // The buffer filled up without the blank line that ends a head.
    if (ec == asio::error::not_found) return answer_now(431, false);
    if (ec) return close();
    const auto data = buffer_.data();
    std::string text(asio::buffers_begin(data), asio::buffers_begin(data) + static_cast<std::ptrdiff_t>(n));
    buffer_.consume(n);

    auto head = read_request_head(text);
    if (!head) return answer_now(400, false);
    keep_alive_ = head->keep_alive;
    LoopbackRequest request = std::move(head->request);
    head_request_ = request.method == "HEAD";

    auto shared = shared_.lock();
    if (!shared) return close();
    auto target = target_behind_token(request.target, shared->token);
    if (!target) return answer_now(404, keep_alive_);
    request.target = std::move(*target);

    // What the page asked for, when one answer of the handler may be only
    // the first window of it (see first_answer).
    wanted_ = read_wanted_bytes(request);
    request_ = std::move(request);
    ask(request_, &Connection::first_answer);
  }

  // Hands `request` to the handler; its answer comes back on this
  // connection's thread, to `then`.
  void ask(LoopbackRequest request, void (Connection::*then)(SchemeAnswer)) {
    auto shared = shared_.lock();
    if (!shared) return close();
    {
      std::lock_guard lock(shared->mutex);
      if (shared->stopped) return;
      shared->waiting.insert(shared_from_this());
    }
    std::weak_ptr<Shared> weak_shared = shared_;
    std::weak_ptr<Connection> weak_self = weak_from_this();
    LoopbackReply reply([weak_shared, weak_self, then](SchemeAnswer answer) {
      auto s = weak_shared.lock();
      if (!s) return;
      std::lock_guard lock(s->mutex);
      auto self = weak_self.lock();
      if (s->stopped || !self) return;
      s->waiting.erase(self);
      asio::post(s->context,
                 [self, then, answer = std::move(answer)]() mutable { ((*self).*then)(std::move(answer)); });
    });
    shared->handler(std::move(request), std::move(reply));
  }

  // WebKitGTK takes an answer's length for the length of the whole video, so
  // when the handler answers with a window of it (206, at most 2 MiB) and
  // the page wanted more, the page gets one answer of everything it asked
  // for, joined from successive windows of the handler. Each window is asked
  // for only once the one before is written, so a connection holds one
  // window at a time; a window that does not follow on ends the connection,
  // and the page asks again.
  void first_answer(SchemeAnswer answer) {
    if (closed_) return;
    auto window = read_answer_window(answer);
    if (!wanted_ || !window || window->first != wanted_->first) return write(std::move(answer));
    const std::uint64_t last = std::min(wanted_->last.value_or(window->total - 1), window->total - 1);
    if (window->last >= last) return write(std::move(answer));
    std::vector<std::pair<std::string, std::string>> headers;
    for (auto& header : answer.headers) {
      if (same_name(header.first, "content-range") || same_name(header.first, "content-length")) continue;
      headers.push_back(std::move(header));
    }
    if (wanted_->ranged) {
      headers.emplace_back("content-range", "bytes " + std::to_string(window->first) + "-" +
                                                std::to_string(last) + "/" + std::to_string(window->total));
    } else {
      answer.status = 200;
    }
    headers.emplace_back("content-length", std::to_string(last - window->first + 1));
    answer.headers = std::move(headers);
    join_last_ = last;
    join_next_ = window->last + 1;
    send(head_of(answer) + std::string(answer.body.begin(), answer.body.end()), true);
  }

  void next_window() {
    LoopbackRequest request = request_;
    std::erase_if(request.headers, [](const auto& h) { return same_name(h.first, "range"); });
    request.headers.emplace_back("range",
                                 "bytes=" + std::to_string(join_next_) + "-" + std::to_string(join_last_));
    ask(std::move(request), &Connection::later_window);
  }

  void later_window(SchemeAnswer answer) {
    if (closed_) return;
    auto window = read_answer_window(answer);
    if (!window || window->first != join_next_ || window->last > join_last_) return close();
    join_next_ = window->last + 1;
    send(std::string(answer.body.begin(), answer.body.end()), join_next_ <= join_last_);
  }

  std::string head_of(const SchemeAnswer& answer) const {
    std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason(answer.status) + "\r\n";
    bool has_length = false;
    for (const auto& [name, value] : answer.headers) {
      has_length = has_length || same_name(name, "content-length");
      out += name + ": " + value + "\r\n";
    }
    if (!has_length) out += "content-length: " + std::to_string(answer.body.size()) + "\r\n";
    out += keep_alive_ ? "connection: keep-alive\r\n\r\n" : "connection: close\r\n\r\n";
    return out;
  }

  // Writes `bytes`; then the next window when `more`, else the next request.
  void send(std::string bytes, bool more) {
    out_ = std::move(bytes);
    auto self = shared_from_this();
    asio::async_write(socket_, asio::buffer(out_), [self, more](const asio::error_code& ec, std::size_t) {
      if (ec) return self->close();
      if (more) return self->next_window();
      if (!self->keep_alive_) return self->close();
      self->read_next();
    });
  }

  void answer_now(int status, bool keep_alive) {
    keep_alive_ = keep_alive;
    SchemeAnswer answer;
    answer.status = status;
    answer.headers = {{"content-type", "text/plain; charset=utf-8"}};
    const std::string digits = std::to_string(status);
    answer.body.assign(digits.begin(), digits.end());
    write(std::move(answer));
  }

  void write(SchemeAnswer answer) {
    std::string bytes = head_of(answer);
    if (!head_request_) bytes.append(answer.body.begin(), answer.body.end());
    send(std::move(bytes), false);
  }

  std::weak_ptr<Shared> shared_;
  const LoopbackLimits limits_;
  tcp::socket socket_;
  asio::steady_timer deadline_;
  std::uint64_t deadline_turn_ = 0;
  std::optional<std::uint64_t> turn_;  // its place among those between requests
  bool closed_ = false;
  asio::streambuf buffer_;
  std::string out_;
  bool keep_alive_ = true;
  bool head_request_ = false;
  LoopbackRequest request_;
  std::optional<WantedBytes> wanted_;
  std::uint64_t join_next_ = 0;
  std::uint64_t join_last_ = 0;
};

// Makes room for one more connection: closes the one that has waited
// longest for a request. False when every connection is busy with one.
bool displace_longest_waiting(Shared& shared) {
  while (!shared.between_requests.empty()) {
    auto oldest = shared.between_requests.begin()->second.lock();
    if (!oldest) {
      shared.between_requests.erase(shared.between_requests.begin());
      continue;
    }
    oldest->close();
    return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> LoopbackRequest::header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (same_name(n, name)) return v;
  return std::nullopt;
}

std::optional<RequestHead> read_request_head(std::string_view head) {
  RequestHead out;
  std::string_view rest = head;
  const auto next_line = [&rest] {
    const auto end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
    return line;
  };
  const std::string_view line = next_line();
  const auto sp1 = line.find(' ');
  const auto sp2 = line.rfind(' ');
  if (sp1 == std::string_view::npos || sp1 == 0 || sp2 == sp1 || sp2 == sp1 + 1) return std::nullopt;
  out.request.method = std::string(line.substr(0, sp1));
  out.request.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
  out.keep_alive = line.substr(sp2 + 1) == "HTTP/1.1";
  bool has_body = false;
  while (!rest.empty()) {
    const std::string_view field = next_line();
    if (field.empty()) continue;
    const auto colon = field.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view name = field.substr(0, colon);
    const std::string_view value = trim_ows(field.substr(colon + 1));
    if (same_name(name, "connection") && same_name(value, "close")) out.keep_alive = false;
    if ((same_name(name, "content-length") && value != "0") || same_name(name, "transfer-encoding"))
      has_body = true;
    out.request.headers.emplace_back(std::string(name), std::string(value));
  }
  // Media requests carry no body; one that does is answered and the
  // connection closed rather than its body read.
  if (has_body) out.keep_alive = false;
  return out;
}

std::optional<std::string> target_behind_token(std::string_view target, std::string_view token) {
  const bool fits = !token.empty() && target.size() > token.size() + 1 && target[0] == '/' &&
                    target[token.size() + 1] == '/' &&
                    CRYPTO_memcmp(target.data() + 1, token.data(), token.size()) == 0;
  if (!fits) return std::nullopt;
  return std::string(target.substr(token.size() + 1));
}

std::optional<WantedBytes> read_wanted_bytes(const LoopbackRequest& request) {
  if (request.method != "GET") return std::nullopt;
  auto range = request.header("range");
  if (!range) return WantedBytes{};
  std::string_view v = trim_ows(*range);
  if (!v.starts_with("bytes=")) return std::nullopt;
  v.remove_prefix(6);
  const auto dash = v.find('-');
  if (dash == std::string_view::npos || dash == 0) return std::nullopt;
  WantedBytes wanted{true, 0, std::nullopt};
  if (!read_number(v.substr(0, dash), wanted.first)) return std::nullopt;
  if (dash + 1 < v.size()) {
    std::uint64_t last = 0;
    if (!read_number(v.substr(dash + 1), last) || last < wanted.first) return std::nullopt;
    wanted.last = last;
  }
  return wanted;
}

std::optional<AnswerWindow> read_answer_window(const SchemeAnswer& answer) {
  const std::string* value = answer.header("content-range");
  if (answer.status != 206 || !value) return std::nullopt;
  std::string_view v = *value;
  if (!v.starts_with("bytes ")) return std::nullopt;
  v.remove_prefix(6);
  const auto dash = v.find('-');
  const auto slash = v.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return std::nullopt;
  AnswerWindow w;
  if (!read_number(v.substr(0, dash), w.first) ||
      !read_number(v.substr(dash + 1, slash - dash - 1), w.last) ||
      !read_number(v.substr(slash + 1), w.total) || w.last < w.first || w.last >= w.total ||
      answer.body.size() != w.last - w.first + 1)
    return std::nullopt;
  return w;
}

struct LoopbackReply::State {
  std::function<void(SchemeAnswer)> send;
  std::atomic<bool> answered{false};
  ~State() {
    if (answered.exchange(true)) return;
    SchemeAnswer failed;
    failed.status = 500;
    send(std::move(failed));
  }
};

LoopbackReply::LoopbackReply(std::function<void(SchemeAnswer)> send) : state_(std::make_shared<State>()) {
  state_->send = std::move(send);
}

void LoopbackReply::operator()(SchemeAnswer answer) const {
  if (!state_->answered.exchange(true)) state_->send(std::move(answer));
}

struct LoopbackServer::Impl {
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  tcp::acceptor acceptor{shared->context};
  asio::steady_timer pause{shared->context};
  std::string origin;
  std::thread thread;

  // Accepts by hand with accept4, so that each socket is close-on-exec from
  // its first instant: the window starts the web engine's processes from
  // another thread, and a flag set a moment later could miss a fork.
  void accept() {
    std::weak_ptr<Shared> weak = shared;
    acceptor.async_wait(tcp::acceptor::wait_read, [this, weak](const asio::error_code& ec) {
      auto s = weak.lock();
      if (!s || ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (ec) return accept_later();
      for (int taken = 0; taken < kAcceptBatch; ++taken) {
        const int fd = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
          take(s, fd);
          continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        // A connection that went before it was taken, or a signal: the
        // next one may be fine.
        if (errno == ECONNABORTED || errno == EINTR || errno == EPROTO) continue;
        // Out of descriptors or memory: the connection stays queued until
        // there is room.
        return accept_later();
      }
      accept();
    });
  }

  void accept_later() {
    std::weak_ptr<Shared> weak = shared;
    pause.expires_after(shared->limits.accept_pause);
    pause.async_wait([this, weak](const asio::error_code& ec) {
      if (ec || weak.expired() || !acceptor.is_open()) return;
      accept();
    });
  }

  void take(const std::shared_ptr<Shared>& s, int fd) {
    asio::error_code ec;
    tcp::socket socket(s->context);
    socket.assign(tcp::v4(), fd, ec);
    if (ec) {
      ::close(fd);
      return;
    }
    auto connection = std::make_shared<Connection>(s, std::move(socket));
    if (s->open > s->limits.max_connections && !displace_longest_waiting(*s)) return connection->close();
    connection->read_next();
  }
};

LoopbackServer::LoopbackServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Result<std::unique_ptr<LoopbackServer>> LoopbackServer::start(LoopbackHandler handler,
                                                              LoopbackLimits limits) {
  auto impl = std::make_unique<Impl>();
  impl->shared->handler = std::move(handler);
  impl->shared->limits = limits;
  impl->shared->token = new_token();
  if (impl->shared->token.empty()) return err("no random token for the media server");
  asio::error_code ec;
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), 0);
  // Close-on-exec from the start (see accept()).
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return err(std::string("the media server cannot open a socket: ") + std::strerror(errno));
  impl->acceptor.assign(endpoint.protocol(), fd, ec);
  if (ec) ::close(fd);
  if (!ec) impl->acceptor.bind(endpoint, ec);
  if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return err("the media server cannot listen on loopback: " + ec.message());
  impl->origin = "http://127.0.0.1:" + std::to_string(impl->acceptor.local_endpoint(ec).port());
  impl->accept();
  Impl* raw = impl.get();
  impl->thread = std::thread([raw] { raw->shared->context.run(); });
  return std::unique_ptr<LoopbackServer>(new LoopbackServer(std::move(impl)));
}

LoopbackServer::~LoopbackServer() {
  stop();
}

const std::string& LoopbackServer::origin() const {
  return impl_->origin;
}

std::string LoopbackServer::base() const {
  return impl_->origin + "/" + impl_->shared->token;
}

void LoopbackServer::stop() {
  {
    std::lock_guard lock(impl_->shared->mutex);
    if (impl_->shared->stopped) return;
    impl_->shared->stopped = true;
  }
  asio::post(impl_->shared->context, [impl = impl_.get()] {
    asio::error_code ignored;
    impl->acceptor.close(ignored);
    impl->pause.cancel();
  });
  impl_->shared->context.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace kestrane::platform
