/*
 * Hands a window move to the window manager while the primary button is held, and calls it off on
 * X11 if the button's release still arrives here. begin() sets awaiting_window_manager_ just
 * before asking for the move. button_event() clears it on the next primary press, or on a release,
 * which also sends the cancel message.
 */
#include "framework/gtk/move_drag.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace zuvo::fw::gtk {

namespace {

constexpr guint primary_button = 1;
// _NET_WM_MOVERESIZE's direction that ends an operation under way, and its source "application".
constexpr long moveresize_cancel = 11;
constexpr long source_application = 1;

GdkDevice* pointer_of(GtkWidget* window) {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
    return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

void cancel_window_manager_move(GtkWidget* window, const GdkEventButton* event) {
    GdkWindow* surface = gtk_widget_get_window(window);
    GdkDisplay* display = gtk_widget_get_display(window);
    // Without a realized GdkWindow there is no X window to name, and on other display backends the
    // message doesn't exist.
    if (!surface || !GDK_IS_X11_DISPLAY(display)) return;
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = GDK_WINDOW_XID(surface);
    message.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_MOVERESIZE");
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(event->x_root);
    message.xclient.data.l[1] = static_cast<long>(event->y_root);
    message.xclient.data.l[2] = moveresize_cancel;
    message.xclient.data.l[3] = static_cast<long>(event->button);
    message.xclient.data.l[4] = source_application;
    // Window managers listen on the root window with these masks, so the message goes there and
    // names our window in its body.
    XSendEvent(xdisplay, GDK_WINDOW_XID(gdk_screen_get_root_window(gtk_widget_get_screen(window))), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
    // Xlib buffers requests; flushing sends the cancel now instead of with some later call.
    XFlush(xdisplay);
}

}  // namespace

void move_drag::begin(GtkWidget* window) {
    GdkWindow* surface = gtk_widget_get_window(window);
    GdkDevice* pointer = pointer_of(window);
    if (!surface || !pointer) return;
    // The button's state as the display server has it now, not as the last event told.
    GdkModifierType buttons{};
    gdk_window_get_device_position(surface, pointer, nullptr, nullptr, &buttons);
    // If the button is already up, no release is left to end a move, so none is started.
    if ((buttons & GDK_BUTTON1_MASK) == 0) return;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    awaiting_window_manager_ = true;
    gtk_window_begin_move_drag(GTK_WINDOW(window), primary_button, x, y, gtk_get_current_event_time());
}

void move_drag::button_event(GtkWidget* window, const GdkEventButton* event) {
    if (event->button != primary_button) return;
    if (event->type == GDK_BUTTON_PRESS) {
        // A new press means the earlier drag is over; a flag left set would make this click's
        // release send a cancel.
        awaiting_window_manager_ = false;
        return;
    }
    // Once the window manager has the pointer, the release goes to it, never here.
    if (event->type != GDK_BUTTON_RELEASE || !awaiting_window_manager_) return;
    // Cleared first, so one begin() leads to at most one cancel.
    awaiting_window_manager_ = false;
    cancel_window_manager_move(window, event);
}

}  // namespace zuvo::fw::gtk
