// The AI reading of one palace of a ziwei chart: the chart is named by a
// stored record or, for the account's own chart, carried as its birth.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/answer.hpp"
#include "core/async.hpp"
#include "core/result.hpp"
#include "ziwei/ziwei_inputs.hpp"

namespace kestrane::api {
struct AuthState;
}
namespace kestrane::platform {
struct Services;
}

namespace kestrane::ziwei {

inline constexpr std::string_view kInvalidPalace = "INVALID_ZIWEI_PALACE";
inline constexpr std::size_t kMaxReadingChars = 200'000;

// The thirteen names the server knows (仆役 is another name of 交友).
bool is_ziwei_palace_name(std::string_view name);

// The checked request body (keys in byte order), or the error of the first
// check that fails after the session.
Result<std::string> palace_reading_body(ZiweiPalaceReadingInput input);

// The reading text of the answer's data, or nothing.
std::optional<std::string> read_palace_reading(const json& data);

Async<Result<ZiweiPalaceReadingData>> get_ziwei_palace_reading(api::AuthState& auth,
                                                               platform::Services* services,
                                                               ZiweiPalaceReadingInput input,
                                                               std::optional<std::string> locale);

}  // namespace kestrane::ziwei
