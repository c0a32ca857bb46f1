// The stored session in the Secret Service (GNOME Keyring, KWallet...), in
// the default collection under service = the application identifier and
// account = "access-token". Calls are asynchronous on a private main context
// with a timeout, so a keyring that never answers cannot hang a command.
#include <libsecret/secret.h>

#include <chrono>
#include <string>

#include "core/identity.hpp"
#include "core/text.hpp"
#include "platform/gtk/handles.hpp"
#include "platform/gtk/services.hpp"

namespace kestrane::platform::gtk {
namespace {

constexpr const char* kAccount = "access-token";
constexpr const char* kLabel = "Kestrane sign-in (credential layer v1)";
constexpr guint kTimeoutMs = 10000;

const SecretSchema* session_schema() {
  static const SecretSchema schema = {"org.bellwarth.native.app.pirl.Session",
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {
                                          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

std::string service_name() {
  return std::string(identity::identifier);
}

struct GMainContextUnref {
  void operator()(GMainContext* c) const {
    if (c) g_main_context_unref(c);
  }
};

// Runs one asynchronous call to its end on a context of its own. `start`
// receives the cancellable, the callback and its data; the result object is
// handed to `finish`.
template <class Start, class Finish>
auto run_with_timeout(Start start, Finish finish, bool& timed_out) {
  std::unique_ptr<GMainContext, GMainContextUnref> context(g_main_context_new());
  g_main_context_push_thread_default(context.get());
  GObjectPtr<GCancellable> cancellable(g_cancellable_new());

  struct Pending {
    GAsyncResult* result = nullptr;
  } pending;
  auto on_done = +[](GObject*, GAsyncResult* result, gpointer data) {
    static_cast<Pending*>(data)->result = G_ASYNC_RESULT(g_object_ref(result));
  };

  struct Timer {
    GCancellable* cancellable;
    bool* fired;
  } timer{cancellable.get(), &timed_out};
  GSource* timeout = g_timeout_source_new(kTimeoutMs);
  g_source_set_callback(
      timeout,
      +[](gpointer data) -> gboolean {
        auto* t = static_cast<Timer*>(data);
        *t->fired = true;
        g_cancellable_cancel(t->cancellable);
        return G_SOURCE_REMOVE;
      },
      &timer, nullptr);
  g_source_attach(timeout, context.get());

  start(cancellable.get(), on_done, &pending);
  while (!pending.result) g_main_context_iteration(context.get(), TRUE);

  g_source_destroy(timeout);
  g_source_unref(timeout);
  auto answer = finish(pending.result);
  g_object_unref(pending.result);
  g_main_context_pop_thread_default(context.get());
  return answer;
}

std::string reason_of(GError* error, bool timed_out) {
  if (timed_out) return "Couldn't access platform secure storage: the keyring did not answer in time";
  const std::string message = error && error->message ? error->message : "unknown error";
  if (error && (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR)) {
    return "Couldn't access platform secure storage: " + message;
  }
  return "Platform secure storage failure: " + message;
}

}  // namespace

Result<std::optional<std::string>> GtkSecretStore::load() {
  const std::string service = service_name();
  bool timed_out = false;
  GError* error = nullptr;
  SecretValue* value = run_with_timeout(
      [&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
        secret_password_lookup(session_schema(), c, cb, data, "service", service.c_str(), "account", kAccount,
                               nullptr);
      },
      [&](GAsyncResult* result) { return secret_password_lookup_binary_finish(result, &error); }, timed_out);
  GErrorPtr owned(error);
  if (error || timed_out) {
    if (value) secret_value_unref(value);
    return err(reason_of(error, timed_out));
  }
  if (!value) return std::optional<std::string>{};
  gsize length = 0;
  const gchar* data = secret_value_get(value, &length);
  std::string secret(data ? data : "", data ? length : 0);
  secret_value_unref(value);
  if (!is_valid_utf8(secret)) return err("Data is not UTF-8 encoded");
  return std::optional<std::string>(std::move(secret));
}

Result<Unit> GtkSecretStore::save(const std::string& secret) {
  const std::string service = service_name();
  bool timed_out = false;
  GError* error = nullptr;
  gboolean stored = run_with_timeout(
      [&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
        secret_password_store(session_schema(), SECRET_COLLECTION_DEFAULT, kLabel, secret.c_str(), c, cb,
                              data, "service", service.c_str(), "account", kAccount, nullptr);
      },
      [&](GAsyncResult* result) { return secret_password_store_finish(result, &error); }, timed_out);
  GErrorPtr owned(error);
  if (!stored || error || timed_out) return err(reason_of(error, timed_out));
  return Unit{};
}

Result<Unit> GtkSecretStore::remove() {
  const std::string service = service_name();
  bool timed_out = false;
  GError* error = nullptr;
  run_with_timeout(
      [&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
        secret_password_clear(session_schema(), c, cb, data, "service", service.c_str(), "account", kAccount,
                              nullptr);
      },
      [&](GAsyncResult* result) { return secret_password_clear_finish(result, &error); }, timed_out);
  GErrorPtr owned(error);
  // Nothing to remove is not a failure.
  if (error || timed_out) return err(reason_of(error, timed_out));
  return Unit{};
}

}  // namespace kestrane::platform::gtk
