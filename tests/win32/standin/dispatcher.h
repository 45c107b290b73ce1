#pragma once
// The UI thread's queue of the stand-in: completions and events are posted here and run one at a
// time from the thread's message loop, never from inside the API call that caused them. While an
// event's handler runs, no other event starts, even when the handler runs a message loop of its
// own (the engine serializes its callbacks): that event waits until the handler has returned.
#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace standin {

class dispatcher {
public:
    // Makes the calling thread the UI thread, once; later calls from it do nothing.
    void attach_to_this_thread();
    bool on_ui_thread() const { return thread_ != 0 && GetCurrentThreadId() == thread_; }
    bool attached() const { return thread_ != 0; }

    // Runs `task` later, from the UI thread's message loop.
    void post(std::function<void()> task);
    // Runs the thread's messages and the posted tasks until none is left, or until WM_QUIT (posted
    // again for the program's loop).
    void pump();
    // From another thread: runs `call` on the UI thread and waits for it. False when the UI thread
    // cannot be reached.
    bool run_on_ui_thread(const std::function<void()>& call);

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void run_next();
    bool has_tasks();

    HWND window_ = nullptr;
    DWORD thread_ = 0;
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    bool running_ = false;
};

}  // namespace standin
