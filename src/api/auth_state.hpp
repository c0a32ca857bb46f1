// Everything the shell knows about the signed-in session between commands.
// Lock order: store_lock first, then one of session_cache or pending_binding;
// never two inner locks at once; pending_qr_login never with store_lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "core/guarded.hpp"
#include "core/settings.hpp"

namespace kestrane::api {

// The session as kept in the credential store.
struct StoredSession {
  std::optional<std::uint64_t> expires_at_unix_seconds;  // absent for a bare-token credential
  std::string token;
  std::uint8_t version = 1;

  bool operator==(const StoredSession&) const = default;
};

enum class BindingMethod { email, phone };

struct PendingAccountBinding {
  std::string destination;
  std::uint64_t generation = 0;
  std::uint64_t sent_at = 0;
  BindingMethod method = BindingMethod::email;
};

struct PendingQrLogin {
  std::string session_id;
  std::string browser_secret;
};

inline constexpr const char* kBindingStateUnavailable = "ACCOUNT_BIND_STATE_UNAVAILABLE";
inline constexpr const char* kQrStateUnavailable = "扫码登录状态不可用";
inline constexpr const char* kSessionStateUnavailable = "登录会话状态不可用";

struct AuthState {
  // Where this program's requests go. Made from the build's settings; a test
  // points its own state at its own server.
  ApiSettings server = ApiSettings::from_build();
  Guarded<std::optional<PendingAccountBinding>> pending_binding;
  Guarded<std::optional<PendingQrLogin>> pending_qr_login;
  Guarded<std::optional<StoredSession>> session_cache;
  std::atomic<std::uint64_t> session_generation{0};
  PoisonableLock store_lock;
  std::atomic<bool> code_dispatch_busy{false};
  std::atomic<bool> sign_in_busy{false};
  std::atomic<bool> refresh_busy{false};
};

// Takes a busy flag by one compare-and-swap; the flag is released when the
// guard goes out of scope on every path.
class BusyFlag {
 public:
  explicit BusyFlag(std::atomic<bool>& flag) : flag_(flag) {
    bool expected = false;
    taken_ = flag_.compare_exchange_strong(expected, true);
  }
  ~BusyFlag() {
    if (taken_) flag_.store(false);
  }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;
  bool taken() const { return taken_; }

 private:
  std::atomic<bool>& flag_;
  bool taken_ = false;
};

}  // namespace kestrane::api
