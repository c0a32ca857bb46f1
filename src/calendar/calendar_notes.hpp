// Calendar notes: short dated journal entries kept on the API server under
// the user's account. The shell checks what goes out, tidies what comes back
// and keeps no copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/answer.hpp"
#include "core/async.hpp"
#include "core/result.hpp"

namespace kestrane::api {
struct AuthState;
}
namespace kestrane::platform {
struct Services;
}

namespace kestrane::calendar {

using nlohmann::json;

struct CalendarNoteMutationInput {
  std::string content;
  std::string event_date;
  std::string fortune;
  std::uint8_t score = 0;
  std::vector<std::string> tags;
  std::string title;
  std::optional<std::string> uuid;
  bool operator==(const CalendarNoteMutationInput&) const = default;
};

inline constexpr std::size_t kMaxNoteTags = 12;

// Field names in declaration order ('?' marks the optional one), for the
// router's array form of the `input` argument.
std::vector<std::string> calendar_note_record_fields();

// Reads the `input` argument; the error is the reader's message.
Result<CalendarNoteMutationInput> read_calendar_note_input(const json& value);

bool is_valid_note_uuid(std::string_view text);
Result<CalendarNoteMutationInput> validate_calendar_note_input(CalendarNoteMutationInput input);
std::vector<std::string> collect_note_tags(const json& items, std::size_t limit);
// One note from the server as answered to the page, or nothing when a
// required field is missing or broken.
std::optional<AnswerJson> normalize_calendar_note(const json& value);
// The note items of a list answer's `data`: the array itself, or the first
// present of `list`, `items`, `notes` when that member is an array.
std::vector<json> calendar_note_items(const std::optional<json>& data);

// Request bodies, keys in the order the server is sent them.
std::string calendar_note_list_body(std::string_view start_at, std::string_view end_at);
std::string calendar_note_save_body(const CalendarNoteMutationInput& input);

// The commands. `services` gives the credential store and the installation id.
Async<CommandAnswer> list_calendar_notes(api::AuthState& auth, platform::Services* services,
                                         std::string_view start_at, std::string_view end_at,
                                         const std::optional<std::string>& locale);
Async<CommandAnswer> save_calendar_note(api::AuthState& auth, platform::Services* services,
                                        CalendarNoteMutationInput input,
                                        const std::optional<std::string>& locale);
Async<CommandAnswer> delete_calendar_note(api::AuthState& auth, platform::Services* services,
                                          std::string_view uuid, const std::optional<std::string>& locale);

}  // namespace kestrane::calendar
