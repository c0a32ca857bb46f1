/*
 * Runs an HTTPS server that answers in place of a real one and that a test can steer while it
 * runs. A request first reaches before_route, which logs it with secrets turned into fingerprints
 * and may answer it from a queue of faults; otherwise it goes on to a registered route, whose
 * wrapper adds the body to the log and turns an exception into a 500 answer. Control routes read
 * the log, queue faults and add sessions. The log and the fault queue share one mutex, while
 * sessions live in the database. bind() has to succeed before run().
 */
#include "standin.hpp"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <strings.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "tls.hpp"

namespace standin {
namespace {

// Ties a route handler to the log entry that before_route made for the same request, which works
// because the HTTP library runs both on one worker thread. Zero means that the current request has
// no entry.
thread_local std::int64_t current_log_id = 0;

std::string sha256_hex(const std::string& text);

}  // namespace

// Keeps 16 hex digits, the first 8 bytes of the digest. Equal secrets give equal fingerprints, so
// a test can check which token was sent without the log holding it.
std::string fingerprint(const std::string& secret) {
  return "sha256:" + sha256_hex(secret).substr(0, 16);
}

// Read whole, in one call: the stand-in reads a 2.4 MB clip at every start,
// which a character-by-character stream copy made a noticeable part of each
// test that starts one.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path) {
  // Opening at the end lets tellg() report the size, so the buffer can be allocated once.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  // tellg() returns -1 on failure, which would become a huge length in the cast below.
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  // A short read sets the fail bit, so the caller gets nothing rather than a partly filled buffer.
  // An empty file is no failure and yields an empty string.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  return bytes;
}

namespace {

// before_route lets paths with this prefix through without logging or faulting them, so a test's
// own control calls neither show up in the log nor use up a fault.
constexpr const char* kControlPrefix = "/__standin/";

std::string sha256_hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    // The high four bits come first, so byte 0xAF is written as "af".
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

// The scheme is matched exactly, case and space included: "Bearer abc" gives "abc", while "bearer
// abc" gives nothing.
std::optional<std::string> bearer_token(const Request& req) {
  const std::string value = req.get_header_value("Authorization");
  if (value.rfind("Bearer ", 0) != 0) return std::nullopt;
  return value.substr(7);
}

// Builds an envelope of exactly the given number of bytes. The fixed text takes 9 + 12 = 21 bytes,
// so a size of 100 gets 79 fill letters. The size must not be negative; before_route checks that
// first.
std::string sized_envelope(long long size) {
  const std::string head = "{\"data\":\"";
  const std::string tail = "\",\"error\":0}";
  const long long fill = size - static_cast<long long>(head.size() + tail.size());
  // Below 21 bytes no envelope fits, so the length is kept and the content is just spaces, which
  // is not valid JSON.
  if (fill < 0) return std::string(static_cast<std::size_t>(size), ' ');
  return head + std::string(static_cast<std::size_t>(fill), 'a') + tail;
}

// Matches a word anywhere in the name, whatever its case, so "accessToken" and "X-Verify-Code"
// both count, and so does "barcode". The name is taken by value because it is lowercased in place.
bool names_a_secret(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word : {"authorization", "token", "secret", "password", "code"}) {
    if (name.find(word) != std::string::npos) return true;
  }
  return false;
}

// Secrets in a logged JSON body (verification codes, tokens) become
// fingerprints, at any depth.
void redact(json& value) {
  if (value.is_object()) {
    for (auto& [key, item] : value.items()) {
      if (item.is_string() && names_a_secret(key)) {
        item = fingerprint(item.get<std::string>());
      } else {
        redact(item);
      }
    }
  } else if (value.is_array()) {
    for (auto& item : value) redact(item);
  }
}

// A body past a mebibyte (an avatar's data URL) is logged by its size alone:
// the log keeps 64 KiB of any body, and parsing megabytes only to cut them
// again made the largest upload slow enough to time out on a busy machine.
constexpr std::size_t kLoggedParseLimit = 1 << 20;

std::string redacted_body(const std::string& body) {
  // Exactly 1048576 bytes are still parsed; a body of 2097152 bytes is logged as
  // {"omittedBytes":2097152}.
  if (body.size() > kLoggedParseLimit) return json{{"omittedBytes", body.size()}}.dump();
  // The last argument makes a parse failure come back as a discarded value instead of an
  // exception, so text that is not JSON can still be logged.
  json parsed = json::parse(body, nullptr, false);
  if (parsed.is_discarded()) return body.substr(0, 65536);
  redact(parsed);
  // The cut comes after redaction, since a body cut first would no longer parse. The logged text
  // of a long body may therefore end in the middle of a value.
  return parsed.dump().substr(0, 65536);
}

