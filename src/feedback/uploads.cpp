// Screenshot staging and feedback pictures: the picture chosen in the open
// dialog is uploaded at once and kept under a handle; the sending commands
// turn handles back into addresses; a picture of a ticket or message is
// fetched from an allowed image host and answered as a data URL.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <utility>

#include "api/auth_state.hpp"
#include "api/json_readers.hpp"
#include "api/request_headers.hpp"
#include "api/road.hpp"
#include "api/web_url.hpp"
#include "build_config.hpp"
#include "core/text.hpp"
#include "feedback/feedback.hpp"
#include "platform/services.hpp"

namespace kestrane::feedback {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kUploadTimeout{45000};
constexpr std::chrono::milliseconds kPictureTimeout{30000};
constexpr std::size_t kMessageIndexLimit = 2'097'152;
constexpr const char* kFilterName = "JPG, PNG, or WebP image";

// An open descriptor, closed on every path.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The dialog answers a file-system path, or, for an entry that has none (a
// remote location), its address; a file:// address of this machine is read
// back to its path, any other address is not a path.
std::optional<fs::path> chosen_path(const fs::path& choice) {
  const std::string text = choice.string();
  const auto scheme_end = text.find("://");
  if (text.empty()) return std::nullopt;
  if (scheme_end == std::string::npos || text.front() == '/') return choice;
  std::string scheme = text.substr(0, scheme_end);
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (scheme != "file") return std::nullopt;
  const std::string rest = text.substr(scheme_end + 3);
  const auto slash = rest.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string path;
  for (std::size_t i = slash; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    if (i + 2 >= rest.size()) return std::nullopt;
    const int hi = hex_value(rest[i + 1]), lo = hex_value(rest[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    path += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return fs::path(path);
}

bool is_success(int status) {
  return status >= 200 && status <= 299;
}

// The address at `index` of the first present key's array, exactly as it
// stands; nothing when the member, the element or its kind is not there.
std::optional<std::string> address_at(const json& record, std::initializer_list<std::string_view> keys,
                                      std::size_t index) {
  const json* member = api::json_first_key(record, keys);
  if (!member || !member->is_array() || member->size() <= index) return std::nullopt;
  const json& element = (*member)[index];
  if (!element.is_string()) return std::nullopt;
  return element.get<std::string>();
}

}  // namespace

std::optional<api::ParsedUrl> feedback_image_url(const ApiSettings& server, std::string_view text) {
  auto policy = api::default_image_host_policy(server);
  // Subdomains of the object-storage domain, matched on a label boundary:
  // "a.objects.example" is one, "evilobjects.example" is not.
  if (std::string_view domain = build::object_storage_domain; !domain.empty())
    policy.subdomains_of.emplace_back(domain);
  auto url = api::parse_url(text);
  if (!url) return std::nullopt;
  if (url->port && *url->port != 443) {
    if (!is_api_server(server, *url)) return std::nullopt;
    api::ParsedUrl on_default = *url;
    on_default.port.reset();
    if (!api::validate_image_url(on_default.href(), policy)) return std::nullopt;
    return url;
  }
  return api::validate_image_url(text, policy);
}

bool is_api_server(const ApiSettings& server, const api::ParsedUrl& url) {
  auto api_url = api::parse_url(server.root_url());
  return api_url && url.scheme == api_url->scheme && url.host == api_url->host && url.port == api_url->port;
}

Result<ChosenPicture> read_chosen_picture(const fs::path& path) {
  // One descriptor for the size check and the read, so the file checked is
  // the file read; O_NONBLOCK keeps a FIFO from holding the open.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) return err("FEEDBACK_IMAGE_READ_FAILED");
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return err("FEEDBACK_IMAGE_READ_FAILED");
  // A folder, a pipe or an empty file holds no picture to read; only a real file says anything by its size.
  if (!S_ISREG(info.st_mode) || info.st_size < 1) return err("FEEDBACK_IMAGE_READ_FAILED");
  if (static_cast<std::uint64_t>(info.st_size) > kMaxScreenshotBytes)
    return err("FEEDBACK_IMAGE_INVALID_SIZE");
  // At most one byte more than allowed: enough to see that the file grew.
  std::string bytes(kMaxScreenshotBytes + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return err("FEEDBACK_IMAGE_READ_FAILED");
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  if (bytes.empty()) return err("FEEDBACK_IMAGE_READ_FAILED");
  if (bytes.size() > kMaxScreenshotBytes) return err("FEEDBACK_IMAGE_INVALID_SIZE");
  auto type = api::sniff_image_type(std::string_view(bytes));
  if (!type) return err("FEEDBACK_IMAGE_INVALID_TYPE");
  return ChosenPicture{std::move(bytes), *type};
}

Async<Result<FeedbackUploadData>> upload_feedback_image(api::AuthState& auth, FeedbackUploadState& uploads,
                                                        platform::Services* services,
                                                        std::optional<std::string> locale) {
  auto session = api::read_session_token(auth, services ? services->secrets : nullptr);
  if (!session) co_return err(session.error());
  if (!services || !services->dialogs) co_return err("FEEDBACK_IMAGE_READ_FAILED");
  auto choice = services->dialogs->open_file(
      "", {platform::FileFilter{kFilterName, {"*.jpg", "*.jpeg", "*.png", "*.webp"}}});
  if (!choice) co_return FeedbackUploadData{true, std::nullopt, std::nullopt};
  auto path = chosen_path(*choice);
  if (!path) co_return err("FEEDBACK_IMAGE_INVALID_PATH");
  auto picture = read_chosen_picture(*path);
  if (!picture) co_return err(picture.error());
  std::string preview = api::make_data_url(picture->type.mime, picture->bytes);

  api::ServerCommand command =
      api::signed_command("POST", "feedback/upload-screenshot", "反馈截图", "FEEDBACK_IMAGE_NETWORK_ERROR",
                          api::normalize_locale(locale));
  command.session = *session;
  command.timeout = kUploadTimeout;
  command.byte_limit = kUploadAnswerLimit;
  command.form.push_back(api::FormPart{"file", std::string(picture->type.file_name),
                                       std::string(picture->type.mime), std::move(picture->bytes)});
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  auto data = check_feedback_envelope(*envelope, "FEEDBACK_IMAGE_UPLOAD_FAILED");
  if (!data) co_return err(data.error());
  auto address = api::json_first_string(*data, {"url"}, 4'096);
  if (!address) co_return err("FEEDBACK_IMAGE_INVALID_RESPONSE");
  if (!feedback_image_url(auth.server, *address)) co_return err("FEEDBACK_IMAGE_URL_REJECTED");
  if (auth.session_generation.load() != session->generation) co_return err("AUTH_SESSION_CHANGED");

  const std::uint64_t handle = uploads.last_handle.fetch_add(1) + 1;
  const auto now = std::chrono::steady_clock::now();
  auto staged = uploads.entries.with([&](std::map<std::uint64_t, StagedFeedbackUpload>& entries) -> bool {
    std::erase_if(entries, [&](const auto& entry) {
      return now - entry.second.staged_at >= kUploadLifetime ||
             entry.second.owner_generation != session->generation;
    });
    if (entries.size() >= kMaxStagedUploads) return false;
    entries.emplace(handle, StagedFeedbackUpload{*address, now, session->generation});
    return true;
  });
  if (!staged) co_return err("FEEDBACK_UPLOAD_UNAVAILABLE");
  if (!*staged) co_return err("FEEDBACK_UPLOAD_LIMIT_REACHED");
  co_return FeedbackUploadData{false, handle, std::move(preview)};
}

Result<Unit> discard_feedback_upload(api::AuthState& auth, FeedbackUploadState& uploads,
                                     std::uint64_t handle) {
  if (handle == 0) return err("INVALID_FEEDBACK_UPLOAD_HANDLE");
  // The session the process holds, never the credential store: this runs on
  // the thread that draws the window, and a locked keyring may take long to
  // answer. A staging caches its session, so a user with staged pictures
  // always has one here; the generation alone names the owner.
  auto signed_in =
      auth.session_cache.try_with([](std::optional<api::StoredSession>& cache) { return cache.has_value(); });
  if (signed_in.state == TryState::poisoned) return err(api::kSessionStateUnavailable);
  if (signed_in.state == TryState::taken && !signed_in.value) return err("AUTH_REQUIRED");
  const std::uint64_t generation = auth.session_generation.load();
  auto removed = uploads.entries.with([&](std::map<std::uint64_t, StagedFeedbackUpload>& entries) {
    auto it = entries.find(handle);
    if (it != entries.end() && it->second.owner_generation == generation) entries.erase(it);
  });
  if (!removed) return err("FEEDBACK_UPLOAD_UNAVAILABLE");
  return Unit{};
}

Result<std::vector<std::string>> validate_feedback_upload_handles(FeedbackUploadState& uploads,
                                                                  std::uint64_t generation,
                                                                  const std::vector<std::uint64_t>& handles,
                                                                  std::size_t max) {
  if (handles.size() > max) return err("INVALID_FEEDBACK_UPLOAD_HANDLES");
  std::set<std::uint64_t> seen;
  for (auto handle : handles) {
    if (handle == 0 || !seen.insert(handle).second) return err("INVALID_FEEDBACK_UPLOAD_HANDLES");
  }
  const auto now = std::chrono::steady_clock::now();
  auto resolved = uploads.entries.with(
      [&](std::map<std::uint64_t, StagedFeedbackUpload>& entries) -> std::optional<std::vector<std::string>> {
        std::vector<std::string> out;
        for (auto handle : handles) {
          auto it = entries.find(handle);
          if (it == entries.end() || it->second.owner_generation != generation ||
              now - it->second.staged_at > kUploadLifetime)
            return std::nullopt;
          out.push_back(it->second.screenshot_url);
        }
        return out;
      });
  if (!resolved) return err("FEEDBACK_UPLOAD_UNAVAILABLE");
  if (!*resolved) return err("FEEDBACK_UPLOAD_EXPIRED");
  return std::move(**resolved);
}

void remove_staged_feedback_uploads(FeedbackUploadState& uploads, const std::vector<std::uint64_t>& handles) {
  (void)uploads.entries.with([&](std::map<std::uint64_t, StagedFeedbackUpload>& entries) {
    for (auto handle : handles) entries.erase(handle);
  });
}

Async<Result<ImageDataUrlData>> load_feedback_image(api::AuthState& auth, platform::Services* services,
                                                    std::int64_t feedback_id,
                                                    std::optional<std::int64_t> message_id,
                                                    std::uint8_t index, std::optional<std::string> locale) {
  if (feedback_id < 1) co_return err("INVALID_FEEDBACK_ID");
  if (index > 8) co_return err("INVALID_FEEDBACK_IMAGE_INDEX");
  const std::string lang = api::normalize_locale(locale);
  auto ticket = co_await fetch_feedback_detail(auth, services, feedback_id, lang);
  if (!ticket) co_return err(ticket.error());
  std::optional<std::string> address;
  if (!message_id) {
    if (index > 4) co_return err("INVALID_FEEDBACK_IMAGE_INDEX");
    address = address_at(ticket->record, {"screenshotUrls", "screenshot_urls"}, index);
  } else {
    if (*message_id < 1) co_return err("INVALID_FEEDBACK_ID");
    auto command = api::signed_command(
        "GET",
        "feedback/" + std::to_string(feedback_id) + "/messages" +
            api::form_query({{"lastId", std::to_string(*message_id - 1)}, {"limit", "1"}}),
        "反馈图片索引", "FEEDBACK_IMAGE_MESSAGE_NETWORK_ERROR", lang);
    command.session = ticket->session;
    command.retry = true;
    command.byte_limit = kMessageIndexLimit;
    auto envelope = co_await api::call_envelope(auth, services, std::move(command));
    if (!envelope) co_return err(envelope.error());
    auto data = check_feedback_envelope(*envelope, "FEEDBACK_IMAGE_MESSAGE_FAILED");
    if (!data) co_return err(data.error());
    const json* items = api::json_first_key(*data, {"items"});
    if (items && items->is_array() && !items->empty() &&
        api::json_first_i64((*items)[0], {"id"}) == *message_id) {
      address = address_at((*items)[0], {"imageUrls", "image_urls"}, index);
    }
  }
  if (!address) co_return err("FEEDBACK_IMAGE_NOT_FOUND");
  auto url = feedback_image_url(auth.server, *address);
  if (!url) co_return err("FEEDBACK_IMAGE_URL_REJECTED");

  api::ServerCommand picture;
  picture.method = "GET";
  picture.url = url->href();
  // The bearer token goes to the API server's own origin, never to another
  // image host.
  if (is_api_server(auth.server, *url))
    picture.headers.push_back(api::Header{"authorization", "Bearer " + ticket->session.token, true});
  picture.timeout = kPictureTimeout;
  picture.byte_limit = kMaxScreenshotBytes;
  picture.network_code = "FEEDBACK_IMAGE_NETWORK_ERROR";
  auto response = co_await api::send(auth, services, std::move(picture));
  if (!response) co_return err(response.error());
  const int status = response->status;
  if (status == 403 || status == 404 || status == 410) co_return ImageDataUrlData{std::nullopt, true};
  if (!is_success(status)) co_return err("FEEDBACK_IMAGE_LOAD_FAILED");
  switch (response->outcome.body_state) {
    case api::Outcome::Body::complete:
      break;
    case api::Outcome::Body::too_long:
      co_return err("FEEDBACK_IMAGE_INVALID_SIZE");
    case api::Outcome::Body::declared_too_long:
    case api::Outcome::Body::failed:
    case api::Outcome::Body::not_read:
      co_return err("FEEDBACK_IMAGE_LOAD_FAILED");
  }
  const std::string& bytes = response->outcome.body;
  if (bytes.empty() || bytes.size() > kMaxScreenshotBytes) co_return err("FEEDBACK_IMAGE_INVALID_SIZE");
  auto type = api::sniff_image_type(std::string_view(bytes));
  if (!type) co_return err("FEEDBACK_IMAGE_INVALID_TYPE");
  co_return ImageDataUrlData{api::make_data_url(type->mime, bytes), false};
}

}  // namespace kestrane::feedback
