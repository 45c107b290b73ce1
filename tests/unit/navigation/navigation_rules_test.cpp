// The navigation rules against a production-like planner origin, over the forms an attacker
// writes addresses in, and the policy's answers for frames and gestures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "headless_program.h"
#include "src/navigation/navigation_policy.h"
#include "src/navigation/navigation_rules.h"
#include "src/navigation/sign_in.h"

namespace zuvo::navigation {
namespace {

using fw::navigation_frame;
using fw::navigation_verdict;
using zuvo::testing::headless_program;
using zuvo::testing::origin;

struct rule_row {
    std::string url;
    navigation_outcome outcome;
    bool opens;  // open_externally hands it to the system
};

TEST(classify_navigation, reads_attacker_forms_of_an_address_as_the_url_rules_do) {
    const auto planner = url::parse("https://app.zuvojourneys.com");
    ASSERT_TRUE(planner.ok());
    const std::vector<rule_row> rows = {
        {"https://app.zuvojourneys.com/trips", navigation_outcome::in_window, true},
        // Userinfo before the real host.
        {"https://app.zuvojourneys.com:443@evil.example/", navigation_outcome::external, true},
        // A backslash ends the authority of a web address.
        {"https://evil.example\\@app.zuvojourneys.com/", navigation_outcome::external, true},
        {"https://evil.example\\.app.zuvojourneys.com/", navigation_outcome::external, true},
        // A trailing dot names another host text; the window keeps only the planner's own.
        {"https://app.zuvojourneys.com./trips", navigation_outcome::external, true},
        {"HTTPS://APP.ZUVOJOURNEYS.COM/Trips", navigation_outcome::in_window, true},
        // A full-width dot is a dot once the host is mapped.
        {"https://app\xEF\xBC\x8Ezuvojourneys.com/trips", navigation_outcome::in_window, true},
        {"https://app.zuvojourneys.com\xEF\xBC\x8E" "evil.example/", navigation_outcome::external, true},
        {"HTTPS://ACCOUNTS.GOOGLE.COM/", navigation_outcome::sign_in, true},
        {"https://app.zuvojourneys.com/desktop/login?state=s", navigation_outcome::external, true},
        // The local asset host over http(s) is any local process's to answer, but for the one
        // address the Windows engine answers itself: http at the default port.
#ifdef _WIN32
        {"http://shell.localhost/index.html", navigation_outcome::in_window, true},
        {"HTTP://SHELL.LOCALHOST:80/logo.png", navigation_outcome::in_window, true},
        {"http://shell.localhost:8080/", navigation_outcome::external, true},
        {"http://shell.localhost./index.html", navigation_outcome::external, true},
        {"https://shell.localhost/", navigation_outcome::external, true},
        {"zuvo-shell://shell.localhost/index.html", navigation_outcome::nothing, true},
#else
        {"http://shell.localhost/index.html", navigation_outcome::external, true},
        {"https://shell.localhost:8443/", navigation_outcome::external, true},
        {"zuvo-shell://shell.localhost/index.html", navigation_outcome::in_window, true},
#endif
        // Local files and programs: never handed over.
        {"FILE:///etc/passwd", navigation_outcome::nothing, false},
        {"file://server/share/tool.exe", navigation_outcome::nothing, false},
        {"C:/Windows/System32/calc.exe", navigation_outcome::nothing, false},
        {"C:\\Windows\\System32\\calc.exe", navigation_outcome::nothing, false},
        {"c:/Users", navigation_outcome::nothing, false},
        {"mailto:help@zuvojourneys.com", navigation_outcome::external, true},
        {"TEL:+4930123456", navigation_outcome::external, true},
        // Only web, mail and phone addresses leave the program; every other scheme opens nothing.
        {"zuvo-desktop://open?path=/settings", navigation_outcome::nothing, true},
        {"smb://fileserver/share/report.pdf", navigation_outcome::nothing, true},
        {"view-source:https://example.com/", navigation_outcome::nothing, true},
        {"search-ms:query=x&crumb=location:\\\\host\\share", navigation_outcome::nothing, true},
        {"ms-settings:privacy", navigation_outcome::nothing, true},
        {"ms-msdt:/id PCWDiagnostic", navigation_outcome::nothing, true},
        {"mailtox:someone@example.com", navigation_outcome::nothing, true},
        // The window serves no "asset" scheme.
        {"asset://localhost/index.html", navigation_outcome::nothing, true},
    };
    for (const auto& row : rows) {
        const auto parsed = url::parse(row.url);
        ASSERT_TRUE(parsed.ok()) << row.url;
        EXPECT_EQ(classify_navigation(*parsed, *planner), row.outcome) << row.url << " -> " << parsed->href();
        EXPECT_EQ(!names_local_file(parsed->href(), *parsed), row.opens) << row.url;
    }
}

TEST(open_externally, hands_over_addresses_and_nothing_that_names_a_local_entry) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "zuvo-open-externally";
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "tool";
    std::ofstream(program) << "#!/bin/sh\n";
    struct row {
        std::string text;
        bool opened;
    };
    const std::vector<row> rows = {
        {"https://example.com/a?b#c", true},
        {"mailto:x@example.com", true},
        {"tel:+4930123456", true},
        {"zuvo-desktop://auth?token=t&state=s", false},
        {"smb://fileserver/share", false},
        {"view-source:https://example.com/", false},
        {"about:blank", false},
        {"file://" + program.string(), false},
        {"FILE://" + folder.string(), false},
        {"C:/Windows/System32/calc.exe", false},
        {"C:\\Windows\\System32\\calc.exe", false},
        {"c:/Users", false},
        {"z:", false},
        {program.string(), false},
        {folder.string() + "/", false},
        {"not a url", false},
    };
    for (const auto& r : rows) {
        headless_program program;
        open_externally(program.handle(), r.text);
        EXPECT_EQ(program.opened(), r.opened ? std::vector<std::string>{r.text} : std::vector<std::string>{}) << r.text;
    }
    std::filesystem::remove_all(folder);
}

enum class effect { none, opened, hand_off };

struct frame_row {
    std::string url;
    navigation_frame frame;
    bool gesture;
    navigation_verdict verdict;
    effect outcome;
};

TEST(decide_framed_navigation, keeps_frames_from_acting_for_the_page) {
    const std::string planner = origin();
    const auto unknown = navigation_frame::unknown;
    const auto sub = navigation_frame::sub;
    const auto main = navigation_frame::main;
    const std::vector<frame_row> rows = {
        // What the window keeps loads in any frame.
        {planner + "/trips", unknown, false, navigation_verdict::allow, effect::none},
        {"about:srcdoc", unknown, false, navigation_verdict::allow, effect::none},
        {"data:text/html,x", sub, false, navigation_verdict::allow, effect::none},
        // Until the frame is known, nothing outside is started without a gesture.
        {"mailto:a@example.com", unknown, false, navigation_verdict::wait_for_frame, effect::none},
        {"tel:+4930123456", unknown, false, navigation_verdict::wait_for_frame, effect::none},
        // Schemes that never leave the program are refused at once, gesture or not.
        {"zuvo-desktop://open?path=/settings", unknown, false, navigation_verdict::refuse, effect::none},
        {"zuvo-desktop://open?path=/settings", unknown, true, navigation_verdict::refuse, effect::none},
        {"smb://fileserver/share", unknown, true, navigation_verdict::refuse, effect::none},
        {"https://example.com/", unknown, false, navigation_verdict::wait_for_frame, effect::none},
        {"https://example.com/", unknown, true, navigation_verdict::wait_for_frame, effect::none},
        {"https://accounts.google.com/gsi/button?x=1", unknown, false, navigation_verdict::wait_for_frame, effect::none},
        {"https://accounts.google.com/", unknown, true, navigation_verdict::wait_for_frame, effect::none},
        {planner + "/desktop/login?state=s", unknown, false, navigation_verdict::wait_for_frame, effect::none},
        // A user's gesture may open a non-web address, from the page or from a frame.
        {"mailto:a@example.com", unknown, true, navigation_verdict::refuse, effect::opened},
        {"tel:+4930123456", unknown, true, navigation_verdict::refuse, effect::opened},
        // The hand-off's own step runs with the host's gesture.
        {planner + "/desktop/login?state=s", unknown, true, navigation_verdict::refuse, effect::opened},
        // Local files never, gesture or not.
        {"file:///usr/bin/xterm", unknown, true, navigation_verdict::refuse, effect::none},
        {"C:/Windows/System32/calc.exe", unknown, true, navigation_verdict::refuse, effect::none},
        {"C:/Windows/System32/calc.exe", unknown, false, navigation_verdict::refuse, effect::none},
        // Known to be a frame: web addresses load there, nothing else does, nothing is started.
        {"https://example.com/embed", sub, false, navigation_verdict::allow, effect::none},
        {"https://accounts.google.com/gsi/button", sub, false, navigation_verdict::allow, effect::none},
        {planner + "/desktop/login?state=s", sub, false, navigation_verdict::allow, effect::none},
        {"tel:+4930123456", sub, false, navigation_verdict::refuse, effect::none},
        {"zuvo-desktop://open?path=/settings", sub, false, navigation_verdict::refuse, effect::none},
        // Known to be the main frame: the navigation rules.
        {"https://example.com/", main, false, navigation_verdict::refuse, effect::opened},
        {"tel:+4930123456", main, false, navigation_verdict::refuse, effect::opened},
        {"https://accounts.google.com/", main, false, navigation_verdict::refuse, effect::hand_off},
        {planner + "/desktop/login?state=s", main, false, navigation_verdict::refuse, effect::opened},
        {planner + "/plan", main, false, navigation_verdict::allow, effect::none},
    };
    for (const auto& row : rows) {
        headless_program program;
        auto& window = program.main();
        const std::size_t scripts_before = window.scripts.size();
        const std::string shown_before = window.current_url;
        const auto parsed = url::parse(row.url);
        ASSERT_TRUE(parsed.ok()) << row.url;
        const std::string where = row.url + " frame " + std::to_string(static_cast<int>(row.frame)) +
                                  (row.gesture ? " with gesture" : "");
        launch_limit launches;
        EXPECT_EQ(decide_framed_navigation(program.handle(), *parsed, row.frame, {launches, {row.gesture, 1}}),
                  row.verdict)
            << where;
        EXPECT_EQ(program.opened(), row.outcome == effect::opened ? std::vector<std::string>{parsed->href()}
                                                                : std::vector<std::string>{})
            << where;
        EXPECT_EQ(window.scripts.size() > scripts_before, row.outcome == effect::hand_off) << where;
        if (row.outcome == effect::hand_off) {
            EXPECT_EQ(window.scripts.back(), sign_in_script) << where;
        }
        EXPECT_TRUE(window.navigations.empty()) << where;
        EXPECT_EQ(window.current_url, shown_before) << where;
    }
}

TEST(decide_framed_navigation, reaches_the_window_through_its_navigation_hook) {
    headless_program program;
    auto& window = program.main();
    EXPECT_EQ(window.page_navigates({"https://example.com/", navigation_frame::sub, false}), navigation_verdict::allow);
    EXPECT_EQ(window.page_navigates({"not a url", navigation_frame::main, true}), navigation_verdict::refuse);
    EXPECT_EQ(window.page_navigates({origin() + "/trips", navigation_frame::main, false}), navigation_verdict::allow);
    EXPECT_EQ(window.current_url, origin() + "/trips");
    EXPECT_TRUE(program.opened().empty());
}

}  // namespace
}  // namespace zuvo::navigation
