// The stored session: reading the credential, saving, expiring on a 401.
#include <thread>

#include <gtest/gtest.h>

#include "api/http.hpp"
#include "api/request_headers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "api/session.hpp"
#include "core/settings.hpp"
#include "memory_secret_store.hpp"
#include "standin_fixture.hpp"

namespace kestrane::api {
namespace {

const std::string kToken = "tok_0123456789abcdefghijkl";  // 26 bytes

std::optional<std::uint64_t> fixed_now() {
  return 1'700'000'000;
}
std::optional<std::uint64_t> before_1970() {
  return std::nullopt;
}

void poison(PoisonableLock& lock) {
  try {
    lock.with([]() -> int { throw std::runtime_error("holder failed"); });
  } catch (const std::runtime_error&) {
  }
}

struct StoredCase {
  const char* name;
  std::string secret;
  bool readable;
  std::string token;
  std::optional<std::uint64_t> expiry;
};

class StoredSessionRead : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredSessionRead, ReadsTheRecordOrAsksForSignIn) {
  const auto& c = GetParam();
  AuthState state;
  MemorySecretStore store;
  store.put(c.secret);
  auto snapshot = read_session_token(state, &store);
  if (c.readable) {
    ASSERT_TRUE(snapshot.ok()) << snapshot.error();
    EXPECT_EQ(snapshot->token, c.token);
    EXPECT_EQ(snapshot->expires_at_unix_seconds, c.expiry);
    EXPECT_EQ(snapshot->version, 1);
    EXPECT_EQ(snapshot->generation, 0u);
  } else {
    EXPECT_EQ(snapshot.error(), "AUTH_REQUIRED");
    EXPECT_FALSE(state.session_cache.with([](auto& cache) { return cache.has_value(); }).value());
  }
  EXPECT_EQ(store.peek(), c.secret) << "reading never rewrites or deletes the credential";
}

const std::string k24(24, 'a'), k23(23, 'a'), k8192(8192, 'b'), k8193(8193, 'b');

INSTANTIATE_TEST_SUITE_P(
    Session, StoredSessionRead,
    ::testing::Values(
        StoredCase{"record", R"({"expiresAtUnixSeconds":1700000100,"token":")" + kToken + R"(","version":1})",
                   true, kToken, 1700000100},
        StoredCase{"keys_in_any_order_and_extra",
                   R"({"version":1,"note":"x","token":")" + kToken + R"(","expiresAtUnixSeconds":5})", true,
                   kToken, 5},
        StoredCase{"white_space_around",
                   " \n"
                   R"({"token":")" +
                       kToken +
                       R"(","version":1})"
                       "\t ",
                   true, kToken, std::nullopt},
        StoredCase{"token_trimmed", R"({"token":"  )" + kToken + R"( ","version":1})", true, kToken,
                   std::nullopt},
        StoredCase{"expiry_null", R"({"expiresAtUnixSeconds":null,"token":")" + kToken + R"(","version":1})",
                   true, kToken, std::nullopt},
        StoredCase{"bare_token", kToken, true, kToken, std::nullopt},
        StoredCase{"bare_token_with_line_end", kToken + "\n", true, kToken, std::nullopt},
        StoredCase{"token_24", R"({"token":")" + k24 + R"(","version":1})", true, k24, std::nullopt},
        StoredCase{"token_8192", k8192, true, k8192, std::nullopt},
        StoredCase{"version_2", R"({"token":")" + kToken + R"(","version":2})", false, "", std::nullopt},
        StoredCase{"version_256", R"({"token":")" + kToken + R"(","version":256})", false, "", std::nullopt},
        StoredCase{"version_missing", R"({"token":")" + kToken + R"("})", false, "", std::nullopt},
        StoredCase{"token_missing", R"({"version":1})", false, "", std::nullopt},
        StoredCase{"token_23", R"({"token":")" + k23 + R"(","version":1})", false, "", std::nullopt},
        StoredCase{"token_8193", k8193, false, "", std::nullopt},
        StoredCase{"token_inner_space", R"({"token":"abcdefghijkl mnopqrstuvwxyz","version":1})", false, "",
                   std::nullopt},
        StoredCase{"token_inner_nbsp", "abcdefghijkl\xC2\xA0mnopqrstuvwxyz", false, "", std::nullopt},
        StoredCase{"token_inner_tab", "abcdefghijkl\tmnopqrstuvwxyz", false, "", std::nullopt},
        StoredCase{"token_control", "abcdefghijkl\x7Fmnopqrstuvwxyz", false, "", std::nullopt},
        StoredCase{"not_json", "{" + kToken, false, "", std::nullopt},
        StoredCase{"trailing_text", R"({"token":")" + kToken + R"(","version":1} x)", false, "",
                   std::nullopt},
        StoredCase{"repeated_key", R"({"token":")" + kToken + R"(","token":")" + kToken + R"(","version":1})",
                   false, "", std::nullopt},
        StoredCase{"negative_expiry",
                   R"({"expiresAtUnixSeconds":-1,"token":")" + kToken + R"(","version":1})", false, "",
                   std::nullopt},
        StoredCase{"fractional_expiry",
                   R"({"expiresAtUnixSeconds":1.5,"token":")" + kToken + R"(","version":1})", false, "",
                   std::nullopt},
        // Only a text that opens with "{" is a record; anything else is a bare token.
        StoredCase{"array_text_is_a_bare_token", R"([5,")" + kToken + R"(",1])", true,
                   R"([5,")" + kToken + R"(",1])", std::nullopt},
        StoredCase{"empty", "", false, "", std::nullopt},
        StoredCase{"blank", "   ", false, "", std::nullopt}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(ReadSessionToken, ASecondReadComesFromMemory) {
  AuthState state;
  MemorySecretStore store;
  store.put(kToken);
  ASSERT_TRUE(read_session_token(state, &store).ok());
  store.put(std::nullopt);
  auto again = read_session_token(state, &store);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->token, kToken);
  EXPECT_EQ(store.loads, 1);
}

