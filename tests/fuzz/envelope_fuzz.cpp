// libFuzzer target: arbitrary bytes into the readers that take text from the
// network or the credential store. None may crash, hang or leak; each must
// answer a value or nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "api/response.hpp"
#include "api/session.hpp"
#include "core/json_strict.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  kestrane::parse_strict(text);
  kestrane::StrictOptions lenient;
  lenient.allow_duplicate_keys = true;
  lenient.max_depth = 16;
  kestrane::parse_strict(text, lenient);

  if (auto envelope = kestrane::api::decode_api_envelope(text)) {
    (void)kestrane::api::unwrap_api_envelope(*envelope, "FUZZ_FAILED", "FUZZ_INVALID_RESPONSE");
  }
  kestrane::api::decode_login_response(text);
  if (auto value = kestrane::api::decode_json_value(text)) {
    (void)kestrane::api::unwrap_json_value(*value, "FUZZ_FAILED");
  }
  kestrane::api::parse_stored_session(text);
  return 0;
}
