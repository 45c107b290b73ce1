#pragma once
// Tasks posted to the UI thread from any thread: a locked queue and a message-only window whose
// window procedure, on the UI thread, runs what the queue holds. One window message wakes it for
// any number of tasks, so a busy poster never fills the thread's message queue.
#include <functional>
#include <mutex>
#include <vector>

#include "support/result.h"

namespace zuvo::fw::win32 {

class posted_tasks {
public:
    posted_tasks() = default;
    ~posted_tasks();
    posted_tasks(const posted_tasks&) = delete;
    posted_tasks& operator=(const posted_tasks&) = delete;

    // Creates the window on the calling thread, which then runs the tasks.
    result<void> open();
    void post(std::function<void()> task);
    // From now on nothing more is run: the process is ending (a fatal error's notice is up, with
    // its own message loop).
    void stop_running();
    // What the window runs when woken.
    void run_queued();

private:

    void* window_ = nullptr;
    std::mutex lock_;
    std::vector<std::function<void()>> queued_;  // guarded by lock_
    bool wake_posted_ = false;                   // guarded by lock_
    bool stopped_ = false;                       // guarded by lock_
};

}  // namespace zuvo::fw::win32
