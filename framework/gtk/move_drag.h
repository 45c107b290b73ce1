#pragma once
// The window manager's move of the window under the pointer, started by a page's drag region.
//
// The window manager takes a move over from the button that is held and ends it at that
// button's release. A page asks for the move only after its press has travelled through the
// page process, so with a quick click (a touchpad tap, press and release back to back) the
// button is up before the request, or goes up before the window manager has grabbed the pointer;
// that release reaches this window instead, the window manager waits for a release that never
// comes, and the window follows the pointer (keys go to the move) until the next click. So a
// move starts only while the button is held, and a release seen here after the start cancels
// it, as the window manager protocol provides (_NET_WM_MOVERESIZE_CANCEL).
#include <gtk/gtk.h>

namespace zuvo::fw::gtk {

class move_drag {
public:
    // Starts the move when the primary button is held now; does nothing otherwise.
    void begin(GtkWidget* window);

    // Every button event that reaches the window or its view.
    void button_event(GtkWidget* window, const GdkEventButton* event);

private:
    bool awaiting_window_manager_ = false;
};

}  // namespace zuvo::fw::gtk
