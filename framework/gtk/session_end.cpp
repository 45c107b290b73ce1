#include "framework/gtk/session_end.h"

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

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

// How long the end after a lost compositor may take before the process ends without it.
constexpr auto compositor_gone_end_bound = std::chrono::seconds(10);

// On Wayland the toolkit ends the process (code 1) on the loop turn after this one, when its own
// event source meets the dead connection; and the run loop cannot end the normal way either, as
// the toolkit's flush at its end waits for ever on the connection its event source is reading.
// So the end runs here, at once: when the handler returns, the exit event and the state save are
// done and the process ends as the normal end would. A guard ends it if the handler cannot finish.
gboolean on_compositor_gone_cb(gint, GIOCondition, gpointer) {
    connection_watch = 0;
    connection_lost = true;
    if (!end_handler) return G_SOURCE_REMOVE;  // the run is over; the toolkit's end is the end
    g_clear_handle_id(&pending_end, g_source_remove);
    std::thread([] {
        std::this_thread::sleep_for(compositor_gone_end_bound);
        _exit(1);
    }).detach();
    end_handler();
    std::fflush(nullptr);
    _exit(0);
}

// The toolkit's event source also meets the dead connection before the poll, when it flushes
// requests in its prepare step, and ends the process there. This source is prepared before it (a
// higher priority) and looks at the connection then too; a source ready at prepare time keeps the
// toolkit's from being prepared on that turn.
struct compositor_watch {
    GSource source;
    gpointer tag;
    int fd;
};

bool hung_up_now(int fd) {
    pollfd probe{fd, POLLIN, 0};
    return ::poll(&probe, 1, 0) > 0 && (probe.revents & (POLLHUP | POLLERR | POLLNVAL));
}

gboolean compositor_watch_prepare(GSource* source, gint* timeout) {
    *timeout = -1;
    return hung_up_now(reinterpret_cast<compositor_watch*>(source)->fd);
}

gboolean compositor_watch_check(GSource* source) {
    auto* watch = reinterpret_cast<compositor_watch*>(source);
    return (g_source_query_unix_fd(source, watch->tag) & (G_IO_HUP | G_IO_ERR | G_IO_NVAL)) != 0;
}

gboolean compositor_watch_dispatch(GSource*, GSourceFunc, gpointer) {
    return on_compositor_gone_cb(-1, G_IO_HUP, nullptr);
}

GSourceFuncs compositor_watch_funcs = {compositor_watch_prepare, compositor_watch_check, compositor_watch_dispatch,
                                       nullptr, nullptr, nullptr};

guint watch_compositor(int fd) {
    g_autoptr(GSource) source = g_source_new(&compositor_watch_funcs, sizeof(compositor_watch));
    auto* watch = reinterpret_cast<compositor_watch*>(source);
    watch->fd = fd;
    watch->tag = g_source_add_unix_fd(source, fd, static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR));
    g_source_set_priority(source, G_PRIORITY_HIGH);
    // The context keeps its own reference to the attached source.
    return g_source_attach(source, nullptr);
}

struct connection_watch_kind {
    int fd = -1;
    GUnixFDSourceFunc on_hang_up = nullptr;
};

connection_watch_kind connection_of(GdkDisplay* display) {
    if (GDK_IS_X11_DISPLAY(display)) {
        Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
        XSetIOErrorHandler(on_x_io_error);
        XSetIOErrorExitHandler(xdisplay, on_x_io_error_exit, nullptr);
        return {ConnectionNumber(xdisplay), on_connection_hung_up_cb};
    }
    if (GDK_IS_WAYLAND_DISPLAY(display))
        return {wl_display_get_fd(gdk_wayland_display_get_wl_display(display)), nullptr};
    return {};
}

}  // namespace

void watch_session_end(std::function<void()> handler) {
    end_handler = std::move(handler);
    if (!signal_watch) signal_watch = g_unix_signal_add(SIGTERM, on_sigterm_cb, nullptr);
    GdkDisplay* display = gdk_display_get_default();
    const auto connection = display ? connection_of(display) : connection_watch_kind{};
    if (connection.fd >= 0 && !connection_watch && !connection.on_hang_up)
        connection_watch = watch_compositor(connection.fd);
    else if (connection.fd >= 0 && !connection_watch)
        connection_watch = g_unix_fd_add_full(G_PRIORITY_HIGH, connection.fd,
                                              static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR), connection.on_hang_up,
                                              nullptr, nullptr);
}

void stop_watching_session_end() {
    // With the last SIGTERM source gone GLib puts back the default disposition.
    g_clear_handle_id(&signal_watch, g_source_remove);
    g_clear_handle_id(&pending_end, g_source_remove);
    end_handler = nullptr;
}

bool display_connection_lost() { return connection_lost; }

}  // namespace zuvo::fw::gtk
