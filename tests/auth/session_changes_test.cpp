// Session changes without a server: stored expiry, the generation, sign-out,
// poisoned locks and credential-store failures.
#include <gtest/gtest.h>

#include <stdexcept>

#include "auth/session_changes.hpp"
#include "auth/session_refresh.hpp"
#include "auth_fixture.hpp"

namespace kestrane::auth {
namespace {

constexpr std::uint64_t kNow = 1'700'000'000;
std::optional<std::uint64_t> fixed_clock() {
  return kNow;
}
std::optional<std::uint64_t> broken_clock() {
  return std::nullopt;
}

const std::string kFirstSessionToken = "first-session-token-000001";
const std::string kOther = "second-session-token-00002";

template <class T>
void poison(Guarded<T>& guarded) {
  try {
    guarded.with([](T&) { throw std::runtime_error("failed while holding"); });
  } catch (const std::runtime_error&) {
  }
}
void poison(PoisonableLock& lock) {
  try {
    lock.with([] { throw std::runtime_error("failed while holding"); });
  } catch (const std::runtime_error&) {
  }
}

TEST(StoreLoginSession, ExpiryFromExpiresIn) {
  const std::vector<std::pair<std::optional<std::uint64_t>, std::uint64_t>> cases = {
      {std::nullopt, 1'209'600}, {30, 1'209'600},        {59, 1'209'600}, {60, 60},
      {7'776'000, 7'776'000},    {7'776'001, 1'209'600}, {3600, 3600},
  };
  for (const auto& [expires_in, lifetime] : cases) {
    testing::AuthCommands app;
    ASSERT_TRUE(
        store_login_session(app.auth, &app.store, "  " + kFirstSessionToken + "\n", expires_in, fixed_clock)
            .ok());
    const auto stored = app.stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->token, kFirstSessionToken);
    EXPECT_EQ(stored->expires_at_unix_seconds, kNow + lifetime) << expires_in.value_or(0);
    EXPECT_EQ(app.generation(), 1u);
  }
}

TEST(StoreLoginSession, RefusedTokensKeepThePreviousSession) {
  testing::AuthCommands app;
  ASSERT_TRUE(store_login_session(app.auth, &app.store, kFirstSessionToken, 3600, fixed_clock).ok());
  for (const std::string& bad : {std::string(""), std::string("   "), std::string(23, 't'),
                                 std::string(12, 't') + " " + std::string(12, 't'), std::string(8193, 't')}) {
    auto r = store_login_session(app.auth, &app.store, bad, 3600, fixed_clock);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "服务器返回了无效会话");
  }
  EXPECT_EQ(app.stored_token(), kFirstSessionToken);
  EXPECT_EQ(app.generation(), 1u);
  EXPECT_EQ(store_login_session(app.auth, &app.store, std::string(24, 't'), 3600, fixed_clock).ok(), true);
  EXPECT_EQ(app.generation(), 2u);
}

TEST(StoreLoginSession, FailuresLeaveCacheAndGeneration) {
  testing::AuthCommands app;
  ASSERT_TRUE(store_login_session(app.auth, &app.store, kFirstSessionToken, 3600, fixed_clock).ok());
  EXPECT_EQ(store_login_session(app.auth, &app.store, kOther, 3600, broken_clock).error(), "系统时间不可用");
  app.store.fail_save = "locked";
  EXPECT_EQ(store_login_session(app.auth, &app.store, kOther, 3600, fixed_clock).error(),
            "无法安全保存登录会话: locked");
  EXPECT_EQ(store_login_session(app.auth, nullptr, kOther, 3600, fixed_clock)
                .error()
                .rfind("keychain unavailable: ", 0),
            0u);
  EXPECT_EQ(app.generation(), 1u);
  auto snapshot = api::read_session_token(app.auth, &app.store);
  ASSERT_TRUE(snapshot.ok());
  EXPECT_EQ(snapshot->token, kFirstSessionToken);
}

