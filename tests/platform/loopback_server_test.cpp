// The loopback server that carries lesson video, through real HTTP and raw
// sockets: the token guards every path, windows of the handler are joined
// into one answer, and whatever a local process does to it (a flood of idle
// connections, heads sent by halves or byte by byte, a head that never ends,
// the process out of descriptors) the server holds a bounded number of
// connections and keeps serving the page.
#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../api/standin_fixture.hpp"
#include "platform/loopback_server.hpp"

namespace kestrane::platform {
namespace {

using namespace std::chrono_literals;

// What a test may wait for a state the server reaches by itself: generous,
// since nothing is waited for that should not come.
constexpr auto kPatience = 30s;

// A handler for "0123456789" that answers at most 4 bytes at a time, each
// from a thread of its own, as the media handler answers from the pool.
void serve_ten_bytes(LoopbackRequest request, LoopbackReply reply) {
  std::thread([request = std::move(request), reply] {
    const std::string resource = "0123456789";
    std::size_t first = 0, last = 9;
    if (auto range = request.header("range")) {
      std::sscanf(range->c_str(), "bytes=%zu-%zu", &first, &last);
      last = std::min<std::size_t>(last, 9);
    }
    last = std::min(last, first + 3);
    SchemeAnswer answer;
    answer.status = 206;
    answer.headers = {
        {"content-type", "video/webm"},
        {"content-length", std::to_string(last - first + 1)},
        {"content-range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/10"}};
    if (request.method != "HEAD") answer.body.assign(&resource[first], &resource[last] + 1);
    reply(answer);
  }).detach();
}

struct Fetched {
  long status = 0;
  std::string headers, body;
};

Fetched fetch(const std::string& url, const char* range = nullptr, bool head = false) {
  Fetched out;
  CURL* h = curl_easy_init();
  curl_slist* list = range ? curl_slist_append(nullptr, (std::string("Range: ") + range).c_str()) : nullptr;
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(h, CURLOPT_NOBODY, head ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &kestrane::testing::collect_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &out.body);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &kestrane::testing::collect_body);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &out.headers);
  if (curl_easy_perform(h) == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &out.status);
  if (list) curl_slist_free_all(list);
  curl_easy_cleanup(h);
  return out;
}

std::uint16_t port_of(const LoopbackServer& server) {
  const std::string& origin = server.origin();
  return static_cast<std::uint16_t>(std::stoi(origin.substr(origin.rfind(':') + 1)));
}

// One raw connection to the server, as any local process may open.
class Client {
 public:
  explicit Client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (fd_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return fd_ >= 0; }

