#include "platform/gtk/gtk_app.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "core/identity.hpp"
#include "platform/gtk/command_message.hpp"
#include "platform/gtk/handles.hpp"
#include "platform/gtk/injected_scripts.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/pending_reply.hpp"
#include "platform/gtk/services.hpp"
#include "platform/gtk/window_requests.hpp"

namespace kestrane::platform::gtk {
namespace {

constexpr const char* kChannel = "kestrane";
constexpr const char* kOpenerChannel = "kestraneOpener";
constexpr const char* kWindowChannel = "kestraneWindow";
// The start-up benchmark's channel: registered only when the probe runs.
constexpr const char* kProbeChannel = "kestraneProbe";

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Start-up benchmark hook, in test and benchmark builds only: with
// KESTRANE_STARTUP_PROBE set, the first answered command prints its monotonic
// time, and the page's words on the probe channel (which only exists in such a
// run) print theirs: "painted" once the first screen is on show, "interactive"
// once the front end has drawn it and answers input, which also ends the
// program. A page without the first screen only says "interactive", which then
// stands for both. So bench/ can time process start to the front end's first
// answer, its first meaningful paint and its first interactive frame.
bool startup_probe_enabled() {
#if KESTRANE_TEST_HOOKS || KESTRANE_BENCH_PROBE
  static const bool enabled = g_getenv("KESTRANE_STARTUP_PROBE") != nullptr;
  return enabled;
#else
  return false;
#endif
}

void startup_probe() {
#if KESTRANE_TEST_HOOKS || KESTRANE_BENCH_PROBE
  static std::atomic<bool> fired{false};
  if (!startup_probe_enabled() || fired.exchange(true)) return;
  g_printerr("kestrane-probe first-command %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
#endif
}

void on_startup_painted(WebKitUserContentManager*, [[maybe_unused]] WebKitJavascriptResult* result,
                        gpointer) {
#if KESTRANE_TEST_HOOKS || KESTRANE_BENCH_PROBE
  const gint64 now = g_get_monotonic_time();
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  const bool interactive = text != nullptr && std::string_view(text) == "interactive";
  g_free(text);
  static std::atomic<bool> painted{false};
  static std::atomic<bool> done{false};
  if (!painted.exchange(true)) g_printerr("kestrane-probe first-paint %" G_GINT64_FORMAT "\n", now);
  if (!interactive || done.exchange(true)) return;
  g_printerr("kestrane-probe first-interactive %" G_GINT64_FORMAT "\n", now);
  g_idle_add(
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
#endif
}

// Tells the web view to accept the named certificate for its host once the
// named CA is found to have signed it for that host: the web view can be given
// no extra authority, only a certificate for a host. Anything that does not
// hold is said on the console and leaves the web view with the system store
// alone.
void accept_host_certificate(WebKitWebContext* context, const HostCertificate& trust) {
  if (const std::string problem = host_certificate_problem(trust); !problem.empty()) {
    g_printerr("kestrane: the web view trusts the system store alone: %s\n", problem.c_str());
    return;
  }
  GObjectPtr<GTlsCertificate> certificate(
      g_tls_certificate_new_from_file(trust.certificate_file.c_str(), nullptr));
  if (certificate)
    webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), trust.host.c_str());
}

class GtkFramework final : public DesktopFramework {
 public:
  explicit GtkFramework(Options options) : options_(std::move(options)) {
    services_.secrets = &secrets_;
    services_.app_data = &app_data_;
    services_.dialogs = &dialogs_;
    services_.urls = &urls_;
    services_.main_window = &window_;
  }

  // The media scheme is named at start-up; serving course video is not built,
  // so nothing is registered for it yet.
  void add_url_opener(bool link_click_handling) override { link_clicks_ = link_click_handling; }
  void set_command_handler(CommandHandler& handler) override { handler_ = &handler; }
  platform::Services* services() override { return &services_; }
  Dispatcher& dispatcher() override { return dispatcher_; }

