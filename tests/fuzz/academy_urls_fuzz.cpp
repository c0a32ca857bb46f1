// libFuzzer target: arbitrary text as an academy picture or video address
// from the server, as a request of the page's video element (method, path
// and query, Range header), and as what the loopback server that carries
// the video reads from any local process (a request head, the token in its
// path, its Range header) and from the handler (an answer's Content-Range).
// An address the rules let through is the one that is fetched or shown, so
// it must be stable: written back, it parses to the same address and passes
// again. A parsed request always asks for one window of at most 2 MiB.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <variant>

#include "academy/academy_urls.hpp"
#include "academy/media.hpp"
#include "api/web_url.hpp"
#include "fuzz_support.hpp"
#include "platform/loopback_server.hpp"

namespace {

const kestrane::academy::ContentHost kContent{"docs.kestrane.app", std::nullopt};

void check_address(const std::string& text) {
  if (auto url = kestrane::api::parse_web_url(text)) {
    const std::string href = url->href();
    for (char c : href)
      FUZZ_CHECK(kestrane::fuzzing::is_visible_ascii(c), "a written address is visible ASCII: " + href);
    auto again = kestrane::api::parse_web_url(href);
    FUZZ_CHECK(again && again->href() == href, "a written address parses to itself: " + href);
  }
  const nlohmann::json record = {{"coverImage", text}};
  if (auto image = kestrane::academy::read_academy_image_url(record, "coverImage", kContent)) {
    FUZZ_CHECK(image->starts_with("https://docs.kestrane.app/"),
               "a picture lies on the content host: " + *image);
    const nlohmann::json again = {{"coverImage", *image}};
    FUZZ_CHECK(kestrane::academy::read_academy_image_url(again, "coverImage", kContent) == image,
               "a picture address passes again as written: " + *image);
  }
  if (auto video = kestrane::academy::check_course_video_url(text, kContent)) {
    FUZZ_CHECK(video->starts_with("https://docs.kestrane.app/app/video/courses/"),
               "a video lies under the courses' folder: " + *video);
    FUZZ_CHECK(kestrane::academy::check_course_video_url(*video, kContent) == video,
               "a video address passes again as written: " + *video);
  }
}

void check_request(const std::string& text) {
  const auto line_end = text.find('\n');
  const std::string line = text.substr(0, line_end);
  const std::optional<std::string> range =
      line_end == std::string::npos ? std::nullopt : std::optional<std::string>(text.substr(line_end + 1));
  const auto space = line.find(' ');
  const std::string method = line.substr(0, space);
  const std::string target = space == std::string::npos ? std::string() : line.substr(space + 1);
  auto parsed = kestrane::academy::parse_media_request_path(method, target, range);
  if (std::holds_alternative<int>(parsed)) {
    const int status = std::get<int>(parsed);
    FUZZ_CHECK(status == 400 || status == 405 || status == 416, "a refusal is 400, 405 or 416");
    return;
  }
  const auto& request = std::get<kestrane::academy::MediaRequest>(parsed);
  FUZZ_CHECK(request.lesson_id >= 1 && request.lesson_id <= 10'000'000, "the lesson id is in range");
  unsigned long long first = 0, last = 0;
  FUZZ_CHECK(std::sscanf(request.upstream_range.c_str(), "bytes=%llu-%llu", &first, &last) == 2,
             "the upstream range is bytes=first-last: " + request.upstream_range);
  FUZZ_CHECK(first <= last && last - first < kestrane::academy::kMediaWindow,
             "the upstream range is one window: " + request.upstream_range);
  FUZZ_CHECK(kestrane::academy::normalize_media_locale(request.locale) == request.locale,
             "the locale is one of the page's: " + request.locale);
}

void check_head(const std::string& text) {
  using namespace kestrane::platform;
  auto head = read_request_head(text);
  if (!head) return;
  const LoopbackRequest& request = head->request;
  FUZZ_CHECK(!request.method.empty() && request.method.find(' ') == std::string::npos,
             "a method is one word: " + request.method);
  FUZZ_CHECK(!request.target.empty(), "a request has a target");
  for (const auto& [name, value] : request.headers) {
    FUZZ_CHECK(!name.empty() && name.find(':') == std::string::npos, "a field has a name: " + name);
    FUZZ_CHECK(name.find("\r\n") == std::string::npos && value.find("\r\n") == std::string::npos,
               "a field is one line");
  }
  const std::string token(64, 'a');
  if (auto behind = target_behind_token(request.target, token)) {
    FUZZ_CHECK(behind->starts_with("/") && "/" + token + *behind == request.target,
               "the path behind the token is the rest of the target: " + *behind);
  }
  if (auto wanted = read_wanted_bytes(request)) {
    FUZZ_CHECK(request.method == "GET", "only a GET is joined from windows");
    FUZZ_CHECK(wanted->ranged || (wanted->first == 0 && !wanted->last), "no range is everything");
    FUZZ_CHECK(!wanted->last || *wanted->last >= wanted->first, "a range ends after it starts");
  }
}

// The text as the Content-Range of a partial answer with a small body.
void check_window(const std::string& text) {
  for (std::size_t size : {0u, 1u, 4u}) {
    kestrane::platform::SchemeAnswer answer;
    answer.status = 206;
    answer.headers = {{"content-range", text}};
    answer.body.assign(size, 'v');
    if (auto window = kestrane::platform::read_answer_window(answer)) {
      FUZZ_CHECK(window->first <= window->last && window->last < window->total,
                 "a window lies within its whole: " + text);
      FUZZ_CHECK(window->last - window->first + 1 == size, "a window is as long as its body: " + text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(kestrane::fuzzing::as_text(data, size));
  check_address(text);
  check_request(text);
  check_head(text);
  check_window(text);
  return 0;
}