TEST(ReadSessionToken, WhileSignedOutEveryReadAsksTheStoreAgain) {
  AuthState state;
  MemorySecretStore store;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(read_session_token(state, &store).error(), "AUTH_REQUIRED");
  EXPECT_EQ(store.loads, 3);
}

TEST(ReadSessionToken, StoreFailuresArePassedOnWithTheirReason) {
  AuthState state;
  MemorySecretStore store;
  store.fail_load = "Couldn't access platform secure storage: no bus";
  EXPECT_EQ(read_session_token(state, &store).error(),
            "could not read the saved session: Couldn't access platform secure storage: no bus");
  EXPECT_EQ(read_session_token(state, nullptr).error().rfind("keychain unavailable: ", 0), 0u);
}

TEST(ReadSessionToken, ConcurrentFirstReadsLoadTheCredentialOnce) {
  AuthState state;
  MemorySecretStore store;
  store.put(kToken);
  std::vector<std::thread> readers;
  std::atomic<int> good{0};
  for (int i = 0; i < 16; ++i) {
    readers.emplace_back([&] {
      auto s = read_session_token(state, &store);
      if (s.ok() && s->token == kToken && s->generation == 0) ++good;
    });
  }
  for (auto& t : readers) t.join();
  EXPECT_EQ(good, 16);
  EXPECT_EQ(store.loads, 1);
}

