#include "platform/gtk/window_requests.hpp"

namespace kestrane::platform::gtk {

void handle_window_request(GtkWidget* window_widget, const std::string& request) {
  GtkWindow* win = GTK_WINDOW(window_widget);
  if (request == "toggle-maximize") {
    if (gtk_window_is_maximized(win))
      gtk_window_unmaximize(win);
    else
      gtk_window_maximize(win);
    return;
  }
  if (request != "drag") return;
  GdkWindow* gdk_window = gtk_widget_get_window(window_widget);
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

}  // namespace kestrane::platform::gtk
