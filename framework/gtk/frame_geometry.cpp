#include "framework/gtk/frame_geometry.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>

#include "framework/gtk/session_end.h"

namespace zuvo::fw::gtk {

namespace {

struct frame_extents {
    long left = 0, right = 0, top = 0, bottom = 0;
};

// _NET_FRAME_EXTENTS read from the server now rather than GDK's copy, which lags behind while
// the window manager rebuilds the frame (openbox does as it maximises). Absent or malformed,
// the window has no frame.
frame_extents read_frame_extents(Display* xdisplay, Window client) {
    frame_extents extents;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(xdisplay, "_NET_FRAME_EXTENTS", False);
    if (XGetWindowProperty(xdisplay, client, property, 0, 4, False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4) {
        // Format-32 properties arrive as longs whatever the server's word size.
        const long* values = reinterpret_cast<const long*>(data);
        extents = {values[0], values[1], values[2], values[3]};
    }
    if (data) XFree(data);
    return extents;
}

}  // namespace

// mutter and metacity put invisible resize borders around the visible frame, inside their frame
// window, so the frame window's own geometry is not where a move puts the window; the client
// area and the published extents are.
std::optional<GdkRectangle> x11_visible_frame(GtkWidget* widget) {
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || !GDK_IS_X11_WINDOW(window) || display_connection_lost()) return std::nullopt;
    GdkDisplay* display = gdk_window_get_display(window);
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    const Window client = GDK_WINDOW_XID(window);
    Window root = 0, child = 0;
    int x = 0, y = 0, root_x = 0, root_y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    gdk_x11_display_error_trap_push(display);
    const bool measured = XGetGeometry(xdisplay, client, &root, &x, &y, &width, &height, &border, &depth) &&
                          XTranslateCoordinates(xdisplay, client, root, 0, 0, &root_x, &root_y, &child);
    const frame_extents extents = measured ? read_frame_extents(xdisplay, client) : frame_extents{};
    if (gdk_x11_display_error_trap_pop(display) != 0 || !measured) return std::nullopt;
    return GdkRectangle{root_x - static_cast<int>(extents.left), root_y - static_cast<int>(extents.top),
                        static_cast<int>(width + extents.left + extents.right),
                        static_cast<int>(height + extents.top + extents.bottom)};
}

bool window_positions_observable(GtkWidget* widget) { return GDK_IS_X11_DISPLAY(gtk_widget_get_display(widget)); }

bool frame_fills_monitor(GtkWidget* widget, bool whole_monitor) {
    auto frame = x11_visible_frame(widget);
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

}  // namespace zuvo::fw::gtk
