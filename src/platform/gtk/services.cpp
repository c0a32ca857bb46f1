#include "platform/gtk/services.hpp"

#include <gtk/gtk.h>

#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/handles.hpp"

namespace kestrane::platform::gtk {

namespace {
std::optional<std::filesystem::path> run_chooser(GtkFileChooserAction action, const std::string& title,
                                                 const std::string* suggested_name,
                                                 const std::vector<FileFilter>& filters) {
  std::optional<std::filesystem::path> chosen;
  run_on_main_and_wait([&] {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        title.c_str(), nullptr, action, action == GTK_FILE_CHOOSER_ACTION_SAVE ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
    if (suggested_name) gtk_file_chooser_set_current_name(fc, suggested_name->c_str());
    for (const auto& f : filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      for (const auto& p : f.patterns) gtk_file_filter_add_pattern(filter, p.c_str());
      gtk_file_chooser_add_filter(fc, filter);
    }
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
      GCharPtr name(gtk_file_chooser_get_filename(fc));
      if (name) chosen = std::filesystem::path(name.get());
    }
    g_object_unref(chooser);
  });
  return chosen;
}
}  // namespace

// The keyring-backed store lands with server access; until then the program
// behaves as if no session were stored and refuses to store one.
Result<std::optional<std::string>> GtkSecretStore::load() { return std::optional<std::string>{}; }
Result<Unit> GtkSecretStore::save(const std::string&) { return err("SECRET_STORE_UNAVAILABLE"); }
Result<Unit> GtkSecretStore::remove() { return Unit{}; }

std::optional<std::filesystem::path> GtkFileDialogs::save_file(const std::string& title,
                                                               const std::string& suggested_name,
                                                               const std::vector<FileFilter>& filters) {
  return run_chooser(GTK_FILE_CHOOSER_ACTION_SAVE, title, &suggested_name, filters);
}

std::optional<std::filesystem::path> GtkFileDialogs::open_file(const std::string& title,
                                                               const std::vector<FileFilter>& filters) {
  return run_chooser(GTK_FILE_CHOOSER_ACTION_OPEN, title, nullptr, filters);
}

Result<Unit> GioUrlOpener::open(const std::string& url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    GErrorPtr owned(error);
    return err("URL_OPEN_FAILED");
  }
  return Unit{};
}

Result<Unit> GtkWebWindow::print(Orientation orientation) {
  Result<Unit> result = err("PRINT_UNAVAILABLE");
  run_on_main_and_wait([&] {
    if (!view_) return;
    WebKitPrintOperation* op = webkit_print_operation_new(view_);
    GtkPageSetup* setup = gtk_page_setup_new();
    gtk_page_setup_set_orientation(
        setup, orientation == Orientation::landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
    webkit_print_operation_set_page_setup(op, setup);
    g_object_unref(setup);
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
    webkit_print_operation_run_dialog(op, GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
    g_object_unref(op);
    result = Unit{};
  });
  return result;
}

}  // namespace kestrane::platform::gtk
