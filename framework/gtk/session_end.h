#pragma once
// The desktop session ending the program: the display connection lost (logging out, the X
// server or the Wayland compositor gone) or SIGTERM. GTK would end the process at once with code 1;
// instead the handler runs on the UI thread and the run loop ends the normal way.
#include <functional>

namespace zuvo::fw::gtk {

// Watches the default display's connection and SIGTERM; call after GTK is initialised.
void watch_session_end(std::function<void()> handler);

// Stops watching once the run loop is over: SIGTERM ends the process again as it would by default.
void stop_watching_session_end();

// True once the display connection is gone: the window system can no longer be asked anything,
// so window geometry comes from what was last seen.
bool display_connection_lost();

}  // namespace zuvo::fw::gtk
