#pragma once
// The count of the user's presses that a window's requests came from (window.h's input_serial).
// The engine's input goes to its own windows, not the program's, so the program cannot count the
// presses themselves. What it can tell: whether the engine says a user's gesture asked for a
// request, and the session's time of the last input (GetLastInputInfo). A gesture request after
// new input counts as a new press; further requests with no input in between share its count, so
// a page that navigates again and again after one click gets no fresh press each time.
#include <cstdint>
#include <functional>
#include <optional>

namespace zuvo::fw::win32 {

class input_presses {
public:
    // `last_input_tick` reads the time of the session's last input.
    explicit input_presses(std::function<std::uint32_t()> last_input_tick);

    // The count for a request the engine says was (or was not) asked for by a user's gesture.
    std::uint64_t serial_for(bool user_gesture);

private:
    std::function<std::uint32_t()> last_input_tick_;
    std::optional<std::uint32_t> counted_tick_;
    std::uint64_t serial_ = 0;
};

// GetLastInputInfo's time; 0 when it cannot be read.
std::uint32_t session_last_input_tick();

}  // namespace zuvo::fw::win32
