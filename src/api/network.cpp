#include "api/network.hpp"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "api/curl_request.hpp"

namespace kestrane::api {
namespace {

using Clock = std::chrono::steady_clock;

bool same_header_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::uint64_t> declared_length(
    const std::vector<std::pair<std::string, std::string>>& headers) {
  for (const auto& [name, value] : headers) {
    if (!same_header_name(name, "content-length")) continue;
    std::uint64_t n = 0;
    bool any = false;
    for (char c : value) {
      if (c == ' ' || c == '\t') continue;
      if (c < '0' || c > '9') return std::nullopt;
      if (n > (UINT64_MAX - 9) / 10) return std::nullopt;
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
      any = true;
    }
    return any ? std::optional<std::uint64_t>(n) : std::nullopt;
  }
  return std::nullopt;
}

// One request and its current attempt.
struct Job {
  ApiRequest request;
  SendOptions options;
  OutcomeHandler done;
  int attempt = 0;

  EasyPtr easy;
  EasyParts parts;
  Outcome out;
  bool stop_at_head = false;  // the head decided the outcome
  bool over_limit = false;

  bool may_retry() const { return options.retry && attempt == 1 && request.can_copy(); }

  void fresh_attempt() {
    ++attempt;
    easy.reset();
    parts = EasyParts{};
    out = Outcome{};
    stop_at_head = false;
    over_limit = false;
  }

  static size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    Outcome& o = job->out;
    const size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      // A new header block (after a 1xx interim answer, for example).
      o.headers.clear();
      o.status = 0;
      auto sp = line.find(' ');
      if (sp != std::string_view::npos) {
        int code = 0;
        for (size_t i = sp + 1; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
          code = code * 10 + (line[i] - '0');
          if (code > 999) break;
        }
        o.status = code;
      }
    } else if (line.empty()) {
      if (o.status >= 200) {
        o.head = true;
        o.content_length = declared_length(o.headers);
        if (job->options.head_only) {
          job->stop_at_head = true;
          return 0;
        }
        if (job->may_retry() && is_retryable_status(o.status)) {
          // This answer is dropped unread: the retry's answer counts.
          job->stop_at_head = true;
          return 0;
        }
        if (o.content_length && *o.content_length > job->options.body_limit) {
          o.body_state = Outcome::Body::declared_too_long;
          job->stop_at_head = true;
          return 0;
        }
      }
    } else {
      auto colon = line.find(':');
      if (colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        o.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
      }
    }
    return n;
  }

  static size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    std::string& body = job->out.body;
    const size_t n = size * count;
    const size_t limit = job->options.body_limit;
    const size_t room = limit + 1 - body.size();
    if (n >= room) {
      body.append(data, room);
      if (body.size() > limit) {
        job->over_limit = true;
        return 0;  // stops the transfer
      }
      return n;
    }
    body.append(data, n);
    return n;
  }
};

}  // namespace

struct Network::Impl {
  mutable std::mutex mutex;
  std::vector<std::unique_ptr<Job>> incoming;
  bool cancel_requested = false;
  bool stop_requested = false;
  bool running = false;
  std::size_t count = 0;  // jobs not yet answered
  std::thread thread;
  MultiPtr multi;  // created and used by the network thread only

  // Owned by the network thread.
  std::map<CURL*, std::unique_ptr<Job>> in_flight;
  std::multimap<Clock::time_point, std::unique_ptr<Job>> waiting;

  void answer(std::unique_ptr<Job> job) {
    auto done = std::move(job->done);
    Outcome out = std::move(job->out);
    job.reset();
    {
      std::lock_guard lock(mutex);
      --count;
    }
    if (done) done(std::move(out));
  }

  void answer_cancelled(std::unique_ptr<Job> job) {
    if (job->easy && multi) curl_multi_remove_handle(multi.get(), job->easy.get());
    job->out = Outcome{};
    job->out.cancelled = true;
    answer(std::move(job));
  }

