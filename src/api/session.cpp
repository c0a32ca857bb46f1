#include "api/session.hpp"

#include <chrono>

#include <nlohmann/json.hpp>

#include "api/response.hpp"
#include "core/text.hpp"
#include "platform/services.hpp"

namespace kestrane::api {
namespace {

constexpr const char* kKeychainUnavailable = "keychain unavailable: ";
constexpr const char* kCouldNotRead = "could not read the saved session: ";
constexpr const char* kCouldNotRemove = "could not remove the saved session: ";
constexpr const char* kCouldNotSave = "无法安全保存登录会话: ";
constexpr const char* kNoStore = "Couldn't access platform secure storage: no credential store is available";
constexpr const char* kInvalidSession = "服务器返回了无效会话";
constexpr const char* kClockUnavailable = "系统时间不可用";
constexpr const char* kCannotEncode = "无法准备登录会话";
constexpr const char* kSecretTooLong =
    "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars";

Error state_unavailable() {
  return err(kSessionStateUnavailable);
}

SessionSnapshot snapshot_of(const StoredSession& s, std::uint64_t generation) {
  return SessionSnapshot{s.token, s.expires_at_unix_seconds, 1, generation};
}

}  // namespace

std::optional<std::uint64_t> unix_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  if (since.count() < 0) return std::nullopt;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

bool is_valid_session_token(std::string_view token) {
  if (token.size() < 24 || token.size() > 8192) return false;
  for (std::size_t pos = 0; pos < token.size();) {
    auto c = next_scalar(token, pos);
    if (!c || is_white_space(*c) || is_control(*c)) return false;
  }
  return true;
}

std::string encode_stored_session(const StoredSession& session) {
  nlohmann::ordered_json out;
  if (session.expires_at_unix_seconds) {
    out["expiresAtUnixSeconds"] = *session.expires_at_unix_seconds;
  } else {
    out["expiresAtUnixSeconds"] = nullptr;
  }
  out["token"] = session.token;
  out["version"] = session.version;
  return out.dump();
}

std::optional<StoredSession> parse_stored_session(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (!trimmed.empty() && trimmed.front() == '{') {
    // A text that opens like a record never falls back to the bare form.
    auto record = decode_json_record(trimmed, {"expiresAtUnixSeconds", "token", "version"});
    if (!record || !record->is_object()) return std::nullopt;
    StoredSession session;
    if (auto it = record->find("expiresAtUnixSeconds"); it != record->end() && !it->is_null()) {
      if (!it->is_number_unsigned()) return std::nullopt;
      session.expires_at_unix_seconds = it->get<std::uint64_t>();
    }
    auto token = record->find("token");
    if (token == record->end() || !token->is_string()) return std::nullopt;
    auto version = record->find("version");
    if (version == record->end() || !version->is_number_unsigned() || version->get<std::uint64_t>() != 1) {
      return std::nullopt;
    }
    session.token = std::string(trim_white_space(token->get_ref<const std::string&>()));
    if (!is_valid_session_token(session.token)) return std::nullopt;
    return session;
  }
  if (!is_valid_session_token(trimmed)) return std::nullopt;
  return StoredSession{std::nullopt, std::string(trimmed), 1};
}

Result<SessionSnapshot> read_session_token(AuthState& state, platform::SecretStore* store) {
  auto outcome = state.store_lock.with([&]() -> Result<SessionSnapshot> {
    const std::uint64_t generation = state.session_generation.load();
    auto inner =
        state.session_cache.with([&](std::optional<StoredSession>& cache) -> Result<SessionSnapshot> {
          if (cache) return snapshot_of(*cache, generation);
          if (!store) return err(std::string(kKeychainUnavailable) + kNoStore);
          auto secret = store->load();
          if (!secret) return err(kCouldNotRead + secret.error());
          if (!*secret) return err(std::string(kAuthRequired));
          auto session = parse_stored_session(**secret);
          if (!session) return err(std::string(kAuthRequired));
          cache = *session;
          return snapshot_of(*session, generation);
        });
    if (!inner) return state_unavailable();
    return std::move(*inner);
  });
  if (!outcome) return state_unavailable();
  return std::move(*outcome);
}

Result<StoredSession> save_session(platform::SecretStore* store, std::string_view token,
                                   std::optional<std::uint64_t> expires_in, UnixClock clock) {
  const std::string trimmed(trim_white_space(token));
  if (!is_valid_session_token(trimmed)) return err(kInvalidSession);
  std::uint64_t lifetime = kDefaultSessionLifetime;
  if (expires_in && *expires_in >= kMinSessionLifetime && *expires_in <= kMaxSessionLifetime)
    lifetime = *expires_in;
  const auto now = clock();
  if (!now) return err(kClockUnavailable);
  StoredSession session{*now + lifetime, trimmed, 1};
  std::string text;
  try {
    text = encode_stored_session(session);
  } catch (const std::exception&) {
    return err(kCannotEncode);
  }
  if (!store) return err(std::string(kKeychainUnavailable) + kNoStore);
  if (utf16_length(text) > kMaxSecretUtf16Units) return err(std::string(kCouldNotSave) + kSecretTooLong);
  auto saved = store->save(text);
  if (!saved) return err(kCouldNotSave + saved.error());
  return session;
}

Result<Unit> delete_stored_session(platform::SecretStore* store) {
  if (!store) return err(std::string(kKeychainUnavailable) + kNoStore);
  auto removed = store->remove();
  if (!removed) return err(kCouldNotRemove + removed.error());
  return Unit{};
}

Result<bool> expire_session_on_unauthorized(AuthState& state, platform::SecretStore* store,
                                            std::uint64_t generation) {
  auto outcome = state.store_lock.with([&]() -> Result<bool> {
    if (state.session_generation.load() != generation) return false;
    auto removed = delete_stored_session(store);
    if (!removed) return err(removed.error());
    if (!state.session_cache.with([](std::optional<StoredSession>& cache) { cache.reset(); })) {
      return state_unavailable();
    }
    state.session_generation.fetch_add(1);
    return true;
  });
  if (!outcome) return state_unavailable();
  return std::move(*outcome);
}

std::string unauthorized_answer(AuthState& state, platform::SecretStore* store, std::uint64_t generation) {
  auto expired = expire_session_on_unauthorized(state, store, generation);
  if (!expired) return expired.error();
  return std::string(*expired ? kAuthExpired : kAuthSessionChanged);
}

Result<bool> has_saved_session(AuthState& state, platform::SecretStore* store, UnixClock clock) {
  auto snapshot = read_session_token(state, store);
  if (!snapshot) {
    if (snapshot.error() == kAuthRequired) return false;
    return err(snapshot.error());
  }
  const auto now = clock();
  if (!now) return err(kClockUnavailable);
  if (snapshot->expires_at_unix_seconds && *now >= *snapshot->expires_at_unix_seconds) {
    auto expired = expire_session_on_unauthorized(state, store, snapshot->generation);
    if (!expired) return err(expired.error());
    return false;
  }
  return true;
}

}  // namespace kestrane::api
