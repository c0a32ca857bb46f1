// One stand-in for a whole suite and, for each test, a user of its own who is
// signed in through the stored session, with the stand-in's faults and
// request log cleared: the set-up every suite of server commands run through
// the local command router shares.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "../api/memory_secret_store.hpp"
#include "../api/standin_fixture.hpp"
#include "api/road.hpp"
#include "api/session.hpp"
#include "local_fixture.hpp"

namespace kestrane::local::testing {

// `Suite` is the deriving fixture, so that each suite has a stand-in of its own.
template <class Suite>
struct SignedInOnStandin : ::testing::Test {
  static inline std::unique_ptr<kestrane::testing::StandinProcess> server;
  static void SetUpTestSuite() { server = std::make_unique<kestrane::testing::StandinProcess>(); }
  static void TearDownTestSuite() { server.reset(); }

  api::MemorySecretStore store;
  LocalCommands app;
  std::string token;

  // Users are numbered from `first_user` on, one per test, each with a token
  // named after `token_prefix`.
  SignedInOnStandin(std::string_view token_prefix, int first_user) {
    static std::atomic<int> next_user{first_user};
    const int user = next_user.fetch_add(1);
    token = std::string(token_prefix) + std::to_string(user);
    server->add_session(token, user);
    app.auth.server = server->settings();
    store.put(api::encode_stored_session(api::StoredSession{4'000'000'000, token, 1}));
    app.services.secrets = &store;
    server->control("DELETE", "/__standin/faults");
    server->control("DELETE", "/__standin/requests");
  }
  // A command may leave requests of its own running after it answered (the
  // fetches a failure abandoned): they end here, before the states they use
  // go, as the program ends them before it exits.
  ~SignedInOnStandin() override { api::cancel_all_requests(); }
};

}  // namespace kestrane::local::testing