  Result<Unit> run(platform::WindowLaunch launch) override {
    launch_ = std::move(launch);
    g_set_prgname("kestrane");
    if (!gtk_init_check(nullptr, nullptr)) return err("cannot open a display");
    set_main_thread();

    WebKitWebContext* web_context = webkit_web_context_get_default();
    const std::string scheme(kAppScheme);
    webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), &GtkFramework::on_app_scheme, this,
                                           nullptr);
    if (options_.host_certificate) accept_host_certificate(web_context, *options_.host_certificate);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
#if KESTRANE_TEST_HOOKS
    if (options_.automation) {
      webkit_web_context_set_automation_allowed(web_context, TRUE);
      g_signal_connect(web_context, "automation-started", G_CALLBACK(&GtkFramework::on_automation_started),
                       this);
    }
#endif

    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kChannel, nullptr);
    g_signal_connect(ucm, (std::string("script-message-with-reply-received::") + kChannel).c_str(),
                     G_CALLBACK(&GtkFramework::on_command), this);
    if (link_clicks_) {
      webkit_user_content_manager_register_script_message_handler(ucm, kOpenerChannel);
      g_signal_connect(ucm, (std::string("script-message-received::") + kOpenerChannel).c_str(),
                       G_CALLBACK(&GtkFramework::on_open_link), this);
      WebKitUserScript* script =
          webkit_user_script_new(kestrane_script_link_click, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(ucm, script);
      webkit_user_script_unref(script);
    }

    if (startup_probe_enabled()) {
      webkit_user_content_manager_register_script_message_handler(ucm, kProbeChannel);
      g_signal_connect(ucm, (std::string("script-message-received::") + kProbeChannel).c_str(),
                       G_CALLBACK(on_startup_painted), nullptr);
    }
    webkit_user_content_manager_register_script_message_handler(ucm, kWindowChannel);
    g_signal_connect(ucm, (std::string("script-message-received::") + kWindowChannel).c_str(),
                     G_CALLBACK(&GtkFramework::on_window_request), this);
    {
      WebKitUserScript* script =
          webkit_user_script_new(kestrane_script_drag_region, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(ucm, script);
      webkit_user_script_unref(script);
    }

#if KESTRANE_TEST_HOOKS
    const gboolean automated = options_.automation ? TRUE : FALSE;
#else
    const gboolean automated = FALSE;
#endif
    view_ =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                     ucm, "is-controlled-by-automation", automated, nullptr));
    g_object_unref(ucm);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_javascript(settings, TRUE);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkFramework::on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(&GtkFramework::on_create), this);
    g_signal_connect(view_, "close", G_CALLBACK(&GtkFramework::on_view_close), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&GtkFramework::on_web_process_terminated),
                     this);

    window_widget_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* win = GTK_WINDOW(window_widget_);
    const auto& wc = launch_.window;
    gtk_window_set_title(win, wc.title.c_str());
    gtk_window_set_default_size(win, wc.width, wc.height);
    GdkGeometry hints{};
    hints.min_width = wc.min_width;
    hints.min_height = wc.min_height;
    gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(win, GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(win, wc.resizable);
    set_icon(win);
    gtk_container_add(GTK_CONTAINER(window_widget_), GTK_WIDGET(view_));
    g_signal_connect(window_widget_, "destroy", G_CALLBACK(&GtkFramework::on_destroy), this);
    window_.attach(view_);

    webkit_web_view_load_uri(view_, launch_.start_url.c_str());
    gtk_widget_show_all(window_widget_);
    gtk_main();
    window_.attach(nullptr);
    return Unit{};
  }

 private:
  void set_icon(GtkWindow* win) {
    const auto& png = launch_.icon_png;
    if (png.empty()) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, 32, 32, GDK_INTERP_BILINEAR);
        gtk_window_set_icon(win, scaled);
        g_object_unref(scaled);
      }
    } else {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
  }

  static void on_app_scheme(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkFramework*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    auto answer = self->launch_.app_scheme(uri ? uri : "");
    const gsize size = answer.body.size();
    GBytes* bytes = g_bytes_new(answer.body.data(), size);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
      if (name == "Content-Type") webkit_uri_scheme_response_set_content_type(response, value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
  }

  bool page_is_app_origin() const {
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    if (!uri) return false;
    std::string_view u(uri);
    if (starts_with(u, std::string(kAppOrigin) + "/")) return true;
    return launch_.development && starts_with(u, kDevServerUrl);
  }

  static gboolean on_command(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data) {
    auto* self = static_cast<GtkFramework*>(data);
    if (!self->page_is_app_origin()) {
      webkit_script_message_reply_return_error_message(reply, "COMMAND_ORIGIN_REFUSED");
      return TRUE;
    }
    auto read = read_command_message(value);
    if (!read) {
      webkit_script_message_reply_return_error_message(reply, read.error().c_str());
      return TRUE;
    }
    CommandMessage message = std::move(*read);
    // Local commands answer before dispatch returns, while WebKit is still
    // handing over this message: its value's context is then the one WebKit
    // reads answers in. Anything answered later finds that context through
    // PendingReply::send_late.
    auto pending = std::make_shared<PendingReply>(reply, self->view_, self->alive_ptr_);
    pending->context_now = jsc_value_get_context(value);
    message.window = &self->window_;
    message.reply = [pending](const CommandAnswer& answer) {
      startup_probe();
      if (!pending->alive->load()) return;
      if (!answer.ok()) {
        pending->send_error(answer.error());
        return;
      }
      const std::string text = dump_json(*answer);
      if (pending->context_now) {
        pending->send_json(pending->context_now, text);
      } else {
        pending->send_late(text);
      }
    };
    self->handler_->dispatch(std::move(message));
    pending->context_now = nullptr;
    return TRUE;
  }

  // In the 4.1 API this signal carries a WebKitJavascriptResult (the reply
  // variant above carries the JSCValue itself).
  static void on_open_link(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* self = static_cast<GtkFramework*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!self->page_is_app_origin() || !jsc_value_is_string(value)) return;
    GCharPtr s(jsc_value_to_string(value));
    const std::string url = s.get();
    GCharPtr scheme(g_uri_parse_scheme(url.c_str()));
    if (!scheme) return;
    const std::string sc = scheme.get();
    if (sc != "http" && sc != "https" && sc != "mailto" && sc != "tel") return;
    (void)self->urls_.open(url);
  }

  static void on_window_request(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* self = static_cast<GtkFramework*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!self->page_is_app_origin() || !self->window_widget_ || !jsc_value_is_string(value)) return;
    GCharPtr s(jsc_value_to_string(value));
    handle_window_request(self->window_widget_, s.get());
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<GtkFramework*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string_view u = uri ? uri : "";
    const bool allowed = starts_with(u, std::string(kAppOrigin) + "/") || u == kAppOrigin ||
                         (self->launch_.development && starts_with(u, kDevServerUrl));
    if (allowed) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
  }

  static void on_view_close(WebKitWebView*, gpointer data) {
    auto* self = static_cast<GtkFramework*>(data);
    if (self->window_widget_) gtk_widget_destroy(self->window_widget_);
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkFramework*>(data);
    self->alive_ptr_->store(false);
    self->window_widget_ = nullptr;
    gtk_main_quit();
  }

  // The page lives in WebKit's own process; when that process dies the window
  // goes blank with nothing on the console. Saying why leaves a trace for
  // whoever reads the log of a run that went wrong.
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
    const char* why = "was ended by the program";
    if (reason == WEBKIT_WEB_PROCESS_CRASHED) why = "crashed";
    if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) why = "went over its memory limit";
    g_warning("the page's web process %s", why);
  }

