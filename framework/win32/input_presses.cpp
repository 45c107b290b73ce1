#include "framework/win32/input_presses.h"

#include <windows.h>

namespace zuvo::fw::win32 {

input_presses::input_presses(std::function<std::uint32_t()> last_input_tick)
    : last_input_tick_(std::move(last_input_tick)) {}

std::uint64_t input_presses::serial_for(bool user_gesture) {
    if (!user_gesture) return serial_;
    const std::uint32_t tick = last_input_tick_();
    if (counted_tick_ != tick) {
        counted_tick_ = tick;
        ++serial_;
    }
    return serial_;
}

std::uint32_t session_last_input_tick() {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    return GetLastInputInfo(&info) ? info.dwTime : 0;
}

}  // namespace zuvo::fw::win32
