#include "framework/gtk/deferred_move.h"

namespace zuvo::fw::gtk {

void deferred_move::hold(GtkWidget* window, int x, int y) {
    window_ = window;
    position_ = GdkPoint{x, y};
    // Ahead of GTK's own layout pass, which would otherwise send an older pending geometry first.
    if (!idle_) idle_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, on_idle_cb, this, nullptr);
}

void deferred_move::send() {
    g_clear_handle_id(&idle_, g_source_remove);
    if (!position_ || !window_) return;
    const GdkPoint position = *position_;
    position_.reset();
    gtk_window_move(GTK_WINDOW(window_), position.x, position.y);
}

void deferred_move::cancel() {
    g_clear_handle_id(&idle_, g_source_remove);
    position_.reset();
    window_ = nullptr;
}

gboolean deferred_move::on_idle_cb(gpointer self) {
    auto* move = static_cast<deferred_move*>(self);
    move->idle_ = 0;  // this source ends when the callback returns
    move->send();
    return G_SOURCE_REMOVE;
}

}  // namespace zuvo::fw::gtk
