// Shared pieces of the sign-in and account tests: a router wired to the
// command bodies with an in-memory credential store and a scripted open
// dialog, and the stand-in's sign-in control routes.
#pragma once

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "../api/memory_secret_store.hpp"
#include "../api/standin_fixture.hpp"
#include "../core/inline_dispatcher.hpp"
#include "api/auth_state.hpp"
#include "api/commands.hpp"
#include "api/session.hpp"
#include "auth/auth_commands.hpp"
#include "feedback/upload_state.hpp"
#include "local/local_state.hpp"
#include "platform/services.hpp"
#include "shell/router.hpp"

namespace kestrane::auth::testing {

namespace fs = std::filesystem;
using nlohmann::json;

// Answers every open dialog with `choice` (nothing: the user cancelled).
class ScriptedDialogs final : public platform::FileDialogs {
 public:
  std::optional<fs::path> save_file(const std::string&, const std::string&,
                                    const std::vector<platform::FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<fs::path> open_file(const std::string& title,
                                    const std::vector<platform::FileFilter>& filters) override {
    ++opened;
    last_title = title;
    last_filters = filters;
    return choice;
  }
  std::optional<fs::path> choice;
  std::atomic<int> opened{0};
  std::string last_title;
  std::vector<platform::FileFilter> last_filters;
};

// Calls commands through the real router, argument extraction included.
// Every answer is kept, so a test can check that no secret ever left.
struct AuthCommands {
  api::AuthState auth;
  local::DesktopLocalState local;
  feedback::FeedbackUploadState uploads;
  InlineDispatcher dispatcher;
  BodyRegistry bodies;
  api::MemorySecretStore store;
  ScriptedDialogs dialogs;
  platform::Services services;
  std::mutex answers_mutex;
  std::string answers;

  AuthCommands() : AuthCommands(ApiSettings::from_build()) {}
  // Commands whose requests go to `server` (a test's own stand-in).
  explicit AuthCommands(ApiSettings server) {
    auth.server = std::move(server);
    api::register_commands(bodies);
    register_commands(bodies);
    services.secrets = &store;
    services.dialogs = &dialogs;
  }

  CommandAnswer call(const std::string& name, json payload = json::object()) {
    CommandRouter router(bodies, AppStates{auth, local, uploads}, &services, dispatcher);
    // A server command answers from the network thread once its request is
    // done; the one answer is awaited here.
    kestrane::testing::OneAnswer answer;
    router.dispatch(CommandMessage{name, Payload{false, std::move(payload), std::nullopt},
                                   [&](const CommandAnswer& a) { answer.put(a); }, nullptr});
    CommandAnswer out = answer.wait();
    std::lock_guard lock(answers_mutex);
    answers += out.ok() ? out->dump() : out.error();
    answers += '\n';
    return out;
  }
  json ok(const std::string& name, json payload = json::object()) {
    auto a = call(name, std::move(payload));
    EXPECT_TRUE(a.ok()) << name << ": " << (a.ok() ? "" : a.error());
    return a.ok() ? json(*a) : json();
  }
  std::string error(const std::string& name, json payload = json::object()) {
    auto a = call(name, std::move(payload));
    EXPECT_FALSE(a.ok()) << name << " answered " << (a.ok() ? a->dump() : "");
    return a.ok() ? std::string() : a.error();
  }

  // Puts a stored session as a fresh process would find it.
  void put_session(const std::string& token, std::optional<std::uint64_t> expires_at) {
    store.put(api::encode_stored_session(api::StoredSession{expires_at, token, 1}));
    auth.session_cache.with([](std::optional<api::StoredSession>& c) { c.reset(); });
  }
  std::optional<api::StoredSession> stored() const {
    auto text = store.peek();
    if (!text) return std::nullopt;
    return api::parse_stored_session(*text);
  }
  std::string stored_token() const {
    auto s = stored();
    return s ? s->token : std::string();
  }
  std::uint64_t generation() const { return auth.session_generation.load(); }
};

// How the stand-in's request log shows a secret.
inline std::string fingerprint(const std::string& secret) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(secret.data(), secret.size(), d, &len, EVP_sha256(), nullptr);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "sha256:";
  for (unsigned int i = 0; i < 8; ++i) {
    out += hex[d[i] >> 4];
    out += hex[d[i] & 15];
  }
  return out;
}

inline std::uint64_t now_seconds() {
  return api::unix_now().value();
}

// The stand-in with the sign-in area's control routes.
struct AuthStandin : kestrane::testing::StandinProcess {
  std::string code_for(const std::string& destination) const {
    return control("GET", "/__standin/auth/codes?destination=" + destination).at("code").get<std::string>();
  }
  void hold(const std::string& path) const { control("POST", "/__standin/auth/hold", {{"path", path}}); }
  void release(const std::string& path) const {
    control("POST", "/__standin/auth/release", {{"path", path}});
  }
  void set_qr(const std::string& session_id, const std::string& status,
              std::optional<int> user = std::nullopt) const {
    json body = {{"sessionId", session_id}, {"status", status}};
    if (user) body["userId"] = *user;
    control("POST", "/__standin/auth/qr", body);
  }
  json qr(const std::string& session_id) const {
    return control("GET", "/__standin/auth/qr?sessionId=" + session_id);
  }
  json profile(int user) const {
    return control("GET", "/__standin/auth/profile?userId=" + std::to_string(user));
  }
  void patch_profile(int user, const json& fields, const json& remove = json::array()) const {
    control("POST", "/__standin/auth/profile", {{"userId", user}, {"fields", fields}, {"remove", remove}});
  }
  void settings(const json& s) const { control("POST", "/__standin/auth/settings", s); }
  using StandinProcess::settings;
  void expire(const std::string& token) const {
    control("POST", "/__standin/auth/expire", {{"token", token}});
  }

  std::string header(const json& logged, const std::string& name) const {
    for (const auto& h : logged["headers"])
      if (h[0] == name) return h[1];
    return {};
  }
  bool has_header(const json& logged, const std::string& name) const {
    for (const auto& h : logged["headers"])
      if (h[0] == name) return true;
    return false;
  }
};

// A small picture of a known kind: the signature and filler up to `size`.
inline std::string picture(const std::string& kind, std::size_t size) {
  std::string head;
  if (kind == "png") head = std::string("\x89PNG\r\n\x1a\n", 8);
  if (kind == "jpeg") head = std::string("\xFF\xD8\xFF\xE0", 4);
  if (kind == "webp") head = std::string("RIFF\x10\x00\x00\x00WEBP", 12);
  if (kind == "gif") head = "GIF89a";
  if (kind == "text") head = "<html>not a picture</html>";
  std::string out = head;
  while (out.size() < size) out += static_cast<char>('a' + out.size() % 26);
  out.resize(size);
  return out;
}

}  // namespace kestrane::auth::testing
