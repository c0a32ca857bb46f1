// Feedback tickets: the records as the shell reads them from the server and
// answers them to the page, the rules every feedback command shares, and the
// commands that list, open, create and delete tickets, carry their
// conversation, stage screenshots and load their pictures.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/images.hpp"
#include "api/response.hpp"
#include "api/session.hpp"
#include "core/async.hpp"
#include "core/command_records.hpp"
#include "core/result.hpp"
#include "core/settings.hpp"
#include "feedback/upload_state.hpp"

namespace kestrane::api {
struct AuthState;
}
namespace kestrane::platform {
struct Services;
}

namespace kestrane::feedback {

using nlohmann::json;

inline constexpr std::size_t kFeedbackListLimit = 2'097'152;
inline constexpr std::size_t kFeedbackDeleteLimit = 1'048'576;
inline constexpr std::size_t kUploadAnswerLimit = 1'048'576;
inline constexpr std::uint64_t kMaxScreenshotBytes = 5'242'880;
inline constexpr std::size_t kMaxStagedUploads = 20;
inline constexpr std::chrono::seconds kUploadLifetime{3600};
inline constexpr std::size_t kCreateMaxHandles = 5;
inline constexpr std::size_t kMessageMaxHandles = 9;

// ---- shared rules -----------------------------------------------------------

// Trimmed, CR LF and lone CR made LF, `min`..`max` characters, no control
// character but tab and LF; else "INVALID_FEEDBACK_TEXT".
Result<std::string> validate_feedback_text(std::string_view text, std::size_t min, std::size_t max);
std::optional<std::string> parse_feedback_type(std::string_view text);
// The data of an accepted envelope, the server's message (not blank, at most
// 240 characters) or `failure_code`; no data is "FEEDBACK_INVALID_RESPONSE".
Result<json> check_feedback_envelope(const api::ApiEnvelope& envelope, std::string_view failure_code);

std::optional<FeedbackTicketData> normalize_feedback(const json& record);
std::optional<FeedbackMessageData> normalize_feedback_message(const json& record);

// ---- tickets ----------------------------------------------------------------

struct FetchedFeedback {
  api::SessionSnapshot session;
  json record;
};

// One ticket's server record, with the session it was read with; `locale` is
// already normalised.
Async<Result<FetchedFeedback>> fetch_feedback_detail(api::AuthState& auth, platform::Services* services,
                                                     std::int64_t id, std::string locale);

Async<Result<FeedbackTicketListData>> list_feedback(api::AuthState& auth, platform::Services* services,
                                                    FeedbackListInput input,
                                                    std::optional<std::string> locale);
Async<Result<FeedbackTicketData>> get_feedback_detail(api::AuthState& auth, platform::Services* services,
                                                      std::int64_t id, std::optional<std::string> locale);
Async<Result<Unit>> delete_feedback(api::AuthState& auth, platform::Services* services, std::int64_t id,
                                    std::optional<std::string> locale);
Async<Result<FeedbackTicketData>> create_feedback(api::AuthState& auth, FeedbackUploadState& uploads,
                                                  platform::Services* services, FeedbackCreateInput input,
                                                  std::optional<std::string> locale);

// ---- conversation -----------------------------------------------------------

Async<Result<FeedbackMessageListData>> list_feedback_messages(api::AuthState& auth,
                                                              platform::Services* services, std::int64_t id,
                                                              std::optional<std::int64_t> last_id,
                                                              std::optional<std::uint8_t> limit,
                                                              std::optional<std::string> locale);
Async<Result<FeedbackMessageData>> send_feedback_message(api::AuthState& auth, FeedbackUploadState& uploads,
                                                         platform::Services* services, std::int64_t id,
                                                         FeedbackMessageInput input,
                                                         std::optional<std::string> locale);

// ---- staging ----------------------------------------------------------------

Async<Result<FeedbackUploadData>> upload_feedback_image(api::AuthState& auth, FeedbackUploadState& uploads,
                                                        platform::Services* services,
                                                        std::optional<std::string> locale);
// Runs on the thread that delivers the message: it never waits for the
// credential store, only for the session the process already holds.
Result<Unit> discard_feedback_upload(api::AuthState& auth, FeedbackUploadState& uploads,
                                     std::uint64_t handle);
Result<std::vector<std::string>> validate_feedback_upload_handles(FeedbackUploadState& uploads,
                                                                  std::uint64_t generation,
                                                                  const std::vector<std::uint64_t>& handles,
                                                                  std::size_t max);
void remove_staged_feedback_uploads(FeedbackUploadState& uploads, const std::vector<std::uint64_t>& handles);

// ---- pictures ---------------------------------------------------------------

Async<Result<ImageDataUrlData>> load_feedback_image(api::AuthState& auth, platform::Services* services,
                                                    std::int64_t feedback_id,
                                                    std::optional<std::int64_t> message_id,
                                                    std::uint8_t index, std::optional<std::string> locale);

}  // namespace kestrane::feedback
