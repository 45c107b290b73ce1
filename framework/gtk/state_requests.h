#pragma once
// Which window-state requests are worth sending. Some compositors reject a request that changes
// nothing (weston ends the connection when a window that is not full-screen is asked to leave
// full-screen), so a request goes out only when the window will not be so anyway.
#include <gtk/gtk.h>

#include <optional>

namespace zuvo::fw::gtk {

// The window's state as GDK knows it now. GTK's own flags (gtk_window_is_maximized) follow only
// at the window-state event, which on Wayland comes after the configure event that resizes the
// window into that state.
inline GdkWindowState current_window_state(GtkWidget* window) {
    GdkWindow* gdk_window = window ? gtk_widget_get_window(window) : nullptr;
    return gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState(0);
}

// Whether asking for `wanted` would change anything: `awaited` is what an unanswered request of
// the program's own will make the window, otherwise it is as it is now.
inline bool state_request_needed(std::optional<bool> awaited, bool current, bool wanted) {
    return awaited.value_or(current) != wanted;
}

}  // namespace zuvo::fw::gtk
