#pragma once
// Workarounds for GTK 3, WebKitGTK 4.1 and X11 window-manager behaviour, each with its reason and
// the condition under which it can go.
#include <gtk/gtk.h>

namespace zuvo::fw::gtk {

void send_pending_geometry(GtkWidget* window);
void register_tooltip_types();
gboolean super_as_meta_cb(GtkWidget*, GdkEventKey* event, gpointer);

}  // namespace zuvo::fw::gtk
