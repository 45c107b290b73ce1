#pragma once
// Keeps the update attempt out of the window's start-up. The update task starts at set-up, as
// always, but sends nothing until the window has loaded its first planner page (or a bound has
// passed, for a planner that cannot be reached): until then the engine's own start-up has the
// processors. Even in the idle scheduling class, a helper loading libcurl, reading the CA bundle
// and making a TLS handshake slows the engine where processors are few (it shares their caches
// and, on hyper-threaded cores, their execution units).
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace zuvo::update {

// The longest the update task waits for the first planner page.
inline constexpr std::chrono::milliseconds first_page_wait_bound{10000};

class first_page_gate {
public:
    // Called for every finished main-frame load: the first whose URL has the planner's origin
    // opens the gate. Any thread.
    void page_loaded(const std::string& url, const std::string& planner_origin);
    void open();
    // Waits until the gate is open or `bound` has passed; true when it was opened.
    bool wait(std::chrono::milliseconds bound);

private:
    std::mutex mutex_;
    std::condition_variable opened_changed_;
    bool opened_ = false;
};

}  // namespace zuvo::update