void sleep_ms(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// Only "path" is required. A missing path or a field of the wrong type throws, and the faults
// route turns that into a 400 answer.
Fault Fault::from_json(const json& j) {
  Fault f;
  f.method = j.value("method", "");
  f.path = j.at("path").get<std::string>();
  if (j.contains("whenHeader")) {
    const json& when = j.at("whenHeader");
    f.when_header.emplace(when.at("name").get<std::string>(), when.at("value").get<std::string>());
  }
  // One use is the default; zero or less keeps the fault until clear_faults(), because take_fault
  // counts down only positive values.
  f.times = j.value("times", 1);
  f.delay_ms = j.value("delayMs", 0);
  f.status = j.value("status", 0);
  if (j.contains("body") && j["body"].is_string()) f.body = j["body"].get<std::string>();
  f.content_type = j.value("contentType", "application/json");
  // -1 stands for "no size asked for", since 0 is a size that before_route honours.
  f.body_size = j.value("bodySize", -1LL);
  f.malformed = j.value("malformed", false);
  f.chunked = j.value("chunked", false);
  f.drop = j.value("drop", "");
  f.slow_body_ms = j.value("slowBodyMs", 0);
  f.unauthorized = j.value("unauthorized", false);
  if (j.contains("headers")) {
    for (auto& [name, value] : j["headers"].items()) f.headers.emplace_back(name, value.get<std::string>());
  }
  // Refused when the fault is queued, because before_route compares against these two words and
  // would silently ignore a misspelt one.
  if (!f.drop.empty() && f.drop != "before_head" && f.drop != "mid_body") {
    throw std::invalid_argument("drop must be before_head or mid_body");
  }
  return f;
}

json LoggedRequest::to_json() const {
  // Headers become an array of [name, value] pairs, since an object would merge headers that
  // repeat a name. Starting from an array also makes an empty list come out as [] and not null.
  json h = json::array();
  for (const auto& [name, value] : headers) h.push_back({name, value});
  return {{"id", id},         {"atMs", at_ms}, {"method", method}, {"path", path},
          {"target", target}, {"headers", h},  {"body", body}};
}

Standin::Standin(const Options& options) : options_(options), started_(std::chrono::steady_clock::now()) {
  // The certificate and key files must exist before the server is built, because its constructor
  // loads them.
  auto files = ensure_tls_files(options.tls_dir);
  server_ = std::make_unique<httplib::SSLServer>(files.server_cert.c_str(), files.server_key.c_str());
  if (!server_->is_valid()) throw std::runtime_error("the TLS server could not start");
  db_ = std::make_unique<Database>(options.db_path);
  // IF NOT EXISTS keeps the sessions of an earlier run when the same database file is used again.
  db_->exec(
      "CREATE TABLE IF NOT EXISTS sessions (token_digest TEXT PRIMARY KEY, user_id INTEGER NOT NULL, "
      "created_at INTEGER NOT NULL DEFAULT (strftime('%s','now')))");
  // Enough workers to hold many delayed requests and still answer the
  // others, as a real server would.
  server_->new_task_queue = [] { return new httplib::ThreadPool(96); };
  // An answer goes out as soon as it is written: with Nagle's rule on, the
  // last segment of a body of a few tens of kilobytes waited for the client's
  // delayed acknowledgement, some 40 ms added to each such answer.
  server_->set_tcp_nodelay(true);
  server_->set_pre_routing_handler(
      [this](const Request& req, Response& res) { return before_route(req, res); });
  if (!options_.quiet) {
    server_->set_logger([](const Request& req, const Response& res) {
      std::printf("%s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
      std::fflush(stdout);
    });
  }
  register_control_routes();
}

Standin::~Standin() {
  stop();
}

// Wraps a route so that its request body reaches the log and its exceptions become an envelope.
// The body is added here because the library has not read it yet when before_route runs; a request
// that a fault answers therefore stays in the log without its body.
Handler Standin::wrap(Handler handler) {
  return [this, handler = std::move(handler)](const Request& req, Response& res) {
    if (current_log_id != 0 && !req.body.empty()) {
      std::lock_guard lock(mutex_);
      // Searched from the newest entry, as the wanted one is near the end, though other threads
      // may have added some after it. If clear_requests() ran in between, nothing matches and the
      // body is dropped.
      for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
        if (it->id == current_log_id) {
          it->body = redacted_body(req.body);
          break;
        }
      }
    }
    try {
      handler(req, res);
    } catch (const std::exception&) {
      // Replaces the status and body that the handler may have set before it threw.
      envelope(res, nullptr, 500, "stand-in route failed", 500);
    }
  };
}

void Standin::get(const std::string& p, Handler h) {
  server_->Get(p, wrap(std::move(h)));
}
void Standin::post(const std::string& p, Handler h) {
  server_->Post(p, wrap(std::move(h)));
}
// Reads the body in pieces, so it does not go through wrap() and does its own logging and
// exception handling. The handler is called even when the form was cut short or too large, so it
// has to look at form.complete. A body that is not multipart is read and discarded, leaving no
// parts.
void Standin::post_form(const std::string& p, std::size_t byte_limit, FormHandler h) {
  server_->Post(p, [this, byte_limit, h = std::move(h)](const Request& req, Response& res,
                                                        const httplib::ContentReader& reader) {
    FormBody form;
    std::size_t received = 0;
    bool over = false;
    if (req.is_multipart_form_data()) {
      form.complete = reader(
          [&](const httplib::MultipartFormData& head) {
            form.parts.push_back(FormPart{head.name, head.filename, head.content_type, {}});
            return true;
          },
          [&](const char* data, std::size_t size) {
            received += size;
            // The limit covers the data of all parts together. With a limit of 10, pieces of 6 and
            // 5 bytes stop at the second, which is not stored; exactly 10 bytes would pass.
            if (received > byte_limit || form.parts.empty()) {
              over = true;
              return false;
            }
            form.parts.back().data.append(data, size);
            return true;
          });
    } else {
      reader([&](const char*, std::size_t size) {
        received += size;
        return received <= byte_limit;
      });
    }
    if (over) form.complete = false;
    json shown = json::array();
    for (const auto& part : form.parts) {
      json item = {{"name", part.name}, {"size", part.data.size()}};
      // A part with a file name or content type is logged by name and size, without its data; a
      // plain field shows up to 4096 bytes of its value.
      if (!part.file_name.empty() || !part.content_type.empty()) {
        item["fileName"] = part.file_name;
        item["contentType"] = part.content_type;
      } else {
        item["value"] = part.data.substr(0, 4096);
      }
      shown.push_back(std::move(item));
    }
    if (current_log_id != 0) {
      std::lock_guard lock(mutex_);
      for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
        if (it->id == current_log_id) {
          it->body = shown.dump();
          break;
        }
      }
    }
    try {
      h(req, res, form);
    } catch (const std::exception&) {
      envelope(res, nullptr, 500, "stand-in route failed", 500);
    }
  });
}
void Standin::put(const std::string& p, Handler h) {
  server_->Put(p, wrap(std::move(h)));
}
void Standin::patch(const std::string& p, Handler h) {
  server_->Patch(p, wrap(std::move(h)));
}
void Standin::del(const std::string& p, Handler h) {
  server_->Delete(p, wrap(std::move(h)));
}

