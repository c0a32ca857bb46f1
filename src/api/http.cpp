#include "api/http.hpp"

#include <curl/curl.h>

#include "api/curl_request.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/settings.hpp"

namespace kestrane::api {
namespace {

constexpr const char* kClientFailure = "无法初始化安全网络连接: ";
constexpr const char* kSystemCaPath = "/etc/ssl/certs";

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void global_init() {
  curl_global_once();
}

}  // namespace

void curl_global_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool ApiRequest::has_header(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const Header& h) { return iequals(h.name, name); });
}

// The state of one attempt. The body is held back (the transfer paused) until
// a reader asks for it with its limit.
struct Transfer {
  MultiPtr multi;
  EasyPtr easy;
  EasyParts parts;

  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  bool head_done = false;

  bool reading = false;
  std::size_t limit = 0;
  bool over_limit = false;
  std::string body;

  bool done = false;
  CURLcode result = CURLE_OK;

  ~Transfer() {
    if (multi && easy) curl_multi_remove_handle(multi.get(), easy.get());
  }

  static size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      // A new header block (after a 1xx interim answer, for example).
      t->headers.clear();
      t->status = 0;
      auto sp = line.find(' ');
      if (sp != std::string_view::npos) {
        int code = 0;
        for (size_t i = sp + 1; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
          code = code * 10 + (line[i] - '0');
          if (code > 999) break;
        }
        t->status = code;
      }
    } else if (line.empty()) {
      if (t->status >= 200) t->head_done = true;
    } else {
      auto colon = line.find(':');
      if (colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        t->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
      }
    }
    return n;
  }

  static size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (!t->reading) return CURL_WRITEFUNC_PAUSE;
    const size_t room = t->limit + 1 - t->body.size();
    if (n >= room) {
      t->body.append(data, room);
      if (t->body.size() > t->limit) {
        t->over_limit = true;
        return 0;  // stops the transfer
      }
      return n;
    }
    t->body.append(data, n);
    return n;
  }

  void collect() {
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi.get(), &left)) {
      if (m->msg == CURLMSG_DONE) {
        done = true;
        result = m->data.result;
      }
    }
  }

  template <class Stop>
  void drive(Stop stop) {
    while (!done && !stop()) {
      int running = 0;
      if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
        done = true;
        result = CURLE_FAILED_INIT;
        break;
      }
      collect();
      if (done || stop()) break;
      curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr);
    }
  }
};

