// What the page may ask of its window: moving it from the title bar's drag
// region and toggling maximisation (see scripts/drag_region.js).
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace kestrane::platform::gtk {

// "drag" starts a move while the primary button is still down;
// "toggle-maximize" toggles maximisation; anything else is ignored.
void handle_window_request(GtkWidget* window_widget, const std::string& request);

}  // namespace kestrane::platform::gtk
