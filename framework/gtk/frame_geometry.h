#pragma once
// Where a top-level window's frame is on an X11 screen, as the window manager shows it.
#include <gtk/gtk.h>

#include <optional>

namespace zuvo::fw::gtk {

// The visible frame in X pixels: the client area grown by the _NET_FRAME_EXTENTS the window
// manager publishes (none without a window manager or frame). Its top-left corner is the point
// gtk_window_move places. No value off X11 or before the window is realised.
std::optional<GdkRectangle> x11_visible_frame(GtkWidget* widget);

// Whether the window system tells a client where its windows are: X11 does, Wayland does not,
// and there a window stays where the program last asked for as far as the program can know.
bool window_positions_observable(GtkWidget* widget);

// Whether the visible frame covers its monitor's work area (maximised) or the whole monitor
// (full-screen): the window manager has finished the change. Without a frame to measure, the
// state alone counts.
bool frame_fills_monitor(GtkWidget* widget, bool whole_monitor);

}  // namespace zuvo::fw::gtk
