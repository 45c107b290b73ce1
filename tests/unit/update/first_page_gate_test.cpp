// The update task's wait for the window's first planner page.
#include <gtest/gtest.h>

#include <thread>

#include "src/update/first_page_gate.h"

namespace {

using zuvo::update::first_page_gate;

constexpr const char* planner = "https://app.zuvojourneys.com";

TEST(first_page_gate, only_a_page_of_the_planners_origin_opens_it) {
    struct row {
        const char* loaded;
        bool opens;
    };
    const row rows[] = {
        {"https://app.zuvojourneys.com/dashboard", true},
        {"https://APP.zuvojourneys.com/trips?x=1#y", true},
        {"https://app.zuvojourneys.com:443/", true},
        {"zuvo-asset://localhost/index.html", false},  // the built-in start-up page
        {"https://app.zuvojourneys.com:8443/dashboard", false},
        {"http://app.zuvojourneys.com/dashboard", false},
        {"https://www.app.zuvojourneys.com/", false},
        {"https://example.com/", false},
        {"about:blank", false},
        {"", false},
        {"not a url", false},
    };
    for (const auto& r : rows) {
        first_page_gate gate;
        gate.page_loaded(r.loaded, planner);
        EXPECT_EQ(gate.wait(std::chrono::milliseconds(0)), r.opens) << r.loaded;
    }
}

TEST(first_page_gate, a_waiter_goes_on_when_it_opens_or_after_its_bound) {
    first_page_gate gate;
    EXPECT_FALSE(gate.wait(std::chrono::milliseconds(20)));
    std::thread loader([&] { gate.page_loaded("https://app.zuvojourneys.com/dashboard", planner); });
    // Generous: it returns as soon as the loader has opened the gate.
    EXPECT_TRUE(gate.wait(std::chrono::minutes(1)));
    loader.join();
    // Open for good.
    gate.open();
    EXPECT_TRUE(gate.wait(std::chrono::milliseconds(0)));
}

}  // namespace
