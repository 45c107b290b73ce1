#pragma once
// A move of a top-level window held back until the size asked for with it has gone out.
#include <gtk/gtk.h>

#include <optional>

namespace zuvo::fw::gtk {

// GTK sends a pending move and resize to the window manager as one request, and window managers
// that keep a window on screen (mutter, metacity) fit the new position to the old size: a window
// restored near the bottom of the screen at a smaller size than it was created with ends up
// higher than asked. Holding the move back until the resize has been sent on its own places the
// frame exactly; a move asked for without a resize goes out at the next main-loop turn.
class deferred_move {
public:
    deferred_move() = default;
    ~deferred_move() { cancel(); }
    deferred_move(const deferred_move&) = delete;
    deferred_move& operator=(const deferred_move&) = delete;

    // Holds a move to (x, y) in GTK window coordinates; a newer one replaces it.
    void hold(GtkWidget* window, int x, int y);
    // Hands the held move, if any, to GTK now.
    void send();
    // Drops the held move (the window is going away).
    void cancel();

private:
    static gboolean on_idle_cb(gpointer self);

    GtkWidget* window_ = nullptr;
    std::optional<GdkPoint> position_;
    guint idle_ = 0;
};

}  // namespace zuvo::fw::gtk