#if KESTRANE_TEST_HOOKS
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "kestrane");
    webkit_application_info_set_version(info, 1, 0, 1);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkFramework::on_automation_create_view), data);
  }

  static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<GtkFramework*>(data)->view_;
  }
#endif

  Options options_;
  platform::WindowLaunch launch_;
  bool link_clicks_ = false;
  CommandHandler* handler_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_widget_ = nullptr;
  std::shared_ptr<std::atomic<bool>> alive_ptr_ = std::make_shared<std::atomic<bool>>(true);
  GtkSecretStore secrets_;
  platform::XdgAppDataDir app_data_;
  GtkFileDialogs dialogs_;
  GioUrlOpener urls_;
  GtkWebWindow window_;
  platform::Services services_;
  // Tasks use the services and the window above. Start-up's router.stop()
  // joins the pool after the main loop; declared last, the pool is in any
  // case joined (members go in reverse order) before any of them is destroyed.
  GtkDispatcher dispatcher_;
};

}  // namespace

std::string host_certificate_problem(const HostCertificate& trust) {
  GError* raw = nullptr;
  GObjectPtr<GTlsCertificate> ca(g_tls_certificate_new_from_file(trust.ca_file.c_str(), &raw));
  GErrorPtr ca_error(raw);
  if (!ca) return trust.ca_file + ": " + (ca_error ? ca_error->message : "no certificate");
  raw = nullptr;
  GObjectPtr<GTlsCertificate> certificate(
      g_tls_certificate_new_from_file(trust.certificate_file.c_str(), &raw));
  GErrorPtr certificate_error(raw);
  if (!certificate)
    return trust.certificate_file + ": " +
           (certificate_error ? certificate_error->message : "no certificate");
  GObjectPtr<GSocketConnectable> identity(g_network_address_new(trust.host.c_str(), 443));
  if (g_tls_certificate_verify(certificate.get(), identity.get(), ca.get()) != 0)
    return trust.certificate_file + " is no certificate of " + trust.host + " from " + trust.ca_file;
  return {};
}

std::unique_ptr<DesktopFramework> make_gtk_framework(Options options) {
  return std::make_unique<GtkFramework>(std::move(options));
}

}  // namespace kestrane::platform::gtk
