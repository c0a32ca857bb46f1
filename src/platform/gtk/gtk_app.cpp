#include "platform/gtk/gtk_app.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "platform/gtk/handles.hpp"
#include "platform/gtk/services.hpp"
#include "shell/json_strict.hpp"

namespace kestrane::platform::gtk {
namespace {

constexpr const char* kChannel = "kestrane";
constexpr const char* kOpenerChannel = "kestraneOpener";
constexpr const char* kWindowChannel = "kestraneWindow";

std::thread::id g_main_thread;

gboolean run_function_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}
void delete_function(gpointer data) { delete static_cast<std::function<void()>*>(data); }

void post_to_main(std::function<void()> fn) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &run_function_once, new std::function<void()>(std::move(fn)),
                             &delete_function);
}

class GtkDispatcher final : public Dispatcher {
 public:
  GtkDispatcher() : pool_(std::max(4u, std::thread::hardware_concurrency())) {}
  ~GtkDispatcher() override { pool_.join(); }
  void spawn(std::function<void()> task) override { asio::post(pool_, std::move(task)); }
  void post_main(std::function<void()> fn) override { post_to_main(std::move(fn)); }

 private:
  asio::thread_pool pool_;
};

// Clicks on links that would open a new window (target _blank, or Ctrl/Shift
// held) with a web or mail/phone address go to the system's handler instead.
constexpr const char* kLinkClickScript = R"JS(
(function () {
  if (window.top !== window) return;
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = event.composedPath ? event.composedPath() : [];
    var link = null;
    for (var i = 0; i < path.length; i++) {
      var el = path[i];
      if (el && el.tagName && el.tagName.toLowerCase() === 'a') { link = el; break; }
    }
    if (!link || !link.href) return;
    var newWindow = link.target === '_blank' || event.ctrlKey || event.shiftKey;
    if (!newWindow) return;
    var scheme;
    try { scheme = new URL(link.href).protocol; } catch (e) { return; }
    if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(scheme) < 0) return;
    event.preventDefault();
    window.webkit.messageHandlers.kestraneOpener.postMessage(link.href);
  });
})();
)JS";