TEST(ReplaceSession, OnlyWhileTheGenerationHolds) {
  testing::AuthCommands app;
  ASSERT_TRUE(store_login_session(app.auth, &app.store, kFirstSessionToken, 3600, fixed_clock).ok());
  const auto read = app.generation();
  ASSERT_TRUE(sign_out(app.auth, &app.store).ok());
  ASSERT_TRUE(store_login_session(app.auth, &app.store, kOther, 3600, fixed_clock).ok());
  auto stale =
      replace_session_if_current(app.auth, &app.store, read, "refreshed-token-0000000001", 7200, fixed_clock);
  ASSERT_TRUE(stale.ok());
  EXPECT_FALSE(*stale);
  EXPECT_EQ(app.stored_token(), kOther);
  EXPECT_EQ(app.generation(), 3u);

  auto current =
      replace_session_if_current(app.auth, &app.store, 3, "refreshed-token-0000000001", 7200, fixed_clock);
  ASSERT_TRUE(current.ok());
  EXPECT_TRUE(*current);
  EXPECT_EQ(app.stored()->expires_at_unix_seconds, kNow + 7200);
  EXPECT_EQ(app.generation(), 4u);
  EXPECT_EQ(replace_session_if_current(app.auth, &app.store, 4, "short", 7200, fixed_clock).error(),
            "服务器返回了无效会话");
  EXPECT_EQ(app.generation(), 4u);
}

TEST(SignOut, ThroughTheCommand) {
  testing::AuthCommands app;
  EXPECT_TRUE(app.ok("sign_out").is_null());
  EXPECT_EQ(app.generation(), 1u);
  EXPECT_TRUE(app.ok("sign_out").is_null());
  EXPECT_EQ(app.generation(), 2u);

  app.put_session(kFirstSessionToken, kNow * 2);
  app.auth.pending_binding.with([](auto& b) { b = api::PendingAccountBinding{"a@b.cn", 2, kNow}; });
  app.auth.pending_qr_login.with([](auto& q) {
    q = api::PendingQrLogin{std::string(24, 'i'), std::string(32, 's')};
  });
  app.auth.sign_in_busy = true;
  EXPECT_TRUE(app.ok("has_saved_session").get<bool>());
  EXPECT_TRUE(app.ok("sign_out").is_null());
  EXPECT_FALSE(app.store.peek());
  EXPECT_FALSE(app.ok("has_saved_session").get<bool>());
  EXPECT_EQ(app.generation(), 3u);
  EXPECT_FALSE(*app.auth.pending_binding.with([](auto& b) { return b.has_value(); }));
  EXPECT_TRUE(*app.auth.pending_qr_login.with([](auto& q) { return q.has_value(); }));
  EXPECT_TRUE(app.auth.sign_in_busy.load());
}

TEST(SignOut, FailuresAndPoisonedLocks) {
  {
    testing::AuthCommands app;
    app.put_session(kFirstSessionToken, std::nullopt);
    app.auth.pending_binding.with([](auto& b) { b = api::PendingAccountBinding{"a@b.cn", 0, kNow}; });
    app.store.fail_remove = "denied";
    EXPECT_EQ(app.error("sign_out"), "could not remove the saved session: denied");
    EXPECT_FALSE(*app.auth.pending_binding.with([](auto& b) { return b.has_value(); }));
    EXPECT_EQ(app.generation(), 0u);
  }
  {
    testing::AuthCommands app;
    poison(app.auth.pending_binding);
    app.put_session(kFirstSessionToken, std::nullopt);
    EXPECT_EQ(app.error("sign_out"), "ACCOUNT_BIND_STATE_UNAVAILABLE");
    EXPECT_TRUE(app.store.peek());
  }
  {
    testing::AuthCommands app;
    poison(app.auth.session_cache);
    EXPECT_EQ(app.error("sign_out"), "登录会话状态不可用");
    EXPECT_EQ(store_login_session(app.auth, &app.store, kFirstSessionToken, 60, fixed_clock).error(),
              "登录会话状态不可用");
    // The credential store already holds the new session; the generation stays.
    EXPECT_EQ(app.stored_token(), kFirstSessionToken);
    EXPECT_EQ(app.generation(), 0u);
  }
  {
    testing::AuthCommands app;
    poison(app.auth.store_lock);
    EXPECT_EQ(app.error("sign_out"), "登录会话状态不可用");
    EXPECT_EQ(store_login_session(app.auth, &app.store, kFirstSessionToken, 60, fixed_clock).error(),
              "登录会话状态不可用");
    EXPECT_EQ(
        replace_session_if_current(app.auth, &app.store, 0, kFirstSessionToken, 60, fixed_clock).error(),
        "登录会话状态不可用");
    EXPECT_FALSE(app.store.peek());
  }
}

