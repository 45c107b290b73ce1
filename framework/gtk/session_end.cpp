#include "framework/gtk/session_end.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

namespace zuvo::fw::gtk {

namespace {

// One display and one handler per process, as GTK has one default display.
std::function<void()> end_handler;
bool connection_lost = false;
guint pending_end = 0;
guint signal_watch = 0;
guint connection_watch = 0;

gboolean run_end_handler_cb(gpointer) {
    pending_end = 0;
    if (end_handler) end_handler();
    return G_SOURCE_REMOVE;
}

void schedule_end() {
    if (!pending_end) pending_end = g_idle_add_full(G_PRIORITY_HIGH, run_end_handler_cb, nullptr, nullptr);
}

gboolean on_sigterm_cb(gpointer) {
    schedule_end();
    return G_SOURCE_CONTINUE;  // a second request while ending is harmless
}

// Above the toolkit's own event source, so the end is under way before the toolkit meets the
// dead connection.
gboolean on_connection_hung_up_cb(gint, GIOCondition, gpointer) {
    connection_watch = 0;  // this source ends when the callback returns
    connection_lost = true;
    schedule_end();
    return G_SOURCE_REMOVE;
}

// Xlib calls these when a request finds the connection gone, wherever that happens; returning
// leaves the display marked dead instead of exiting, and later calls return at once.
int on_x_io_error(Display*) {
    connection_lost = true;
    schedule_end();
    return 0;
}

void on_x_io_error_exit(Display*, void*) {}

int connection_fd(GdkDisplay* display) {
    if (GDK_IS_X11_DISPLAY(display)) {
        Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
        XSetIOErrorHandler(on_x_io_error);
        XSetIOErrorExitHandler(xdisplay, on_x_io_error_exit, nullptr);
        return ConnectionNumber(xdisplay);
    }
    // Not on Wayland: after the compositor has gone, the toolkit and the web view's threads can
    // wait on the dead connection for ever; its own end (code 1) is better than a hang.
    return -1;
}

}  // namespace

void watch_session_end(std::function<void()> handler) {
    end_handler = std::move(handler);
    if (!signal_watch) signal_watch = g_unix_signal_add(SIGTERM, on_sigterm_cb, nullptr);
    GdkDisplay* display = gdk_display_get_default();
    const int fd = display ? connection_fd(display) : -1;
    if (fd >= 0 && !connection_watch)
        connection_watch = g_unix_fd_add_full(G_PRIORITY_HIGH, fd, static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR),
                                              on_connection_hung_up_cb, nullptr, nullptr);
}

void stop_watching_session_end() {
    // With the last SIGTERM source gone GLib puts back the default disposition.
    for (guint* source : {&signal_watch, &pending_end}) {
        if (*source) g_source_remove(*source);
        *source = 0;
    }
    end_handler = nullptr;
}

bool display_connection_lost() { return connection_lost; }

}  // namespace zuvo::fw::gtk