  void start_attempt(std::unique_ptr<Job> job) {
    job->fresh_attempt();
    job->easy.reset(curl_easy_init());
    if (!job->easy) {
      job->out.transport_error = "could not create a transfer";
      finish_attempt(std::move(job), CURLE_FAILED_INIT);
      return;
    }
    CURL* h = job->easy.get();
    auto prepared =
        prepare_easy(h, job->request, job->options.total_timeout, job->options.extra_ca_file, job->parts);
    if (!prepared) {
      job->out.transport_error = prepared.error();
      finish_attempt(std::move(job), CURLE_FAILED_INIT);
      return;
    }
    // Every attempt on a connection of its own, as with a client per
    // command: a kept-alive connection that the server closes would make
    // libcurl send the request again by itself, a retry no rule asked for.
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Job::on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, job.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Job::on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, job.get());
    if (curl_multi_add_handle(multi.get(), h) != CURLM_OK) {
      job->out.transport_error = "could not start the transfer";
      finish_attempt(std::move(job), CURLE_FAILED_INIT);
      return;
    }
    in_flight.emplace(h, std::move(job));
  }

  void finish_attempt(std::unique_ptr<Job> job, CURLcode result) {
    Outcome& o = job->out;
    if (!o.head) {
      if (o.transport_error.empty()) o.transport_error = curl_easy_strerror(result);
      if (job->may_retry()) {
        retry_later(std::move(job));
        return;
      }
      answer(std::move(job));
      return;
    }
    if (job->may_retry() && is_retryable_status(o.status)) {
      retry_later(std::move(job));
      return;
    }
    if (o.body_state == Outcome::Body::declared_too_long) {
      o.body.clear();
    } else if (job->options.head_only) {
      o.body_state = Outcome::Body::not_read;
    } else if (job->over_limit) {
      o.body_state = Outcome::Body::too_long;
      o.body.clear();
    } else if (result != CURLE_OK) {
      o.body_state = Outcome::Body::failed;
      o.body.clear();
    } else {
      o.body_state = Outcome::Body::complete;
    }
    answer(std::move(job));
  }

  void retry_later(std::unique_ptr<Job> job) {
    job->easy.reset();
    waiting.emplace(Clock::now() + kRetryWait, std::move(job));
  }

  void collect() {
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi.get(), &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      CURL* h = m->easy_handle;
      const CURLcode result = m->data.result;
      auto it = in_flight.find(h);
      if (it == in_flight.end()) continue;
      auto job = std::move(it->second);
      in_flight.erase(it);
      curl_multi_remove_handle(multi.get(), h);
      finish_attempt(std::move(job), result);
    }
  }

  void cancel_everything(std::vector<std::unique_ptr<Job>>& queued) {
    for (auto& job : queued) answer_cancelled(std::move(job));
    queued.clear();
    auto flying = std::move(in_flight);
    in_flight.clear();
    for (auto& [h, job] : flying) answer_cancelled(std::move(job));
    auto sleeping = std::move(waiting);
    waiting.clear();
    for (auto& [at, job] : sleeping) answer_cancelled(std::move(job));
  }

  void run() {
    for (;;) {
      std::vector<std::unique_ptr<Job>> fresh;
      bool cancel = false, stop = false;
      {
        std::lock_guard lock(mutex);
        fresh.swap(incoming);
        cancel = cancel_requested;
        stop = stop_requested;
        cancel_requested = false;
      }
      if (cancel || stop) cancel_everything(fresh);
      if (stop) break;
      for (auto& job : fresh) start_attempt(std::move(job));

      // Retries whose second has passed go out now.
      const auto now = Clock::now();
      while (!waiting.empty() && waiting.begin()->first <= now) {
        auto job = std::move(waiting.begin()->second);
        waiting.erase(waiting.begin());
        start_attempt(std::move(job));
      }

      int still = 0;
      curl_multi_perform(multi.get(), &still);
      collect();

      long wait_ms = 1000;
      if (!waiting.empty()) {
        const auto until =
            std::chrono::duration_cast<std::chrono::milliseconds>(waiting.begin()->first - Clock::now());
        wait_ms = std::clamp<long>(static_cast<long>(until.count()) + 1, 0, wait_ms);
      }
      long curl_ms = -1;
      curl_multi_timeout(multi.get(), &curl_ms);
      if (curl_ms >= 0) wait_ms = std::min(wait_ms, curl_ms);
      curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(wait_ms), nullptr);
    }
  }
};

// libcurl (and OpenSSL under it) is set up first, so the program's network
// is torn down at exit before the TLS library cleans up after itself.
Network::Network() : impl_(std::make_unique<Impl>()) {
  curl_global_once();
}

Network::~Network() {
  shutdown();
}

Network& Network::shared() {
  static Network network;
  return network;
}

void Network::send(ApiRequest request, SendOptions options, OutcomeHandler done) {
  curl_global_once();
  auto job = std::make_unique<Job>();
  job->request = std::move(request);
  job->options = std::move(options);
  job->done = std::move(done);
  std::unique_lock lock(impl_->mutex);
  if (!impl_->running) {
    impl_->multi.reset(curl_multi_init());
    if (!impl_->multi) {
      lock.unlock();
      Outcome failed;
      failed.transport_error = "could not start the network";
      if (job->done) job->done(std::move(failed));
      return;
    }
    impl_->stop_requested = false;
    impl_->cancel_requested = false;
    impl_->running = true;
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
  }
  impl_->incoming.push_back(std::move(job));
  ++impl_->count;
  curl_multi_wakeup(impl_->multi.get());
}

void Network::cancel_all() {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->running) return;
  impl_->cancel_requested = true;
  curl_multi_wakeup(impl_->multi.get());
}

void Network::shutdown() {
  std::thread thread;
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->running) return;
    impl_->stop_requested = true;
    curl_multi_wakeup(impl_->multi.get());
    thread = std::move(impl_->thread);
  }
  if (thread.joinable()) thread.join();
  // A request queued while the thread was stopping is answered here.
  std::vector<std::unique_ptr<Job>> late;
  {
    std::lock_guard lock(impl_->mutex);
    late.swap(impl_->incoming);
    impl_->running = false;
    impl_->multi.reset();
  }
  for (auto& job : late) impl_->answer_cancelled(std::move(job));
}

std::size_t Network::pending() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->count;
}

}  // namespace kestrane::api