Result<Unit> prepare_easy(CURL* h, const ApiRequest& request, std::chrono::milliseconds total_timeout,
                          const std::string& extra_ca_file, EasyParts& parts) {
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kConnectTimeout.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(total_timeout.count()));
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (!extra_ca_file.empty()) {
    curl_easy_setopt(h, CURLOPT_CAINFO, extra_ca_file.c_str());
    curl_easy_setopt(h, CURLOPT_CAPATH, kSystemCaPath);
  }

  curl_slist* list = nullptr;
  auto append = [&](const std::string& line) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (!next) return false;
    list = next;
    return true;
  };
  bool ok = true;
  for (const auto& header : request.headers) ok = ok && append(header.name + ": " + header.value);
  if (!request.has_header("accept")) ok = ok && append("accept: */*");
  // Keep libcurl from adding a form content type or an Expect handshake of
  // its own to bodies.
  if (!request.form.empty() || (request.body && !request.has_header("content-type"))) {
    if (request.form.empty()) ok = ok && append("Content-Type:");
  }
  ok = ok && append("Expect:");
  parts.header_list.reset(list);
  if (!ok) return err("could not build the request headers");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);

  const std::string& method = request.method;
  if (!request.form.empty()) {
    parts.mime.reset(curl_mime_init(h));
    for (const auto& part : request.form) {
      curl_mimepart* p = curl_mime_addpart(parts.mime.get());
      curl_mime_name(p, part.name.c_str());
      curl_mime_data(p, part.data.data(), part.data.size());
      if (!part.file_name.empty()) curl_mime_filename(p, part.file_name.c_str());
      if (!part.content_type.empty()) curl_mime_type(p, part.content_type.c_str());
    }
    curl_easy_setopt(h, CURLOPT_MIMEPOST, parts.mime.get());
    if (method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (request.body || method == "POST") {
    parts.body = request.body.value_or(std::string());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(parts.body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, parts.body.data());
    if (method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (method != "GET") {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  return Unit{};
}

Result<ApiClient> build_api_client(const ApiSettings& settings, std::chrono::milliseconds total_timeout) {
  global_init();
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  if (!info || !(info->features & CURL_VERSION_SSL)) {
    return err(std::string(kClientFailure) + "the HTTP library has no TLS support");
  }
  EasyPtr probe(curl_easy_init());
  if (!probe) return err(std::string(kClientFailure) + "the HTTP library could not start");
  ApiClient client;
  client.total_timeout_ = total_timeout;
  if (!settings.extra_ca_file.empty()) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(settings.extra_ca_file, ec))
      client.extra_ca_file_ = settings.extra_ca_file;
  }
  return client;
}

ApiResponse::ApiResponse(std::unique_ptr<Transfer> t) : t_(std::move(t)) {}
ApiResponse::ApiResponse(ApiResponse&&) noexcept = default;
ApiResponse& ApiResponse::operator=(ApiResponse&&) noexcept = default;
ApiResponse::~ApiResponse() = default;

int ApiResponse::status() const {
  return t_->status;
}

const std::vector<std::pair<std::string, std::string>>& ApiResponse::headers() const {
  return t_->headers;
}

std::optional<std::uint64_t> ApiResponse::content_length() const {
  curl_off_t length = -1;
  if (curl_easy_getinfo(t_->easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
      length < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(length);
}

std::variant<std::string, ApiResponse::BodyError> ApiResponse::read_body(std::size_t limit) {
  Transfer& t = *t_;
  if (auto declared = content_length(); declared && *declared > limit) return BodyError::too_long;
  t.limit = limit;
  t.reading = true;
  if (!t.done) {
    CURLcode rc = curl_easy_pause(t.easy.get(), CURLPAUSE_CONT);
    if (rc != CURLE_OK && !t.over_limit) {
      t.done = true;
      t.result = rc;
    }
    t.drive([] { return false; });
  }
  if (t.over_limit) return BodyError::too_long;
  if (t.result != CURLE_OK) return BodyError::failed;
  return std::move(t.body);
}

Result<ApiResponse> send_attempt(const ApiClient& client, const ApiRequest& request) {
  global_init();
  auto t = std::make_unique<Transfer>();
  t->multi.reset(curl_multi_init());
  t->easy.reset(curl_easy_init());
  if (!t->multi || !t->easy) return err("could not create a transfer");
  CURL* h = t->easy.get();

  if (auto prepared = prepare_easy(h, request, client.total_timeout(), client.extra_ca_file(), t->parts);
      !prepared) {
    return err(prepared.error());
  }
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, t.get());

  if (curl_multi_add_handle(t->multi.get(), h) != CURLM_OK) return err("could not start the transfer");
  Transfer* raw = t.get();
  raw->drive([raw] { return raw->head_done; });
  if (!raw->head_done) {
    if (raw->result != CURLE_OK) return err(curl_easy_strerror(raw->result));
    return err("the connection ended without an answer");
  }
  return ApiResponse(std::move(t));
}

Result<ApiResponse> send_once(const ApiClient& client, const ApiRequest& request,
                              std::string_view network_code) {
  auto response = send_attempt(client, request);
  if (!response) return err(std::string(network_code));
  return response;
}

bool is_retryable_status(int status) {
  switch (status) {
    case 408:
    case 413:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504:
    case 520:
    case 521:
    case 522:
    case 524:
      return true;
    default:
      return false;
  }
}

Result<ApiResponse> send_with_retry(const ApiClient& client, const ApiRequest& request,
                                    std::string_view network_code) {
  // The copy is taken before anything is sent, so the second attempt carries
  // exactly the first one's headers even if the session changes meanwhile.
  std::optional<ApiRequest> copy;
  if (request.can_copy()) copy = request;
  {
    auto first = send_attempt(client, request);
    if (first) {
      if (!copy || !is_retryable_status(first->status())) return first;
      // The first answer is dropped unread when it goes out of scope here.
    } else if (!copy) {
      return err(std::string(network_code));
    }
  }
  std::this_thread::sleep_for(kRetryWait);
  return send_once(client, *copy, network_code);
}

}  // namespace kestrane::api
