#include "framework/gtk/geometry_answers.h"

#include "framework/gtk/frame_geometry.h"
#include "framework/gtk/state_requests.h"

namespace zuvo::fw::gtk {

namespace {

// How long the window manager is given to answer before the window is taken as it is.
constexpr guint answer_wait_ms = 1000;

}  // namespace

geometry_answers::~geometry_answers() { g_clear_handle_id(&timeout_, g_source_remove); }

void geometry_answers::await() {
    g_clear_handle_id(&timeout_, g_source_remove);
    timeout_ = g_timeout_add(answer_wait_ms, on_timeout_cb, this);
}

bool geometry_answers::answered(GtkWidget* window, const std::function<std::optional<physical_position>()>& position,
                                const std::function<std::optional<physical_size>()>& size) const {
    const GdkWindowState state = current_window_state(window);
    const bool maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    const bool fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    if (asked_.maximized && *asked_.maximized != maximized) return false;
    if (asked_.fullscreen && *asked_.fullscreen != fullscreen) return false;
    // A maximised or full-screen window does not show its normal geometry; it has settled once
    // its frame fills the monitor.
    if (maximized || fullscreen) return frame_fills_monitor(window, fullscreen);
    if (asked_.position) {
        auto now = position();
        if (!now || *now != *asked_.position) return false;
    }
    if (!asked_.size) return true;
    auto now = size();
    return now && *now == *asked_.size;
}

void geometry_answers::stop() {
    g_clear_handle_id(&timeout_, g_source_remove);
    asked_ = {};
}

gboolean geometry_answers::on_timeout_cb(gpointer self) {
    auto* a = static_cast<geometry_answers*>(self);
    a->timeout_ = 0;  // this source ends when the callback returns
    a->on_given_up_();
    return G_SOURCE_REMOVE;
}

}  // namespace zuvo::fw::gtk
