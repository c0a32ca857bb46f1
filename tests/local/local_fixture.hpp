// Shared pieces of the local-state tests: a throw-away application-data
// folder behind the AppDataDir interface, and a router wired to the local
// command bodies.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../core/inline_dispatcher.hpp"
#include "api/auth_state.hpp"
#include "calendar/calendar_commands.hpp"
#include "feedback/upload_state.hpp"
#include "local/local_commands.hpp"
#include "local/local_state.hpp"
#include "platform/services.hpp"
#include "shell/router.hpp"

namespace kestrane::local::testing {

namespace fs = std::filesystem;

// A fresh temporary folder; the application folder inside it does not exist
// until the first write creates it.
class TempAppDataDir final : public platform::AppDataDir {
 public:
  TempAppDataDir() {
    std::string pattern = (fs::temp_directory_path() / "kestrane-local-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    folder_ = root_ / "org.bellwarth.native.app.pirl";
  }
  ~TempAppDataDir() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  Result<fs::path> path() override {
    if (fail) return err("no folder");
    return folder_;
  }
  const fs::path& folder() const { return folder_; }
  fs::path file(const std::string& name) const { return folder_ / name; }

  void write(const std::string& name, const std::string& bytes) const {
    fs::create_directories(folder_);
    std::ofstream(file(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return fs::exists(file(name)); }

  bool fail = false;

 private:
  fs::path root_;
  fs::path folder_;
};

// Calls commands through the real router, so argument extraction is included.
struct LocalCommands {
  TempAppDataDir dir;
  api::AuthState auth;
  DesktopLocalState local;
  feedback::FeedbackUploadState uploads;
  InlineDispatcher dispatcher;
  BodyRegistry bodies;
  platform::Services services;

  LocalCommands() {
    register_commands(bodies);
    calendar::register_commands(bodies);
    services.app_data = &dir;
  }

  CommandAnswer call(const std::string& name, json payload = json::object()) {
    CommandRouter router(bodies, AppStates{auth, local, uploads}, &services, dispatcher);
    // A server command answers from the network thread after dispatch has
    // returned: its one answer is awaited.
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<CommandAnswer> answer;
    router.dispatch(CommandMessage{name, Payload{false, std::move(payload), std::nullopt},
                                   [&](const CommandAnswer& a) {
                                     std::lock_guard lock(mutex);
                                     answer = a;
                                     answered.notify_all();
                                   },
                                   nullptr});
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return answer.has_value(); });
    return *answer;
  }

  // The answer's value, failing the test on an error answer.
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
};

}  // namespace kestrane::local::testing