TEST(ReadSessionToken, PoisonedLocksAnswerTheStateText) {
  MemorySecretStore store;
  store.put(kToken);
  AuthState a;
  poison(a.store_lock);
  EXPECT_EQ(read_session_token(a, &store).error(), "登录会话状态不可用");
  AuthState b;
  try {
    b.session_cache.with([](auto&) -> int { throw std::runtime_error("x"); });
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(read_session_token(b, &store).error(), "登录会话状态不可用");
  EXPECT_EQ(expire_session_on_unauthorized(a, &store, 0).error(), "登录会话状态不可用");
  EXPECT_EQ(store.peek(), kToken);
}

TEST(IsValidSessionToken, LengthAndCharacterRule) {
  EXPECT_TRUE(is_valid_session_token(std::string(24, 'x')));
  EXPECT_TRUE(is_valid_session_token(std::string(8192, 'x')));
  EXPECT_TRUE(is_valid_session_token("令牌令牌令牌令牌"));  // 24 bytes
  EXPECT_FALSE(is_valid_session_token(std::string(23, 'x')));
  EXPECT_FALSE(is_valid_session_token(std::string(8193, 'x')));
  EXPECT_FALSE(is_valid_session_token("abcdefghijkl\xE3\x80\x80mnopqrstuvwxyz"));  // ideographic space
  EXPECT_FALSE(is_valid_session_token("abcdefghijkl\xC2\x85mnopqrstuvwxyz"));      // next line
  EXPECT_FALSE(is_valid_session_token("abcdefghijkl\xC2\x9Fmnopqrstuvwxyz"));      // C1 control
  EXPECT_FALSE(is_valid_session_token(std::string("abcdefghijkl\0mnopqrstuvwxyz", 27)));
}

struct LifetimeCase {
  std::optional<std::uint64_t> expires_in;
  std::uint64_t lifetime;
};

class SaveSessionLifetime : public ::testing::TestWithParam<LifetimeCase> {};

TEST_P(SaveSessionLifetime, IsBoundedToSixtySecondsToNinetyDays) {
  MemorySecretStore store;
  auto saved = save_session(&store, "  " + kToken + " ", GetParam().expires_in, fixed_now);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(saved->expires_at_unix_seconds, 1'700'000'000 + GetParam().lifetime);
  EXPECT_EQ(store.peek(), R"({"expiresAtUnixSeconds":)" +
                              std::to_string(1'700'000'000 + GetParam().lifetime) + R"(,"token":")" + kToken +
                              R"(","version":1})");
}

INSTANTIATE_TEST_SUITE_P(Session, SaveSessionLifetime,
                         ::testing::Values(LifetimeCase{59, 1'209'600}, LifetimeCase{60, 60},
                                           LifetimeCase{7'776'000, 7'776'000},
                                           LifetimeCase{7'776'001, 1'209'600},
                                           LifetimeCase{std::nullopt, 1'209'600},
                                           LifetimeCase{0, 1'209'600}));

TEST(SaveSession, FailuresLeaveTheEarlierCredential) {
  MemorySecretStore store;
  store.put("earlier-credential-xxxxxxxxxxxxx");
  EXPECT_EQ(save_session(&store, "short", 60, fixed_now).error(), "服务器返回了无效会话");
  EXPECT_EQ(save_session(&store, kToken, 60, before_1970).error(), "系统时间不可用");
  EXPECT_EQ(save_session(&store, std::string(1300, 't'), 60, fixed_now).error(),
            "无法安全保存登录会话: Attribute 'password encoded as UTF-16' is longer than platform limit of "
            "2560 chars");
  store.fail_save = "Platform secure storage failure: locked";
  EXPECT_EQ(save_session(&store, kToken, 60, fixed_now).error(),
            "无法安全保存登录会话: Platform secure storage failure: locked");
  EXPECT_EQ(store.peek(), "earlier-credential-xxxxxxxxxxxxx");
}

TEST(SaveSession, ALongTokenThatStillFitsIsSaved) {
  MemorySecretStore store;
  // 1,280 UTF-16 units in all: the record's 58 fixed characters and the token.
  const std::string token(1280 - 58, 't');
  auto saved = save_session(&store, token, 60, fixed_now);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(store.peek()->size(), 1280u);
}

TEST(DeleteStoredSession, NoCredentialIsSuccess) {
  MemorySecretStore store;
  EXPECT_TRUE(delete_stored_session(&store).ok());
  store.fail_remove = "Platform secure storage failure: denied";
  EXPECT_EQ(delete_stored_session(&store).error(),
            "could not remove the saved session: Platform secure storage failure: denied");
}

// Signing in the way the account code does: credential first, then the
// cache, then the generation, all under store_lock.
void sign_in(AuthState& state, MemorySecretStore& store, const std::string& token) {
  state.store_lock.with([&] {
    auto saved = save_session(&store, token, 3600, fixed_now);
    state.session_cache.with([&](auto& cache) { cache = *saved; });
    state.session_generation.fetch_add(1);
  });
}

TEST(ExpireOnUnauthorized, ClearsOnlyTheSessionThatWasRefused) {
  AuthState state;
  state.session_generation = 4;
  MemorySecretStore store;
  store.put(kToken);
  auto first = read_session_token(state, &store);
  auto second = read_session_token(state, &store);
  ASSERT_EQ(first->generation, 4u);

  EXPECT_EQ(unauthorized_answer(state, &store, first->generation), "AUTH_EXPIRED");
  EXPECT_EQ(state.session_generation, 5u);
  EXPECT_FALSE(store.peek().has_value());
  EXPECT_FALSE(state.session_cache.with([](auto& c) { return c.has_value(); }).value());

  sign_in(state, store, "newer-token-abcdefghijklmnop");
  EXPECT_EQ(unauthorized_answer(state, &store, second->generation), "AUTH_SESSION_CHANGED");
  EXPECT_EQ(state.session_generation, 6u);
  EXPECT_EQ(read_session_token(state, &store)->token, "newer-token-abcdefghijklmnop");
}

TEST(ExpireOnUnauthorized, ADeleteFailureKeepsCacheAndGeneration) {
  AuthState state;
  MemorySecretStore store;
  store.put(kToken);
  auto snapshot = read_session_token(state, &store);
  store.fail_remove = "Platform secure storage failure: denied";
  EXPECT_EQ(unauthorized_answer(state, &store, snapshot->generation),
            "could not remove the saved session: Platform secure storage failure: denied");
  EXPECT_EQ(state.session_generation, 0u);
  EXPECT_TRUE(state.session_cache.with([](auto& c) { return c.has_value(); }).value());
}

TEST(HasSavedSession, ExpiryDecides) {
  struct Case {
    std::string secret;
    bool expected;
    bool cleared;
  };
  const std::uint64_t now = *fixed_now();
  auto record = [](std::optional<std::uint64_t> expiry) {
    return R"({"expiresAtUnixSeconds":)" + (expiry ? std::to_string(*expiry) : "null") + R"(,"token":")" +
           kToken + R"(","version":1})";
  };
  for (const auto& c : {Case{record(now), false, true}, Case{record(now - 1), false, true},
                        Case{record(now + 1), true, false}, Case{record(std::nullopt), true, false},
                        Case{"", false, false}, Case{R"({"version":2})", false, false}}) {
    AuthState state;
    MemorySecretStore store;
    if (!c.secret.empty()) store.put(c.secret);
    auto saved = has_saved_session(state, &store, fixed_now);
    ASSERT_TRUE(saved.ok()) << c.secret;
    EXPECT_EQ(*saved, c.expected) << c.secret;
    EXPECT_EQ(state.session_generation, c.cleared ? 1u : 0u) << c.secret;
    if (c.cleared) {
      EXPECT_FALSE(store.peek().has_value());
    }
  }
}

