#pragma once
// How often a crashed page is brought back before the window stops trying on its own: a page
// that takes the web process down every time it loads must not keep the machine busy for ever.
#include <chrono>
#include <cstddef>
#include <deque>

namespace zuvo::fw {

class crash_loop_limit {
public:
    using clock = std::chrono::steady_clock;

    explicit crash_loop_limit(std::size_t max_reloads = 3, clock::duration period = std::chrono::minutes(1))
        : max_reloads_(max_reloads), period_(period) {}

    // Notes a crash at `now`; true when the page may be loaded again, false when more than
    // `max_reloads` crashes fell within the last `period`.
    bool reload_allowed(clock::time_point now);

private:
    std::size_t max_reloads_;
    clock::duration period_;
    std::deque<clock::time_point> crashes_;  // within the last period, oldest first
};

}  // namespace zuvo::fw
