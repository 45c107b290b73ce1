#pragma once
// How often web content may start something outside the program. A user's press (of a key or a
// mouse button) lets one launch through at once; without a fresh press, one launch may go every
// few seconds, so no page can queue hundreds of browser tabs or mail windows.
#include <chrono>
#include <cstdint>
#include <optional>

namespace zuvo::navigation {

// What asked for a launch.
struct launch_cause {
    // The engine says a user's gesture (or a script run from one) asked for it.
    bool user_gesture = false;
    // The count of the user's presses the window had seen then (0 before the first); requests
    // with the same count came from the same press.
    std::uint64_t input_serial = 0;
};

class launch_limit {
public:
    using clock = std::chrono::steady_clock;
    // A launch without a fresh press waits this long after the one before it.
    static constexpr std::chrono::milliseconds launch_interval{3000};

    // True when a launch for `cause` at `now` may go ahead, and then counts it.
    bool admit(const launch_cause& cause, clock::time_point now);

private:
    std::optional<std::uint64_t> last_press_;
    std::optional<clock::time_point> last_launch_;
};

}  // namespace zuvo::navigation
