// The press count of the Windows web view's requests: a gesture request after new input is a new
// press; requests with no input in between share one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/win32/input_presses.h"

namespace zuvo::fw::win32 {
namespace {

TEST(input_presses, a_gesture_after_new_input_is_a_new_press_and_nothing_else_is) {
    std::uint32_t last_input = 5000;
    input_presses presses([&] { return last_input; });
    struct step {
        std::uint32_t last_input;
        bool gesture;
        std::uint64_t serial;
    };
    const std::vector<step> steps = {
        {5000, false, 0},  // no press yet
        {5000, true, 1},   // the input before the first gesture request
        {5000, true, 1},   // the page navigates again after the same click
        {5000, false, 1},
        {7300, false, 1},  // input without a gesture request counts for nothing yet
        {7300, true, 2},
        {7300, true, 2},
        {9100, true, 3},
        {0, true, 4},  // the tick count wrapped: still another input
    };
    for (const auto& s : steps) {
        last_input = s.last_input;
        EXPECT_EQ(presses.serial_for(s.gesture), s.serial) << s.last_input << (s.gesture ? " gesture" : "");
    }
}

}  // namespace
}  // namespace zuvo::fw::win32
