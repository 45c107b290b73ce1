#pragma once
// The Windows session ending (log off, shut down, restart): Windows asks every top-level window
// with WM_QUERYENDSESSION, then tells it with WM_ENDSESSION, and may end the process as soon as
// that message has been answered. A hidden top-level window of its own (a message-only window
// gets no such broadcast) runs the handler inside WM_ENDSESSION, so the normal end, with its
// exit event and state save, is done before Windows goes on.
#include <functional>

#include "support/result.h"

namespace zuvo::fw::win32 {

class session_end_window {
public:
    session_end_window() = default;
    ~session_end_window();
    session_end_window(const session_end_window&) = delete;
    session_end_window& operator=(const session_end_window&) = delete;

    // Creates the window on the UI thread; `handler` runs once, on it.
    result<void> watch(std::function<void()> handler);
    void stop();
    // What the window does at WM_ENDSESSION: runs the handler if the session really ends.
    void session_ending(bool ending);
    // The window, for tests that play the session's end.
    void* window() const { return window_; }

private:
    void* window_ = nullptr;
    std::function<void()> handler_;
};

}  // namespace zuvo::fw::win32