  bool send(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Whether the server has closed the connection by `until` (unread answer
  // bytes are passed over).
  bool closed_by(std::chrono::steady_clock::time_point until) const {
    char sink[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, sink, sizeof sink, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
      if (n > 0) continue;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left <= 0ms) return false;
      pollfd p{fd_, POLLIN | POLLRDHUP, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    }
  }
  bool closed_now() const { return closed_by(std::chrono::steady_clock::now()); }

  // The answer's head and body: everything up to the server's close, or up
  // to the end of the body its content-length announces.
  std::string answer() const {
    std::string got;
    char buffer[4096];
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until) {
      const auto end = got.find("\r\n\r\n");
      if (end != std::string::npos) {
        const auto at = got.find("content-length: ");
        if (at != std::string::npos && at < end &&
            got.size() >= end + 4 + std::stoul(got.substr(at + 16, got.find("\r\n", at) - at - 16)))
          return got;
      }
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return got;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int fd_;
};

// Replies the handler keeps until the test lets them go.
struct HeldReplies {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<LoopbackReply> replies;

  void hold(LoopbackReply reply) {
    std::lock_guard lock(mutex);
    replies.push_back(std::move(reply));
    arrived.notify_all();
  }
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, kPatience, [&] { return replies.size() >= count; });
  }
  void answer_all() {
    std::vector<LoopbackReply> taken;
    {
      std::lock_guard lock(mutex);
      taken.swap(replies);
    }
    for (const auto& reply : taken) {
      SchemeAnswer answer;
      answer.body = {'h', 'e', 'l', 'd'};
      reply(answer);
    }
  }
};

TEST(LoopbackServer, ServesTheHandlerBehindItsToken) {
  auto server = LoopbackServer::start([](LoopbackRequest request, LoopbackReply reply) {
    if (request.target.starts_with("/drop")) return;  // the reply goes unanswered
    serve_ten_bytes(std::move(request), std::move(reply));
  });
  ASSERT_TRUE(server) << server.error();
  const std::string base = (*server)->base();
  ASSERT_TRUE(base.starts_with((*server)->origin() + "/"));
  EXPECT_EQ(base.size(), (*server)->origin().size() + 1 + 64);

  // A handler that answers windows of a resource (4 bytes of 10) is joined
  // into one answer of what the page asked for.
  const std::string lesson = base + "/academy/lessons/1";
  auto whole = fetch(lesson);
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, "0123456789");
  EXPECT_NE(whole.headers.find("content-length: 10\r\n"), std::string::npos) << whole.headers;
  EXPECT_EQ(whole.headers.find("content-range"), std::string::npos) << whole.headers;
  auto rest = fetch(lesson, "bytes=3-");
  EXPECT_EQ(rest.status, 206);
  EXPECT_EQ(rest.body, "3456789");
  EXPECT_NE(rest.headers.find("content-range: bytes 3-9/10\r\n"), std::string::npos) << rest.headers;
  auto middle = fetch(lesson, "bytes=2-5");
  EXPECT_EQ(middle.status, 206);
  EXPECT_EQ(middle.body, "2345");
  auto head = fetch(lesson, "bytes=2-", true);
  EXPECT_EQ(head.status, 206);
  EXPECT_EQ(head.body, "");
  EXPECT_NE(head.headers.find("content-length: 4\r\n"), std::string::npos) << head.headers;
  EXPECT_EQ(fetch((*server)->origin() + "/academy/lessons/1").status, 404);
  EXPECT_EQ(fetch((*server)->origin() + "/" + std::string(64, '0') + "/academy/lessons/1").status, 404);
  EXPECT_EQ(fetch(base + "/drop").status, 500);
  (*server)->stop();
}

