#include "framework/gtk/launch_focus.h"

namespace zuvo::fw::gtk {

std::uint32_t time_in_startup_id(std::string_view startup_id) {
    const std::size_t at = startup_id.rfind("_TIME");
    if (at == std::string_view::npos) return 0;
    const std::string_view digits = startup_id.substr(at + 5);
    if (digits.empty() || digits.size() > 10) return 0;
    std::uint64_t time = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        time = time * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return time > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(time);
}

void present_for_launch(GtkWindow* window, const std::string& activation_token) {
    // On X11 this records the launch's user time on the window (and ends the launch feedback);
    // on Wayland GTK hands the token to the compositor's activation protocol where it has one.
    gtk_window_set_startup_id(window, activation_token.c_str());
    // Presenting with the launch's time rather than our last event's, which predates the click
    // the user gave another window since, is what the window manager weighs.
    const std::uint32_t time = time_in_startup_id(activation_token);
    gtk_window_present_with_time(window, time != 0 ? time : GDK_CURRENT_TIME);
}

}  // namespace zuvo::fw::gtk
