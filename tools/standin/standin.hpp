// The stand-in API server: HTTPS on loopback, answers in the API's envelope,
// checks bearer tokens, keeps a log of requests for tests and can be told to
// misbehave per route. Each area registers its routes from a file of its own
// (see routes.hpp).
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "database.hpp"

namespace standin {

using json = nlohmann::json;
using Request = httplib::Request;
using Response = httplib::Response;
using Handler = std::function<void(const Request&, Response&)>;

// One part of a multipart form, as it arrived.
struct FormPart {
  std::string name;
  std::string file_name;
  std::string content_type;
  std::string data;
};
// The parts in the order the client sent them (the HTTP library's own map
// keeps them by name); empty `parts` with `complete` false when the body was
// no multipart form or ran past the route's limit.
struct FormBody {
  std::vector<FormPart> parts;
  bool complete = false;
};
using FormHandler = std::function<void(const Request&, Response&, const FormBody&)>;

// One fault switch. Matches a path exactly (and a method, when given) and
// applies to the next `times` requests (0: every request until cleared).
struct Fault {
  std::string method;
  std::string path;
  // Only requests carrying this header with this value meet the fault
  // (a test's own request among the page's to the same route).
  std::optional<std::pair<std::string, std::string>> when_header;
  int times = 1;
  int delay_ms = 0;                 // before anything is answered
  int status = 0;                   // answer this status instead of the route
  std::optional<std::string> body;  // answer exactly this body
  std::string content_type = "application/json";
  long long body_size = -1;   // answer a well-formed envelope of exactly this many bytes
  bool malformed = false;     // answer a body that is not JSON
  bool chunked = false;       // send the body chunked, with no length
  std::string drop;           // "before_head" or "mid_body": break the connection
  int slow_body_ms = 0;       // pause between body pieces
  bool unauthorized = false;  // answer 401 in the envelope
  std::vector<std::pair<std::string, std::string>> headers;

  static Fault from_json(const json& j);
  bool answers() const {
    return status != 0 || body || body_size >= 0 || malformed || chunked || !drop.empty() ||
           slow_body_ms > 0 || unauthorized;
  }
};

struct LoggedRequest {
  std::int64_t id = 0;
  std::int64_t at_ms = 0;  // since the server started
  std::string method;
  std::string path;    // without the query
  std::string target;  // path and query as requested
  // Header names as sent, sorted by name (the HTTP library keeps no order);
  // a bearer token is logged as a fingerprint, never as itself.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  json to_json() const;
};

struct Options {
  std::string host = "127.0.0.1";
  int port = 18443;  // 0: any free port
  std::string tls_dir;
  std::string db_path = ":memory:";
  bool quiet = false;
};

class Standin {
 public:
  explicit Standin(const Options& options);
  ~Standin();

  Database& db() { return *db_; }

  // Route registration; the pattern is cpp-httplib's (regular expression).
  void get(const std::string& pattern, Handler handler);
  void post(const std::string& pattern, Handler handler);
  void put(const std::string& pattern, Handler handler);
  void patch(const std::string& pattern, Handler handler);
  void del(const std::string& pattern, Handler handler);
  // A POST whose multipart body is read part by part, up to `byte_limit`
  // bytes of part data; the log shows each part's name, file name, type and
  // size (and a plain field's text) in order.
  void post_form(const std::string& pattern, std::size_t byte_limit, FormHandler handler);

  // Answers `status` with {"data":..., "error":..., "message":...}.
  static void envelope(Response& res, const json& data, std::int64_t error = 0,
                       const std::optional<std::string>& message = std::nullopt, int status = 200);
  static void unauthorized(const Request& req, Response& res);
  // A message in the request's language, as the real server words it: the
  // Chinese text when `x-custom-lang` is a Chinese tag (or absent, the API's
  // default language), the English text for every other language.
  static std::string say(const Request& req, const char* chinese, const char* english);

  // The user of a valid bearer token, or nothing.
  std::optional<std::int64_t> bearer_user(const Request& req);
  // The user, or answers 401 and gives nothing.
  std::optional<std::int64_t> require_user(const Request& req, Response& res);
  // Makes `token` a valid bearer for `user_id` (only its digest is stored).
  void add_session(const std::string& token, std::int64_t user_id);
  void clear_sessions();

  void add_fault(Fault fault);
  void clear_faults();
  std::vector<LoggedRequest> requests();
  void clear_requests();

  // Binds and answers the bound port.
  int bind();
  void run();  // blocks until stop()
  void stop();

 private:
  Handler wrap(Handler handler);
  httplib::Server::HandlerResponse before_route(const Request& req, Response& res);
  void register_control_routes();
  std::optional<Fault> take_fault(const Request& req);
  void log_request(const Request& req);

  Options options_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::unique_ptr<Database> db_;
  std::chrono::steady_clock::time_point started_;

  std::mutex mutex_;
  std::deque<Fault> faults_;
  std::vector<LoggedRequest> log_;
  std::int64_t next_id_ = 1;
};

// A short, one-way fingerprint of a secret for logs: never the secret itself.
std::string fingerprint(const std::string& secret);

// A file's bytes, or nothing when it cannot be read (a missing file included).
std::optional<std::string> read_file_bytes(const std::filesystem::path& path);

}  // namespace standin
