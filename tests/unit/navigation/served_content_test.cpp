#include "src/navigation/served_content.h"

#include <gtest/gtest.h>

#include <vector>

namespace zuvo::navigation {
namespace {

TEST(serves_content_of, only_the_planner_origin_itself_is_served) {
    const auto planner = url::parse("https://app.zuvojourneys.com");
    ASSERT_TRUE(planner.ok());
    struct row {
        const char* url;
        bool served;
    };
    const std::vector<row> rows = {
        {"https://app.zuvojourneys.com/dashboard", true},
        {"https://app.zuvojourneys.com/", true},
        {"https://APP.zuvojourneys.com:443/trips?id=1#x", true},
        {"https://app.zuvojourneys.com:8443/", false},
        {"http://app.zuvojourneys.com/", false},
        {"https://evil.app.zuvojourneys.com/", false},
        {"https://zuvojourneys.com/", false},
        {"https://app.zuvojourneys.com.evil.example/", false},
        {"https://accounts.google.com/", false},
        {"zuvo-shell://shell.localhost/index.html", false},
        {"blob:https://app.zuvojourneys.com/5f0c", true},
        {"blob:https://evil.example/5f0c", false},
        {"data:text/html,hi", false},
        {"about:blank", false},
    };
    for (const auto& r : rows) {
        const auto target = url::parse(r.url);
        ASSERT_TRUE(target.ok()) << r.url;
        EXPECT_EQ(serves_content_of(*target, *planner), r.served) << r.url;
    }
}

}  // namespace
}  // namespace zuvo::navigation