TEST(HasSavedSession, OtherFailuresArePassedOn) {
  AuthState state;
  MemorySecretStore store;
  store.fail_load = "Couldn't access platform secure storage: x";
  EXPECT_EQ(has_saved_session(state, &store, fixed_now).error(),
            "could not read the saved session: Couldn't access platform secure storage: x");
  store.fail_load.reset();
  store.put(kToken);
  EXPECT_EQ(has_saved_session(state, &store, before_1970).error(), "系统时间不可用");
}

// The whole road of an authenticated command against the stand-in.
TEST(AuthenticatedRequest, A401OnTheCurrentGenerationExpiresTheSession) {
  testing::StandinProcess standin;
  const std::string good = "good-token-0123456789abcdef";
  const std::string revoked = "revoked-token-0123456789abcdef";
  standin.add_session(good, 7);

  AuthState state;
  state.server = standin.settings();
  MemorySecretStore store;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();

  platform::Services services;
  services.secrets = &store;
  auto call = [&]() -> std::string {
    ServerCommand command;
    command.path = "probe/user";
    command.signed_in = true;
    command.retry = true;
    command.label = "探针";
    command.network_code = "PROBE_NETWORK_ERROR";
    auto envelope = kestrane::testing::run_to_end(call_envelope(state, &services, std::move(command)));
    if (!envelope) return envelope.error();
    auto data = unwrap_api_envelope(*envelope, "PROBE_LOAD_FAILED", "PROBE_INVALID_RESPONSE");
    return data ? data->dump() : data.error();
  };

  store.put(good);
  EXPECT_EQ(call(), R"({"userId":7})");
  sign_in(state, store, revoked);
  EXPECT_EQ(call(), "AUTH_EXPIRED");
  EXPECT_FALSE(store.peek().has_value());
  EXPECT_EQ(call(), "AUTH_REQUIRED");
  EXPECT_EQ(standin.requests_to("/v1/probe/user").size(), 2u) << "a 401 is never sent again";

  const std::string ours =
      ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  const std::string theirs = standin.output() + standin.requests().dump();
  for (const auto& token : {good, revoked}) {
    EXPECT_EQ(ours.find(token), std::string::npos);
    EXPECT_EQ(theirs.find(token), std::string::npos);
  }
}

}  // namespace
}  // namespace kestrane::api