// The decisions ensure_session takes before any request: a server address
// that answers nothing shows that no request was needed.
TEST(EnsureSession, DecisionsWithoutARequest) {
  const auto nothing_answers = ApiSettings::of("https://127.0.0.1:9");
  struct Case {
    std::optional<std::uint64_t> expiry;
    bool present;
    json expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt,
       false,
       {{"expiresAtUnixSeconds", nullptr},
        {"refreshDeferred", false},
        {"refreshed", false},
        {"signedIn", false}}},
      {kNow,
       true,
       {{"expiresAtUnixSeconds", nullptr},
        {"refreshDeferred", false},
        {"refreshed", false},
        {"signedIn", false}}},
      {kNow - 1,
       true,
       {{"expiresAtUnixSeconds", nullptr},
        {"refreshDeferred", false},
        {"refreshed", false},
        {"signedIn", false}}},
      {kNow + 86'401,
       true,
       {{"expiresAtUnixSeconds", kNow + 86'401},
        {"refreshDeferred", false},
        {"refreshed", false},
        {"signedIn", true}}},
      // Due, but the server cannot be reached: deferred, nothing removed.
      {kNow + 86'400,
       true,
       {{"expiresAtUnixSeconds", kNow + 86'400},
        {"refreshDeferred", true},
        {"refreshed", false},
        {"signedIn", true}}},
      {std::nullopt,
       true,
       {{"expiresAtUnixSeconds", nullptr},
        {"refreshDeferred", true},
        {"refreshed", false},
        {"signedIn", true}}},
  };
  for (const auto& c : cases) {
    testing::AuthCommands app;
    app.auth.server = nothing_answers;
    if (c.present) app.put_session(kFirstSessionToken, c.expiry);
    auto r =
        kestrane::testing::run_to_end(ensure_session(app.auth, &app.services, std::nullopt, fixed_clock));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(to_answer(*r).dump(), c.expected.dump()) << c.expiry.value_or(0);
    EXPECT_EQ(app.store.peek().has_value(), c.present && (!c.expiry || *c.expiry > kNow));
    EXPECT_FALSE(app.auth.refresh_busy.load());
  }
  testing::AuthCommands app;
  app.auth.server = nothing_answers;
  app.put_session(kFirstSessionToken, kNow + 10);
  EXPECT_EQ(kestrane::testing::run_to_end(ensure_session(app.auth, &app.services, std::nullopt, broken_clock))
                .error(),
            "系统时间不可用");
  app.auth.refresh_busy = true;
  EXPECT_FALSE(
      (*kestrane::testing::run_to_end(ensure_session(app.auth, &app.services, std::nullopt, fixed_clock)))
          .refresh_deferred);
  EXPECT_TRUE(app.auth.refresh_busy.load());
}

TEST(SignInWithApple, AlwaysAnErrorAndTheFlagIsLeftAlone) {
  testing::AuthCommands app;
  EXPECT_EQ(app.error("sign_in_with_apple"), "Apple 登录计划作为次入口，当前构建尚未启用");
  EXPECT_FALSE(app.auth.sign_in_busy.load());
  app.auth.sign_in_busy = true;
  EXPECT_EQ(app.error("sign_in_with_apple"), "登录正在进行，请完成当前 Apple 登录窗口");
  EXPECT_TRUE(app.auth.sign_in_busy.load());
}

}  // namespace
}  // namespace kestrane::auth