// The title bar is a window drag region: pressing the primary button on it
// (not on a control inside it) moves the window, a double click toggles
// maximisation. WebKitGTK has no app-region support, so the page asks.
constexpr const char* kDragRegionScript = R"JS(
(function () {
  if (window.top !== window) return;
  var interactive = 'a,button,input,select,textarea,label,[role="button"],[contenteditable="true"]';
  function region(event) {
    var t = event.target;
    if (!t || !t.closest || t.closest(interactive)) return null;
    return t.closest('[data-drag-region]');
  }
  window.addEventListener('mousedown', function (event) {
    if (event.button !== 0 || event.detail > 1 || !region(event)) return;
    event.preventDefault();
    window.webkit.messageHandlers.kestraneWindow.postMessage('drag');
  });
  window.addEventListener('dblclick', function (event) {
    if (event.button !== 0 || !region(event)) return;
    window.webkit.messageHandlers.kestraneWindow.postMessage('toggle-maximize');
  });
})();
)JS";

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Start-up benchmark hook: with KESTRANE_STARTUP_PROBE set, the first answered
// command prints its monotonic time and ends the program, so bench/ can time
// process start to the front end's first answer.
void startup_probe() {
  static std::atomic<bool> fired{false};
  static const bool enabled = g_getenv("KESTRANE_STARTUP_PROBE") != nullptr;
  if (!enabled || fired.exchange(true)) return;
  g_printerr("kestrane-probe first-command %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
  g_idle_add([](gpointer) -> gboolean {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }, nullptr);
}

class GtkFramework final : public DesktopFramework {
 public:
  explicit GtkFramework(Options options) : options_(options) {
    services_.secrets = &secrets_;
    services_.app_data = &app_data_;
    services_.dialogs = &dialogs_;
    services_.urls = &urls_;
    services_.main_window = &window_;
  }

  // The media scheme is named at start-up; serving course video is not built,
  // so nothing is registered for it yet.
  void register_uri_scheme(std::string_view) override {}
  void manage_state(std::string_view) override {}
  void add_dialogs() override {}
  void add_url_opener(bool link_click_handling) override { link_clicks_ = link_click_handling; }
  void set_command_handler(CommandRouter& router) override { router_ = &router; }
  platform::Services* services() override { return &services_; }
  Dispatcher& dispatcher() override { return dispatcher_; }

  Result<Unit> run(AppContext context) override {
    context_ = std::move(context);
    g_set_prgname("kestrane");
    if (!gtk_init_check(nullptr, nullptr)) return err("cannot open a display");
    g_main_thread = std::this_thread::get_id();

    WebKitWebContext* web_context = webkit_web_context_get_default();
    const std::string scheme(kAppScheme);
    webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), &GtkFramework::on_app_scheme, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    if (options_.automation) {
      webkit_web_context_set_automation_allowed(web_context, TRUE);
      g_signal_connect(web_context, "automation-started", G_CALLBACK(&GtkFramework::on_automation_started), this);
    }

    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kChannel, nullptr);
    g_signal_connect(ucm, (std::string("script-message-with-reply-received::") + kChannel).c_str(),
                     G_CALLBACK(&GtkFramework::on_command), this);
    if (link_clicks_) {
      webkit_user_content_manager_register_script_message_handler(ucm, kOpenerChannel);
      g_signal_connect(ucm, (std::string("script-message-received::") + kOpenerChannel).c_str(),
                       G_CALLBACK(&GtkFramework::on_open_link), this);
      WebKitUserScript* script =
          webkit_user_script_new(kLinkClickScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(ucm, script);
      webkit_user_script_unref(script);
    }

    webkit_user_content_manager_register_script_message_handler(ucm, kWindowChannel);
    g_signal_connect(ucm, (std::string("script-message-received::") + kWindowChannel).c_str(),
                     G_CALLBACK(&GtkFramework::on_window_request), this);
    {
      WebKitUserScript* script =
          webkit_user_script_new(kDragRegionScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(ucm, script);
      webkit_user_script_unref(script);
    }

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", ucm,
                                         "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
    g_object_unref(ucm);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_javascript(settings, TRUE);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkFramework::on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(&GtkFramework::on_create), this);
    g_signal_connect(view_, "close", G_CALLBACK(&GtkFramework::on_view_close), this);

    window_widget_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* win = GTK_WINDOW(window_widget_);
    const auto& wc = context_.window;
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

    webkit_web_view_load_uri(view_, context_.start_url().c_str());
    gtk_widget_show_all(window_widget_);
    gtk_main();
    window_.attach(nullptr);
    return Unit{};
  }

 private:
  void set_icon(GtkWindow* win) {
    auto png = assets::lookup(context_.assets, "/pirl-mark.png");
    if (!png) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, png->data(), png->size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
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
    const auto& ctx = self->context_;
    auto answer = assets::serve(ctx.assets, uri ? uri : "", kAppOrigin,
                                [&](std::string_view page) { return ctx.policy_for_page(page); });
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
    return context_.development && starts_with(u, kDevServerUrl);
  }

  static gboolean on_command(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data) {
    auto* self = static_cast<GtkFramework*>(data);
    if (!self->page_is_app_origin()) {
      webkit_script_message_reply_return_error_message(reply, "COMMAND_ORIGIN_REFUSED");
      return TRUE;
    }
    CommandMessage message;
    if (jsc_value_is_object(value)) {
      JSCValue* cmd = jsc_value_object_get_property(value, "cmd");
      if (jsc_value_is_string(cmd)) {
        GCharPtr s(jsc_value_to_string(cmd));
        message.name = s.get();
      }
      g_object_unref(cmd);
      JSCValue* payload = jsc_value_object_get_property(value, "payload");
      if (jsc_value_is_typed_array(payload) || jsc_value_is_array_buffer(payload)) {
        message.payload.bytes = true;
      } else if (jsc_value_is_undefined(payload) || jsc_value_is_null(payload)) {
        message.payload.value = json::object();
      } else {
        GCharPtr text(jsc_value_to_json(payload, 0));
        auto parsed = text ? parse_strict(text.get()) : Result<nlohmann::json>(err("not JSON"));
        if (!parsed) {
          g_object_unref(payload);
          const std::string why = "invalid args for command `" + message.name + "`: " + parsed.error();
          webkit_script_message_reply_return_error_message(reply, why.c_str());
          return TRUE;
        }
        message.payload.value = std::move(*parsed);
      }
      g_object_unref(payload);
    }
    if (message.name.empty()) {
      webkit_script_message_reply_return_error_message(reply, "Command  not found");
      return TRUE;
    }
    webkit_script_message_reply_ref(reply);
    JSCContext* js = jsc_value_get_context(value);
    g_object_ref(js);
    auto alive = self->alive_ptr_;
    message.window = &self->window_;
    message.reply = [reply, js, alive](const CommandAnswer& answer) {
      startup_probe();
      if (alive->load()) {
        if (answer.ok()) {
          const std::string text = dump_json(*answer);
          JSCValue* v = jsc_value_new_from_json(js, text.c_str());
          webkit_script_message_reply_return_value(reply, v);
          g_object_unref(v);
        } else {
          webkit_script_message_reply_return_error_message(reply, answer.error().c_str());
        }
      }
      webkit_script_message_reply_unref(reply);
      g_object_unref(js);
    };
    self->router_->dispatch(std::move(message));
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
    const std::string request = s.get();
    GtkWindow* win = GTK_WINDOW(self->window_widget_);
    if (request == "toggle-maximize") {
      if (gtk_window_is_maximized(win)) gtk_window_unmaximize(win);
      else gtk_window_maximize(win);
      return;
    }
    if (request != "drag") return;
    GdkWindow* gdk_window = gtk_widget_get_window(self->window_widget_);
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return;
    GdkModifierType mask{};
    gdk_window_get_device_position(gdk_window, pointer, nullptr, nullptr, &mask);
    // The press may already be over by the time the page's message arrives.
    if (!(mask & GDK_BUTTON1_MASK)) return;
    gint x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(win, 1, x, y, gtk_get_current_event_time());
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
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
                         (self->context_.development && starts_with(u, kDevServerUrl));
    if (allowed) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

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

  Options options_;
  AppContext context_;
  bool link_clicks_ = false;
  CommandRouter* router_ = nullptr;
  GtkDispatcher dispatcher_;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_widget_ = nullptr;
  std::shared_ptr<std::atomic<bool>> alive_ptr_ = std::make_shared<std::atomic<bool>>(true);
  GtkSecretStore secrets_;
  platform::XdgAppDataDir app_data_;
  GtkFileDialogs dialogs_;
  GioUrlOpener urls_;
  GtkWebWindow window_;
  platform::Services services_;
};

}  // namespace

void run_on_main_and_wait(const std::function<void()>& fn) {
  if (std::this_thread::get_id() == g_main_thread) {
    fn();
    return;
  }
  std::promise<void> done;
  post_to_main([&] {
    fn();
    done.set_value();
  });
  done.get_future().wait();
}

std::unique_ptr<DesktopFramework> make_gtk_framework(Options options) {
  return std::make_unique<GtkFramework>(options);
}

}  // namespace kestrane::platform::gtk
