#include "framework/crash_loop_limit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zuvo::fw::crash_loop_limit;
using std::chrono::seconds;

TEST(crash_loop_limit, three_reloads_in_a_minute_then_none_until_the_oldest_crash_is_a_minute_old) {
    struct row {
        int at_s;
        bool allowed;
    };
    // Crashes at these seconds, with three reloads allowed per minute.
    const std::vector<row> rows = {
        {0, true},   {10, true},  {20, true},
        {30, false},  // the fourth within a minute
        {59, false},  // 0, 10, 20, 30 still within the minute
        {70, false},  // 20, 30, 59 and this one
        {125, true},  // only 70 is less than a minute old
        {126, true},  {127, false},
        {300, true},  // a long quiet spell forgets everything
    };
    crash_loop_limit limit(3, seconds(60));
    const auto start = crash_loop_limit::clock::time_point{};
    for (const auto& r : rows) EXPECT_EQ(limit.reload_allowed(start + seconds(r.at_s)), r.allowed) << r.at_s;
}

TEST(crash_loop_limit, a_storm_of_crashes_keeps_its_memory_small_and_its_answer) {
    crash_loop_limit limit(3, seconds(60));
    auto now = crash_loop_limit::clock::time_point{};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.reload_allowed(now));
    for (int i = 0; i < 100000; ++i) EXPECT_FALSE(limit.reload_allowed(now)) << i;
    EXPECT_TRUE(limit.reload_allowed(now + seconds(60)));
}

}  // namespace
