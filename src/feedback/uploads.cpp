// Screenshot staging and feedback pictures: the picture chosen in the open
// dialog is uploaded at once and kept under a handle; the sending commands
// turn handles back into addresses; a picture of a ticket or message is
// fetched from an allowed image host and answered as a data URL.
#include <set>
#include <utility>

#include "api/auth_state.hpp"
#include "api/json_readers.hpp"
#include "api/request_headers.hpp"
#include "api/road.hpp"
#include "api/web_url.hpp"
#include "core/text.hpp"
#include "feedback/feedback.hpp"
#include "platform/services.hpp"

namespace kestrane::feedback {
namespace {

constexpr std::chrono::milliseconds kUploadTimeout{45000};
constexpr api::ChosenImageRule kPictureFile{1,
                                            kMaxScreenshotBytes,
                                            "FEEDBACK_IMAGE_INVALID_PATH",
                                            "FEEDBACK_IMAGE_READ_FAILED",
                                            "FEEDBACK_IMAGE_READ_FAILED",
                                            "FEEDBACK_IMAGE_INVALID_SIZE",
                                            "FEEDBACK_IMAGE_INVALID_TYPE"};
constexpr api::ImageDownloadRule kPictureDownload{1,
                                                  kMaxScreenshotBytes,
                                                  "FEEDBACK_IMAGE_NETWORK_ERROR",
                                                  "FEEDBACK_IMAGE_LOAD_FAILED",
                                                  "FEEDBACK_IMAGE_INVALID_SIZE",
                                                  "FEEDBACK_IMAGE_INVALID_TYPE"};
constexpr std::size_t kMessageIndexLimit = 2'097'152;
constexpr const char* kFilterName = "JPG, PNG, or WebP image";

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

Async<Result<FeedbackUploadData>> upload_feedback_image(api::AuthState& auth, FeedbackUploadState& uploads,
                                                        platform::Services* services,
                                                        std::optional<std::string> locale) {
  auto session = api::read_session_token(auth, services ? services->secrets : nullptr);
  if (!session) co_return err(session.error());
  if (!services || !services->dialogs) co_return err("FEEDBACK_IMAGE_READ_FAILED");
  auto choice = services->dialogs->open_file(
      "", {platform::FileFilter{kFilterName, {"*.jpg", "*.jpeg", "*.png", "*.webp"}}});
  if (!choice) co_return FeedbackUploadData{true, std::nullopt, std::nullopt};
  auto picture = api::read_chosen_image(*choice, kPictureFile);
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
  if (!api::allowed_image_url(auth.server, *address, api::picture_host_policy(auth.server)))
    co_return err("FEEDBACK_IMAGE_URL_REJECTED");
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
  auto url = api::allowed_image_url(auth.server, *address, api::picture_host_policy(auth.server));
  if (!url) co_return err("FEEDBACK_IMAGE_URL_REJECTED");
  auto picture =
      co_await api::download_image(auth, services, std::move(*url), ticket->session.token, kPictureDownload);
  if (!picture) co_return err(picture.error());
  if (!*picture) co_return ImageDataUrlData{std::nullopt, true};
  co_return ImageDataUrlData{std::move(**picture), false};
}

}  // namespace kestrane::feedback
