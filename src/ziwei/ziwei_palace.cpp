#include "ziwei/ziwei_palace.hpp"

#include <array>
#include <chrono>
#include <utility>

#include "api/json_readers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "api/session.hpp"
#include "core/text.hpp"
#include "platform/services.hpp"

namespace kestrane::ziwei {
namespace {

// A reading is written while the user waits, so it gets longer than a read.
constexpr std::chrono::milliseconds kReadingTimeout{45000};
constexpr std::size_t kReadingBodyLimit = 4'194'304;

constexpr std::array<std::string_view, 13> kPalaces = {"命宫", "兄弟", "夫妻", "子女", "财帛", "疾厄", "迁移",
                                                       "交友", "仆役", "官禄", "田宅", "福德", "父母"};

}  // namespace

bool is_ziwei_palace_name(std::string_view name) {
  for (auto palace : kPalaces)
    if (palace == name) return true;
  return false;
}

Result<std::string> palace_reading_body(ZiweiPalaceReadingInput in) {
  if (in.bazi_id < 0) return err(std::string(kInvalidBaziId));
  const std::string palace(trim_white_space(in.palace));
  if (!is_ziwei_palace_name(palace)) return err(std::string(kInvalidPalace));
  if (in.birth_info) {
    auto birth = validate_ziwei_birth_info(std::move(*in.birth_info));
    if (!birth) return err(birth.error());
    in.birth_info = std::move(*birth);
  }
  if (in.bazi_id == 0 && !in.birth_info) return err(std::string(kBirthInfoRequired));
  AnswerJson body = AnswerJson::object();
  body["bazi_id"] = in.bazi_id;
  // A stored record is named by its id alone; its birth was only checked.
  if (in.bazi_id == 0) {
    auto birth = ziwei_birth_info_to_json(*in.birth_info);
    if (!birth) return err(std::string(kInvalidBirthInfo));
    body["birthInfo"] = std::move(*birth);
  }
  body["palace"] = palace;
  return dump_json(body);
}

std::optional<std::string> read_palace_reading(const json& data) {
  if (data.is_string()) {
    const std::string_view text = trim_white_space(data.get_ref<const std::string&>());
    if (!text.empty() && scalar_count(text) <= kMaxReadingChars) return std::string(text);
  }
  return api::json_first_string(data, {"content", "reading", "markdown", "answer", "answerContent"},
                                kMaxReadingChars);
}

Async<Result<ZiweiPalaceReadingData>> get_ziwei_palace_reading(api::AuthState& auth,
                                                               platform::Services* services,
                                                               ZiweiPalaceReadingInput input,
                                                               std::optional<std::string> locale) {
  auto session = api::read_session_token(auth, services ? services->secrets : nullptr);
  if (!session) co_return err(session.error());
  auto body = palace_reading_body(std::move(input));
  if (!body) co_return err(body.error());
  api::ServerCommand command;
  command.method = "POST";
  command.path = "ziwei/palaceReading";
  command.signed_in = true;
  command.session = std::move(*session);
  command.timeout = kReadingTimeout;
  command.label = "紫微单宫解读";
  command.byte_limit = kReadingBodyLimit;
  command.network_code = "ZIWEI_PALACE_READING_NETWORK_ERROR";
  command.send_locale = true;
  command.locale = std::move(locale);
  command.json_text = std::move(*body);
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  auto data = api::unwrap_api_envelope(std::move(*envelope), "ZIWEI_PALACE_READING_FAILED",
                                       "ZIWEI_PALACE_READING_INVALID_RESPONSE");
  if (!data) co_return err(data.error());
  auto content = read_palace_reading(*data);
  if (!content) co_return err("ZIWEI_PALACE_READING_INVALID_RESPONSE");
  co_return ZiweiPalaceReadingData{std::move(*content)};
}

}  // namespace kestrane::ziwei
