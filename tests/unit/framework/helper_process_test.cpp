#include "framework/posix/helper_process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zuvo::fw::posix::run_helper_program;

TEST(helper_process, the_helpers_answer_comes_back_whatever_its_size) {
    // cat answers while it still reads: more than a socket buffer each way must not stall either side.
    for (std::size_t size : {std::size_t(0), std::size_t(5), std::size_t(3 << 20)}) {
        std::string input(size, '\0');
        for (std::size_t i = 0; i < size; ++i) input[i] = static_cast<char>(i * 131 % 251);
        auto output = run_helper_program("/bin/cat", input, 4 << 20);
        ASSERT_TRUE(output) << output.message();
        EXPECT_EQ(*output, input) << size;
    }
}

TEST(helper_process, a_helper_that_fails_or_says_too_much_gives_an_error) {
    EXPECT_FALSE(run_helper_program("/bin/false", "x", 100));
    EXPECT_FALSE(run_helper_program("/nonexistent/helper", "x", 100));
    // An endless answer is cut at the limit and its helper ended.
    auto endless = run_helper_program("/usr/bin/yes", "", 1 << 16);
    ASSERT_FALSE(endless);
    EXPECT_NE(endless.message().find("more than"), std::string::npos);
}

TEST(helper_process, a_helper_that_reads_nothing_still_answers) {
    // /bin/true ends without reading: the unsent input is dropped, and this process lives on
    // (no SIGPIPE).
    auto output = run_helper_program("/bin/true", std::string(4 << 20, 'x'), 100);
    ASSERT_TRUE(output) << output.message();
    EXPECT_EQ(*output, "");
}

#ifdef __linux__
TEST(helper_process, a_helper_runs_in_the_idle_scheduling_class_and_io_priority) {
    // The shell reads its commands from the input: it asks which classes it runs in.
    auto output = run_helper_program("/bin/sh", "chrt -p $$; ionice -p $$\n", 4096);
    ASSERT_TRUE(output) << output.message();
    EXPECT_NE(output->find("scheduling policy: SCHED_IDLE\n"), std::string::npos) << *output;
    EXPECT_TRUE(output->ends_with("\nidle\n")) << *output;
}
#endif

}  // namespace