// More connections than the limit, idle and part-way through their heads:
// each new one displaces the one that has waited longest for a request, so
// the server never holds more than the limit, the page's requests are
// served, and a connection busy with a request is never the one displaced.
TEST(LoopbackServer, AFloodOfIdleAndHalfSentConnectionsDisplacesOnlyItself) {
  HeldReplies held;
  // Deadlines far off: only displacing closes the flood here.
  LoopbackLimits limits;
  limits.max_connections = 6;
  limits.idle_deadline = 10min;
  limits.head_deadline = 10min;
  auto server = LoopbackServer::start(
      [&held](LoopbackRequest request, LoopbackReply reply) {
        if (request.target == "/hold") return held.hold(std::move(reply));
        serve_ten_bytes(std::move(request), std::move(reply));
      },
      limits);
  ASSERT_TRUE(server) << server.error();
  const std::uint16_t port = port_of(**server);
  const std::string token_path = (*server)->base().substr((*server)->origin().size());

  Client busy(port);
  ASSERT_TRUE(busy.send("GET " + token_path + "/hold HTTP/1.1\r\nhost: x\r\n\r\n"));
  ASSERT_TRUE(held.wait_for(1));

  constexpr std::size_t kFlood = 40;
  std::vector<std::unique_ptr<Client>> flood;
  for (std::size_t i = 0; i < kFlood; ++i) {
    flood.push_back(std::make_unique<Client>(port));
    ASSERT_TRUE(flood.back()->connected());
    if (i % 2 == 1) {
      ASSERT_TRUE(
          flood.back()->send("GET " + token_path + "/academy/lessons/1 HTTP/1.1\r\nrange: bytes=0-\r\n"));
    }
  }
  // The page still plays: its connection comes after the whole flood.
  auto whole = fetch((*server)->base() + "/academy/lessons/1");
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, "0123456789");

  // Of the flood, no more stay open than the limit leaves beside the busy
  // connection.
  const auto until = std::chrono::steady_clock::now() + kPatience;
  std::size_t open = kFlood;
  while (open > limits.max_connections - 1 && std::chrono::steady_clock::now() < until) {
    open = 0;
    for (const auto& client : flood) open += client->closed_now() ? 0 : 1;
    if (open > limits.max_connections - 1) std::this_thread::sleep_for(20ms);
  }
  EXPECT_LE(open, limits.max_connections - 1);

  // The busy connection was never displaced: it gets its answer.
  held.answer_all();
  const std::string answer = busy.answer();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
  EXPECT_TRUE(answer.ends_with("\r\n\r\nheld")) << answer;

  // When every connection is busy, a new one is closed at once.
  LoopbackLimits one;
  one.max_connections = 1;
  auto small = LoopbackServer::start(
      [&held](LoopbackRequest, LoopbackReply reply) { held.hold(std::move(reply)); }, one);
  ASSERT_TRUE(small) << small.error();
  const std::string small_path = (*small)->base().substr((*small)->origin().size());
  Client working(port_of(**small));
  ASSERT_TRUE(working.send("GET " + small_path + "/x HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(held.wait_for(1));
  Client turned_away(port_of(**small));
  EXPECT_TRUE(turned_away.closed_by(std::chrono::steady_clock::now() + kPatience));
  held.answer_all();
  EXPECT_TRUE(working.answer().starts_with("HTTP/1.1 200 OK\r\n"));
  (*small)->stop();
  (*server)->stop();
}

// A connection that never begins a request, one that sends half a head, one
// that sends its head a byte at a time and one kept alive after its answer
// are all closed by their deadlines; the server serves on.
TEST(LoopbackServer, IdleConnectionsAndSlowHeadsMeetTheirDeadlines) {
  LoopbackLimits limits;
  limits.idle_deadline = 300ms;
  limits.head_deadline = 300ms;
  auto server = LoopbackServer::start(&serve_ten_bytes, limits);
  ASSERT_TRUE(server) << server.error();
  const std::uint16_t port = port_of(**server);
  const std::string token_path = (*server)->base().substr((*server)->origin().size());
  const auto until = [] { return std::chrono::steady_clock::now() + kPatience; };

  Client idle(port);
  Client half(port);
  ASSERT_TRUE(half.send("GET " + token_path + "/academy/lessons/1 HTTP/1.1\r\n"));
  Client kept(port);
  ASSERT_TRUE(kept.send("GET " + token_path + "/academy/lessons/1 HTTP/1.1\r\nrange: bytes=0-3\r\n\r\n"));
  const std::string answer = kept.answer();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 206 Partial Content\r\n")) << answer;
  EXPECT_NE(answer.find("connection: keep-alive\r\n"), std::string::npos) << answer;

  EXPECT_TRUE(idle.closed_by(until()));
  EXPECT_TRUE(half.closed_by(until()));
  EXPECT_TRUE(kept.closed_by(until()));

  // Bytes that keep coming do not hold the head's deadline off.
  Client trickle(port);
  const std::string slow =
      "GET " + token_path + "/academy/lessons/1 HTTP/1.1\r\nx-pad: " + std::string(4096, 'a');
  bool closed = false;
  const auto give_up = until();
  for (std::size_t i = 0; i < slow.size() && !closed && std::chrono::steady_clock::now() < give_up; ++i) {
    closed = !trickle.send(slow.substr(i, 1)) || trickle.closed_by(std::chrono::steady_clock::now() + 20ms);
  }
  EXPECT_TRUE(closed || trickle.closed_by(until()));

  EXPECT_EQ(fetch((*server)->base() + "/academy/lessons/1").body, "0123456789");
  (*server)->stop();
}

// A head that fills the server's buffer without ending is answered 431 and
// the connection closed.
TEST(LoopbackServer, AnOverlongHeadIsAnswered431) {
  auto server = LoopbackServer::start(&serve_ten_bytes);
  ASSERT_TRUE(server) << server.error();
  Client client(port_of(**server));
  std::string head = "GET /academy/lessons/1 HTTP/1.1\r\nx-pad: ";
  head.resize(kMaxRequestHead, 'a');
  ASSERT_TRUE(client.send(head));
  const std::string answer = client.answer();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 431 Request Header Fields Too Large\r\n")) << answer;
  EXPECT_NE(answer.find("connection: close\r\n"), std::string::npos) << answer;
  EXPECT_TRUE(client.closed_by(std::chrono::steady_clock::now() + kPatience));
  (*server)->stop();
}

// The inodes of the TCP sockets whose local port is `port` (the listening
// socket and the connections the server accepted), from /proc/net/tcp.
std::set<std::string> socket_inodes_on(std::uint16_t port) {
  std::set<std::string> inodes;
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);
  char local_port[5];
  std::snprintf(local_port, sizeof local_port, "%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    if (local.size() > 5 && local.substr(local.size() - 4) == local_port) inodes.insert(inode);
  }
  return inodes;
}

