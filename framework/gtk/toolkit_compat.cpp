#include "framework/gtk/toolkit_compat.h"

#include <gdk/gdkx.h>

namespace zuvo::fw::gtk {

// GTK sends a move or resize of a shown window to the window manager only at its next layout pass,
// while a maximise or full-screen request goes out at once. Sending the pending geometry first
// makes it the normal geometry the window manager returns to when that state ends.
// Can go when the toolkit flushes pending geometry before a state request (GTK 3.24 does not).
void send_pending_geometry(GtkWidget* window) { gtk_container_check_resize(GTK_CONTAINER(window)); }

// The window manager's frame, border included, read from the frame window itself (the ancestor
// that is a child of the root window), in X pixels. GTK instead subtracts the frame extents the
// window manager publishes from the client's position, which gives in-between answers while the
// window manager rebuilds the frame, as it does when maximising.
// Can go, with frame_fills_monitor, when the backend no longer runs on X11.
std::optional<GdkRectangle> x11_frame(GtkWidget* widget) {
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || !GDK_IS_X11_WINDOW(window)) return std::nullopt;
    GdkDisplay* display = gdk_window_get_display(window);
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    Window current = GDK_WINDOW_XID(window);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool top_found = false;
    gdk_x11_display_error_trap_push(display);
    while (XQueryTree(xdisplay, current, &root, &parent, &children, &count)) {
        if (children) XFree(children);
        if (parent == root || parent == None) {
            top_found = true;
            break;
        }
        current = parent;
    }
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    const bool measured = top_found && XGetGeometry(xdisplay, current, &root, &x, &y, &width, &height, &border, &depth);
    if (gdk_x11_display_error_trap_pop(display) != 0 || !measured) return std::nullopt;
    return GdkRectangle{x, y, static_cast<int>(width + 2 * border), static_cast<int>(height + 2 * border)};
}

// Whether the frame covers its monitor's work area (maximised) or the whole monitor (full-screen):
// the window manager has finished the change. Without a frame to measure, the state alone counts.
bool frame_fills_monitor(GtkWidget* widget, bool whole_monitor) {
    auto frame = x11_frame(widget);
    if (!frame) return true;
    GdkWindow* window = gtk_widget_get_window(widget);
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(window), window);
    if (!monitor) return true;
    GdkRectangle area{};
    if (whole_monitor)
        gdk_monitor_get_geometry(monitor, &area);
    else
        gdk_monitor_get_workarea(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    return frame->x == area.x * scale && frame->y == area.y * scale && frame->width == area.width * scale &&
           frame->height == area.height * scale;
}

// WebKitGTK reports only the Meta modifier as a key event's metaKey, so the Super (Windows) key
// would stay invisible to page scripts; pages see it as Meta, as on other platforms.
// Can go when the web engine sets metaKey for Super itself (WebKitGTK 2.50 does not).
gboolean super_as_meta_cb(GtkWidget*, GdkEventKey* event, gpointer) {
    if (event->state & GDK_SUPER_MASK) event->state = static_cast<GdkModifierType>(event->state | GDK_META_MASK);
    return FALSE;
}

}  // namespace zuvo::fw::gtk