// The error number in the body and the HTTP status are set separately, so a route can report an
// error inside a 200 answer. Without a message the field is still present, as null.
void Standin::envelope(Response& res, const json& data, std::int64_t error,
                       const std::optional<std::string>& message, int status) {
  json body = {{"data", data}, {"error", error}, {"message", message ? json(*message) : json(nullptr)}};
  res.status = status;
  // A logged request body may hold bytes that are not UTF-8 (a picture
  // upload): they are written as U+FFFD rather than failing the answer.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

namespace {
const char* const kSessionExpiredChinese = "登录已失效，请重新登录";
const char* const kSessionExpiredEnglish = "Your sign-in has expired. Please sign in again.";
}  // namespace

// A request without the header gets Chinese. With it, "zh", "zh-CN" and "zh_TW" get Chinese and
// any other value English; "zho" is English because a separator must follow "zh".
std::string Standin::say(const Request& req, const char* chinese, const char* english) {
  if (!req.has_header("x-custom-lang")) return chinese;
  std::string lang = req.get_header_value("x-custom-lang");
  for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool chinese_tag = lang == "zh" || lang.rfind("zh-", 0) == 0 || lang.rfind("zh_", 0) == 0;
  return chinese_tag ? chinese : english;
}

void Standin::unauthorized(const Request& req, Response& res) {
  envelope(res, nullptr, 401, say(req, kSessionExpiredChinese, kSessionExpiredEnglish), 401);
}

std::optional<std::int64_t> Standin::bearer_user(const Request& req) {
  auto token = bearer_token(req);
  if (!token) return std::nullopt;
  // Sessions are stored under the digest of the token, so the lookup has to hash the same way as
  // add_session.
  auto rows = db_->query("SELECT user_id FROM sessions WHERE token_digest = ?", {sha256_hex(*token)});
  if (rows.empty()) return std::nullopt;
  return std::get<std::int64_t>(rows[0][0]);
}

// When this returns nothing, the 401 answer is already in res and the route should simply return.
std::optional<std::int64_t> Standin::require_user(const Request& req, Response& res) {
  auto user = bearer_user(req);
  if (!user) unauthorized(req, res);
  return user;
}

void Standin::add_session(const std::string& token, std::int64_t user_id) {
  // Adding a token that already exists moves it to the new user instead of failing on the primary
  // key.
  db_->exec("INSERT OR REPLACE INTO sessions (token_digest, user_id) VALUES (?, ?)",
            {sha256_hex(token), user_id});
}

void Standin::clear_sessions() {
  db_->exec("DELETE FROM sessions");
}

void Standin::add_fault(Fault fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back(std::move(fault));
}

void Standin::clear_faults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

// Returns a copy made under the lock, so the caller can go through it while other requests are
// being logged.
std::vector<LoggedRequest> Standin::requests() {
  std::lock_guard lock(mutex_);
  return log_;
}

void Standin::clear_requests() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

// The earliest queued fault that matches wins, so two single-use faults for one path answer two
// requests in the order they were added.
std::optional<Fault> Standin::take_fault(const Request& req) {
  std::lock_guard lock(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    // The path must be equal in full, without the query string. An empty method matches every
    // method.
    if (it->path != req.path || (!it->method.empty() && it->method != req.method)) continue;
    // A missing header reads as an empty string, so a condition with an empty value also matches
    // requests that lack the header.
    if (it->when_header && req.get_header_value(it->when_header->first) != it->when_header->second) continue;
    // Copied before the count is touched, because erasing the element would invalidate it.
    Fault f = *it;
    // With times at 2, the first match leaves 1 and the second reaches 0 and removes the fault.
    if (it->times > 0 && --it->times == 0) faults_.erase(it);
    return f;
  }
  return std::nullopt;
}

void Standin::log_request(const Request& req) {
  LoggedRequest entry;
  entry.at_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_)
          .count();
  entry.method = req.method;
  entry.path = req.path;
  entry.target = req.target;
  for (const auto& [name, value] : req.headers) {
    // The HTTP library adds these entries itself; the client did not send them.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
      continue;
    std::string shown = value;
    if (strcasecmp(name.c_str(), "authorization") == 0) {
      auto token = bearer_token(req);
      // For a bearer token only the token is hashed, so the logged value can be compared with
      // fingerprint(token). Any other scheme is hashed whole.
      shown = token ? "Bearer " + fingerprint(*token) : fingerprint(value);
    } else if (names_a_secret(name)) {
      shown = fingerprint(value);
    }
    entry.headers.emplace_back(name, shown);
  }
  std::lock_guard lock(mutex_);
  // The number is taken under the same lock as the append, so ids rise in log order.
  entry.id = next_id_++;
  current_log_id = entry.id;
  log_.push_back(std::move(entry));
}

