// The notice of a fatal error: after standard error, once, and only on the thread that installed it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <thread>

#include "framework/fail_fast.h"

namespace {

void say(std::string_view text) { [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size()); }

void saying_notice(std::string_view message) {
    say("notice: ");
    say(message);
    say("\n");
}

// A notice that meets a fatal error of its own while it shows.
void failing_notice(std::string_view message) {
    saying_notice(message);
    zuvo::fw::fail_fast("again");
}

TEST(fatal_notice_death, shows_after_standard_error_once_and_on_its_own_thread_only) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(zuvo::fw::fail_fast("boom"), "^boom\n$");
    EXPECT_DEATH(
        {
            zuvo::fw::show_fatal_errors_with(saying_notice);
            zuvo::fw::fail_fast("boom");
        },
        "^boom\nnotice: boom\n$");
    EXPECT_DEATH(
        {
            zuvo::fw::show_fatal_errors_with(saying_notice);
            std::thread([] { zuvo::fw::fail_fast("off the UI thread"); }).join();
        },
        "^off the UI thread\n$");
    EXPECT_DEATH(
        {
            zuvo::fw::show_fatal_errors_with(failing_notice);
            zuvo::fw::fail_fast("boom");
        },
        "^boom\nnotice: boom\nagain\n$");
}

}  // namespace
