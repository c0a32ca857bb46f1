// The baseline for the start-up and memory benchmarks: a bare GTK window with a
// WebKitGTK view loading one static page from a custom scheme. The page's
// script posts a message once it runs and another once its first frame has
// been drawn; the program prints the monotonic time of each and exits after
// the second, or with --stay (the memory benchmark) stays open until ended.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace {
bool stay = false;

const char* kPage =
    "<!doctype html><html><head><meta charset=utf-8><title>bare</title></head>"
    "<body><div id=root>bare</div>"
    "<script>window.webkit.messageHandlers.probe.postMessage('up');"
    "requestAnimationFrame(() => setTimeout(() => "
    "window.webkit.messageHandlers.probe.postMessage('painted'), 0));"
    "</script></body></html>";

void on_scheme(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream =
      g_memory_input_stream_new_from_data(kPage, static_cast<gssize>(std::strlen(kPage)), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(std::strlen(kPage)), "text/html");
  g_object_unref(stream);
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  const bool painted = text != nullptr && std::strcmp(text, "painted") == 0;
  g_free(text);
  if (!painted) {
    g_printerr("bare-probe first-message %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
    return;
  }
  g_printerr("bare-probe first-paint %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
  if (!stay) gtk_main_quit();
}
}  // namespace

int main(int argc, char** argv) {
  stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
  gtk_init(nullptr, nullptr);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bare", on_scheme, nullptr, nullptr);
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(ucm, "probe");
  g_signal_connect(ucm, "script-message-received::probe", G_CALLBACK(on_message), nullptr);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", ucm, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