httplib::Server::HandlerResponse Standin::before_route(const Request& req, Response& res) {
  using HR = httplib::Server::HandlerResponse;
  // Worker threads serve many requests, so the id of the previous one must be cleared; otherwise a
  // control call would still carry it.
  current_log_id = 0;
  if (req.path.rfind(kControlPrefix, 0) == 0)
    return HR::Unhandled;  // control calls are neither logged nor faulted
  // Logging comes before the fault lookup, so requests that are dropped or answered by a fault
  // appear in the log too.
  log_request(req);
  auto fault = take_fault(req);
  if (!fault) return HR::Unhandled;
  sleep_ms(fault->delay_ms);
  if (fault->drop == "before_head") {
    // Shuts down the socket underneath TLS, so the client sees the connection end with no
    // response. The descriptor is not closed here, as it still belongs to the library.
    if (req.ssl) ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
    return HR::Handled;
  }
  // When answers() is false, the request has only been delayed and now goes on to its normal
  // route.
  if (!fault->answers()) return HR::Unhandled;
  // A fault answers exactly what it says: the HTTP library must not cut its
  // body down to a range the request asked for.
  const_cast<Request&>(req).ranges.clear();

  int status = fault->status ? fault->status : 200;
  std::string body;
  // The first case that applies decides the body: unauthorized, then a given body, a size,
  // malformed JSON, and last a plain envelope. Only unauthorized also overrides the status.
  if (fault->unauthorized) {
    status = 401;
    body = json{{"data", nullptr},
                {"error", 401},
                {"message", say(req, kSessionExpiredChinese, kSessionExpiredEnglish)}}
               .dump();
  } else if (fault->body) {
    body = *fault->body;
  } else if (fault->body_size >= 0) {
    body = sized_envelope(fault->body_size);
  } else if (fault->malformed) {
    body = "{\"data\": [1, 2, ";
  } else {
    // The status doubles as the error number, so 503 gives an error of 503 with null data.
    body = json{{"data", nullptr}, {"error", status}, {"message", nullptr}}.dump();
  }
  res.status = status;
  for (const auto& [name, value] : fault->headers) res.set_header(name, value);

  const int pause = fault->slow_body_ms;
  const std::string content_type = fault->content_type;
  if (fault->chunked) {
    // The provider runs after before_route has returned, so it captures copies and not references
    // to the local fault. One call sends the whole body with a pause before each piece: 40000
    // bytes go out as 16384, 16384 and 7232.
    res.set_chunked_content_provider(content_type, [body, pause](size_t, httplib::DataSink& sink) {
      for (std::size_t offset = 0; offset < body.size(); offset += 16384) {
        sleep_ms(pause);
        if (!sink.write(body.data() + offset, std::min<std::size_t>(16384, body.size() - offset)))
          return false;
      }
      sink.done();
      return true;
    });
  } else if (fault->drop == "mid_body" || pause > 0) {
    const bool drop = fault->drop == "mid_body";
    // The full length is announced up front, which is what lets the client notice a missing half:
    // of 100 promised bytes, a mid-body drop sends 50.
    res.set_content_provider(body.size(), content_type,
                             [body, pause, drop](size_t offset, size_t length, httplib::DataSink& sink) {
                               if (drop) {
                                 // Half the body, then the connection breaks.
                                 sink.write(body.data(), body.size() / 2);
                                 return false;
                               }
                               sleep_ms(pause);
                               // The library calls again with a higher offset until the whole
                               // length is sent, so 3000 bytes take three calls, each with its own
                               // pause.
                               const size_t n = std::min<size_t>(length, 1024);
                               return sink.write(body.data() + offset, n);
                             });
  } else {
    res.set_content(body, content_type);
  }
  return HR::Handled;
}

