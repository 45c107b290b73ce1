#pragma once
// Focusing a window for a start that a launcher made: its startup id (X11) or activation token
// (Wayland) is what lets a window manager with focus-stealing prevention grant the focus.
#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace zuvo::fw::gtk {

// The X server time of a startup id's "_TIME<digits>" end (the launch's user time), or 0 when
// it has none.
std::uint32_t time_in_startup_id(std::string_view startup_id);

void present_for_launch(GtkWindow* window, const std::string& activation_token);

}  // namespace zuvo::fw::gtk
