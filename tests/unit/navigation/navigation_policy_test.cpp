// The navigation policy's two rule tables over URLs of every kind, on the real program with a
// headless window.
#include <gtest/gtest.h>

#include "headless_program.h"
#include "src/navigation/navigation_policy.h"
#include "src/navigation/sign_in.h"

namespace zuvo::navigation {
namespace {

using zuvo::testing::headless_program;
using zuvo::testing::origin;
using zuvo::testing::origin_host_and_port;

std::string host_only() {
    const std::string hp = origin_host_and_port();
    return hp.substr(0, hp.rfind(':') == std::string::npos || hp.front() == '[' ? hp.size() : hp.rfind(':'));
}

enum class effect { none, opened, hand_off };

struct navigation_row {
    std::string url;
    navigation_answer answer;
    effect outcome;
};

TEST(decide_navigation, follows_its_rule_table) {
    const std::string planner = origin();
    const std::string host = host_only();
    // http(s)://shell.localhost is judged like any host: a foreign one, unless the planner itself
    // is on localhost (a loopback test build), whose subdomains are the planner's.
    const bool planner_on_localhost = host == "localhost";
    const std::vector<navigation_row> rows = {
        {"about:blank", navigation_answer::allow, effect::none},
        {"data:text/html,hello", navigation_answer::allow, effect::none},
        {"blob:" + planner + "/0f1e", navigation_answer::allow, effect::none},
#ifdef _WIN32
        // The Windows engine answers the local asset host itself at the default port only.
        {"http://shell.localhost/index.html", navigation_answer::allow, effect::none},
        {"http://shell.localhost:8080/index.html",
         planner_on_localhost ? navigation_answer::allow : navigation_answer::refuse,
         planner_on_localhost ? effect::none : effect::opened},
#else
        {"zuvo-shell://shell.localhost/index.html", navigation_answer::allow, effect::none},
        {"http://shell.localhost/index.html",
         planner_on_localhost ? navigation_answer::allow : navigation_answer::refuse,
         planner_on_localhost ? effect::none : effect::opened},
#endif
        {planner + "/dashboard", navigation_answer::allow, effect::none},
        {planner + "/trips?sort=date#top", navigation_answer::allow, effect::none},
        {"http://" + origin_host_and_port() + "/plan", navigation_answer::allow, effect::none},
        {"https://eu." + origin_host_and_port() + "/plan", navigation_answer::allow, effect::none},
        {planner + "/desktop/login/", navigation_answer::allow, effect::none},
        {planner + "/desktop/loginx", navigation_answer::allow, effect::none},
        {planner + "/desktop/login?x=1", navigation_answer::refuse, effect::opened},
        {planner + "/desktop/login", navigation_answer::refuse, effect::opened},
        {"https://example.com/", navigation_answer::refuse, effect::opened},
        {"https://" + host + ".evil.example/", navigation_answer::refuse, effect::opened},
        {"https://not" + host + "/", navigation_answer::refuse, effect::opened},
        {"mailto:help@zuvojourneys.com", navigation_answer::refuse, effect::opened},
        {"tel:+4930123456", navigation_answer::refuse, effect::opened},
        // Only web, mail and phone addresses leave the program.
        {"zuvo-desktop://open?path=/trips", navigation_answer::refuse, effect::none},
        {"smb://fileserver/share", navigation_answer::refuse, effect::none},
        {"view-source:" + planner + "/trips", navigation_answer::refuse, effect::none},
        {"asset://localhost/index.html", navigation_answer::refuse, effect::none},
        {"https://appleid.apple.com/auth/authorize?x=1", navigation_answer::refuse, effect::hand_off},
        {"https://accounts.google.com/o/oauth2/v2/auth", navigation_answer::refuse, effect::hand_off},
        {"https://www.appleid.apple.com/", navigation_answer::refuse, effect::opened},
        {"https://eu.accounts.google.com/", navigation_answer::refuse, effect::opened},
        // A page must not make the desktop open a local file or start a program.
        {"file:///usr/bin/xterm", navigation_answer::refuse, effect::none},
        {"file:///home/user/", navigation_answer::refuse, effect::none},
    };
    for (const auto& row : rows) {
        headless_program program;
        auto parsed = url::parse(row.url);
        ASSERT_TRUE(parsed.ok()) << row.url;
        const std::size_t scripts_before = program.main().scripts.size();
        launch_limit launches;
        EXPECT_EQ(decide_navigation(program.handle(), *parsed, {launches, {}}), row.answer) << row.url;
        const bool opened = !program.opened().empty();
        const bool handed_off = program.main().scripts.size() > scripts_before;
        EXPECT_EQ(opened, row.outcome == effect::opened) << row.url;
        EXPECT_EQ(handed_off, row.outcome == effect::hand_off) << row.url;
        if (opened) {
            EXPECT_EQ(program.opened(), std::vector<std::string>{parsed->href()}) << row.url;
        }
        if (handed_off) {
            EXPECT_EQ(program.main().scripts.back(), sign_in_script) << row.url;
        }
    }
}

TEST(decide_navigation, refuses_an_identity_provider_without_a_main_window_and_opens_nothing) {
    headless_program program({"/opt/zuvo/zuvo-desktop"}, /*run_setup=*/false);
    auto target = url::parse("https://accounts.google.com/");
    launch_limit launches;
    EXPECT_EQ(decide_navigation(program.handle(), *target, {launches, {}}), navigation_answer::refuse);
    EXPECT_TRUE(program.opened().empty());
}

struct new_window_row {
    std::string url;
    std::string navigated;  // what the main window was sent to, if anything
    effect outcome;
    bool gesture = true;
};

TEST(decide_new_window, never_opens_a_window_and_follows_its_rule_table) {
    const std::string planner = origin();
    const std::vector<new_window_row> rows = {
        {planner + "/trips/42", planner + "/trips/42", effect::none},
        {"https://eu." + origin_host_and_port() + "/x", "https://eu." + origin_host_and_port() + "/x", effect::none},
        {planner + "/desktop/login?state=abc", "", effect::opened},
        {"https://example.com/page", "", effect::opened},
        {"mailto:x@example.com", "", effect::opened},
        // Nothing outside the web, mail and phone schemes is handed over.
        {"about:blank", "", effect::none},
        {"zuvo-desktop://open?path=/trips", "", effect::none},
        {"https://appleid.apple.com/auth", "", effect::hand_off},
        {"https://accounts.google.com/signin", "", effect::hand_off},
        // Without a user's gesture a page opens nothing, as a browser's pop-up blocker does.
        {planner + "/trips/42", "", effect::none, false},
        {"https://example.com/page", "", effect::none, false},
        {"mailto:x@example.com", "", effect::none, false},
        {"https://accounts.google.com/signin", "", effect::none, false},
    };
    for (const auto& row : rows) {
        headless_program program;
        auto parsed = url::parse(row.url);
        ASSERT_TRUE(parsed.ok()) << row.url;
        const std::size_t scripts_before = program.main().scripts.size();
        launch_limit launches;
        decide_new_window(program.handle(), *parsed, {}, {launches, {row.gesture, 1}});
        EXPECT_EQ(program.backend->created.size(), 1u) << row.url;
        EXPECT_EQ(program.main().navigations, row.navigated.empty() ? std::vector<std::string>{}
                                                                  : std::vector<std::string>{row.navigated})
            << row.url;
        EXPECT_EQ(!program.opened().empty(), row.outcome == effect::opened) << row.url;
        EXPECT_EQ(program.main().scripts.size() > scripts_before, row.outcome == effect::hand_off) << row.url;
    }
}

TEST(decide_new_window, opens_externally_when_the_main_window_is_gone) {
    headless_program program({"/opt/zuvo/zuvo-desktop"}, /*run_setup=*/false);
    launch_limit launches;
    decide_new_window(program.handle(), *url::parse(origin() + "/trips"), {}, {launches, {true, 1}});
    EXPECT_EQ(program.opened(), std::vector<std::string>{origin() + "/trips"});
}

}  // namespace
}  // namespace zuvo::navigation