// These routes are registered directly on the server and not through wrap(), so those that parse a
// body catch their own errors and answer 400.
void Standin::register_control_routes() {
  auto bad_request = [](Response& res, const std::string& why) { envelope(res, nullptr, 400, why, 400); };
  server_->Get("/__standin/requests", [this](const Request&, Response& res) {
    json list = json::array();
    for (const auto& r : requests()) list.push_back(r.to_json());
    envelope(res, list);
  });
  server_->Delete("/__standin/requests", [this](const Request&, Response& res) {
    clear_requests();
    envelope(res, true);
  });
  server_->Post("/__standin/faults", [this, bad_request](const Request& req, Response& res) {
    try {
      json j = json::parse(req.body);
      // Accepts one fault or an array, whose order becomes the order in which take_fault tries
      // them.
      if (j.is_array()) {
        for (const auto& f : j) add_fault(Fault::from_json(f));
      } else {
        add_fault(Fault::from_json(j));
      }
      envelope(res, true);
    } catch (const std::exception& e) {
      bad_request(res, std::string("bad fault: ") + e.what());
    }
  });
  server_->Delete("/__standin/faults", [this](const Request&, Response& res) {
    clear_faults();
    envelope(res, true);
  });
  server_->Post("/__standin/sessions", [this, bad_request](const Request& req, Response& res) {
    try {
      json j = json::parse(req.body);
      // Without a userId the session belongs to user 1.
      add_session(j.at("token").get<std::string>(), j.value("userId", 1LL));
      envelope(res, true);
    } catch (const std::exception&) {
      bad_request(res, "expected {\"token\": text, \"userId\": number}");
    }
  });
  server_->Delete("/__standin/sessions", [this](const Request&, Response& res) {
    clear_sessions();
    envelope(res, true);
  });
}

// Returns the port in use, or -1 on failure. Port 0 lets the system pick a free one, so the caller
// must use the returned number.
int Standin::bind() {
  if (options_.port == 0) return server_->bind_to_any_port(options_.host);
  return server_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
}

// Blocks the calling thread until stop() is called from elsewhere.
void Standin::run() {
  server_->listen_after_bind();
}

// May be called before destruction as well, since the destructor calls it again.
void Standin::stop() {
  if (server_) server_->stop();
}

}  // namespace standin
