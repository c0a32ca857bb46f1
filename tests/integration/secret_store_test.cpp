// The libsecret credential store against a real Secret Service: run inside
// its own D-Bus session with an unlocked gnome-keyring
// (scripts/run-keyring-tests).
#include <libsecret/secret.h>

#include <gtest/gtest.h>

#include "api/auth_state.hpp"
#include "api/session.hpp"
#include "platform/gtk/services.hpp"

namespace kestrane::platform::gtk {
namespace {

const std::string kToken = "keyring-token-0123456789abcdef";

// Looks the entry up by its attributes alone, as another client would.
std::optional<std::string> lookup_by_attributes() {
  static const SecretSchema any = {"org.freedesktop.Secret.Generic",
                                   SECRET_SCHEMA_DONT_MATCH_NAME,
                                   {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(
      &any, nullptr, &error, "service", "org.bellwarth.native.app.pirl", "account", "access-token", nullptr);
  if (error) g_error_free(error);
  if (!secret) return std::nullopt;
  std::string out = secret;
  secret_password_free(secret);
  return out;
}

TEST(GtkSecretStore, SavesLoadsAndRemovesTheSessionInTheKeyring) {
  GtkSecretStore store;
  ASSERT_TRUE(store.remove().ok()) << "removing nothing succeeds";
  auto empty = store.load();
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_FALSE(empty->has_value());

  auto saved = api::save_session(&store, kToken, 3600);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(lookup_by_attributes(), api::encode_stored_session(*saved));

  api::AuthState state;
  auto snapshot = api::read_session_token(state, &store);
  ASSERT_TRUE(snapshot.ok()) << snapshot.error();
  EXPECT_EQ(snapshot->token, kToken);
  EXPECT_EQ(snapshot->expires_at_unix_seconds, saved->expires_at_unix_seconds);

  auto expired = api::expire_session_on_unauthorized(state, &store, snapshot->generation);
  ASSERT_TRUE(expired.ok()) << expired.error();
  EXPECT_TRUE(*expired);
  EXPECT_FALSE(lookup_by_attributes().has_value());
  EXPECT_EQ(api::read_session_token(state, &store).error(), "AUTH_REQUIRED");
}

TEST(GtkSecretStore, ASecondSaveReplacesTheFirst) {
  GtkSecretStore store;
  ASSERT_TRUE(store.save("first-secret").ok());
  ASSERT_TRUE(store.save("second-secret").ok());
  EXPECT_EQ(store.load()->value_or(""), "second-secret");
  ASSERT_TRUE(store.remove().ok());
}

}  // namespace
}  // namespace kestrane::platform::gtk
