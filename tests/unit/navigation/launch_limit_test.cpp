// The allowance of launches outside the program: one per press of the user's, otherwise one
// every few seconds; and the window's hooks drawing on it.
#include <gtest/gtest.h>

#include "headless_program.h"
#include "src/navigation/launch_limit.h"

namespace zuvo::navigation {
namespace {

using namespace std::chrono_literals;
using zuvo::testing::headless_program;
using zuvo::testing::origin;

struct launch_row {
    std::chrono::milliseconds at;
    launch_cause cause;
    bool admitted;
};

TEST(launch_limit, lets_one_launch_through_per_press_and_one_every_interval_without) {
    const std::vector<launch_row> rows = {
        {0ms, {false, 0}, true},      // a script's first launch
        {10ms, {false, 0}, false},    // and its next ones, until the interval has passed
        {2999ms, {false, 0}, false},
        {3000ms, {false, 0}, true},
        {3001ms, {true, 0}, false},   // a gesture without a press: the program's or a page's script
        {3002ms, {true, 7}, true},    // a press of the user's
        {3003ms, {true, 7}, false},   // the same press again
        {3004ms, {false, 7}, false},
        {3005ms, {true, 8}, true},    // the next press
        {6004ms, {true, 8}, false},   // that press once more, before the interval since the last launch
        {6005ms, {true, 8}, true},    // and after it
        {6006ms, {true, 9}, true},
    };
    launch_limit limit;
    const auto start = launch_limit::clock::time_point{} + 1h;
    for (const auto& row : rows) {
        EXPECT_EQ(limit.admit(row.cause, start + row.at), row.admitted)
            << row.at.count() << " ms, gesture " << row.cause.user_gesture << ", press " << row.cause.input_serial;
    }
}

TEST(launch_limit, holds_for_the_main_window_hooks_together) {
    headless_program program;
    auto& window = program.main();
    // A script's flood of new windows and foreign navigations.
    for (int i = 0; i < 1000; ++i) {
        window.page_opens_window({"https://example.com/pop-up/" + std::to_string(i), fw::navigation_frame::unknown});
        (void)window.page_navigates({"https://example.com/script/" + std::to_string(i), fw::navigation_frame::main});
    }
    // One press, many pop-ups; the hand-off's step with the program's own gesture.
    for (int i = 0; i < 10; ++i)
        window.page_opens_window({"mailto:n" + std::to_string(i) + "@example.com", fw::navigation_frame::unknown, true, 4});
    (void)window.page_navigates({origin() + "/desktop/login?state=s", fw::navigation_frame::unknown, true, 0});
    EXPECT_EQ(program.opened(), (std::vector<std::string>{"https://example.com/script/0", "mailto:n0@example.com"}));
}

}  // namespace
}  // namespace zuvo::navigation