// Every socket of the server is closed on exec: the web engine's processes,
// started from the window, must not hold its port or its connections.
TEST(LoopbackServer, ItsSocketsCloseOnExec) {
  auto server = LoopbackServer::start(&serve_ten_bytes);
  ASSERT_TRUE(server) << server.error();
  const std::uint16_t port = port_of(**server);
  Client kept(port);
  ASSERT_TRUE(kept.send("GET /x HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(kept.answer().starts_with("HTTP/1.1 404"));

  const std::set<std::string> inodes = socket_inodes_on(port);
  std::size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
    if (ec || !target.starts_with("socket:[")) continue;
    if (!inodes.contains(target.substr(8, target.size() - 9))) continue;
    ++seen;
    const int fd = std::stoi(entry.path().filename().string());
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "descriptor " << fd << " (" << target << ")";
  }
  EXPECT_EQ(seen, 2u) << "the listening socket and the one connection";
  (*server)->stop();
}

// Out of descriptors, the server waits before it tries to accept again
// instead of spinning on the listening socket, and takes the waiting
// connections once there is room.
TEST(LoopbackServer, OutOfDescriptorsItPausesThenServesTheQueue) {
  LoopbackLimits limits;
  limits.accept_pause = 100ms;
  auto server = LoopbackServer::start(&serve_ten_bytes, limits);
  ASSERT_TRUE(server) << server.error();
  const std::uint16_t port = port_of(**server);

  // Sockets made while there is room, connected once there is none.
  std::vector<int> sockets;
  for (int i = 0; i < 3; ++i) sockets.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  const int lowest_free = ::fcntl(sockets[0], F_DUPFD_CLOEXEC, 0);
  ASSERT_GE(lowest_free, 0);
  ::close(lowest_free);
  rlimit none = before;
  none.rlim_cur = static_cast<rlim_t>(lowest_free);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int fd : sockets)
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // The server's thread wakes to the queued connections and cannot take
  // them. What the process spends meanwhile is the server's: this thread
  // sleeps.
  timespec cpu_before{}, cpu_after{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_before);
  const auto wall_before = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(1s);
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_after);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
  const double cpu = static_cast<double>(cpu_after.tv_sec - cpu_before.tv_sec) +
                     static_cast<double>(cpu_after.tv_nsec - cpu_before.tv_nsec) / 1e9;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  // A few tries a second cost next to nothing; a server that tries again at
  // once spins a core (on a busy machine, whatever share of one it gets).
  EXPECT_LT(cpu, wall / 10) << "the server spun on the listening socket";

  // With room again, every queued connection is served.
  for (int fd : sockets) {
    const std::string request = "GET /x HTTP/1.1\r\nconnection: close\r\n\r\n";
    EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    std::string got;
    char buffer[512];
    pollfd p{fd, POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until) {
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_TRUE(got.starts_with("HTTP/1.1 404 Not Found\r\n")) << got;
    ::close(fd);
  }
  (*server)->stop();
}

}  // namespace
}  // namespace kestrane::platform
