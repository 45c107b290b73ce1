// The grant table: which command, window and page may call what.
#include <gtest/gtest.h>

#include "framework/local_assets.h"
#include "src/config/grant_table.h"

namespace zuvo::config {
namespace {

// Six entries are what two commands times three page sources (local, app, qa) come to, so a
// command or origin added to the table changes this count. The table is dereferenced only after
// ok() has passed, because ASSERT_TRUE leaves the test on failure.
TEST(grant_table, allows_the_two_window_commands_from_local_and_planner_pages_only) {
    auto table = build_grant_table("https://app.zuvojourneys.com", "https://qa.zuvojourneys.com");
    ASSERT_TRUE(table.ok()) << table.message();
    ASSERT_EQ(table->size(), 6u);

    struct row {
        std::string command, label, page;
        bool allowed;
    };
    const std::string drag = "plugin:window|start_dragging";
    const std::string toggle = "plugin:window|internal_toggle_maximize";
    // Taken from the helper because the local address differs by platform: http on Windows, the
    // zuvo-shell scheme elsewhere. That is why the http address of the same host is allowed in one
    // branch below and refused in the other.
    const std::string local_page = fw::local_asset_url("index.html");
    // Many refused rows change one part of an allowed call: http for https, www or sub.app for
    // app, port 8443, label mainx, or the command in capitals. A failing row therefore points at
    // the part that is no longer compared exactly.
    const std::vector<row> rows = {
        {drag, "main", local_page, true},
        {toggle, "main", local_page, true},
#ifdef _WIN32
        // The local asset host is local at the one address the engine answers itself.
        {drag, "main", "http://shell.localhost:80/logo.png", true},
        {drag, "main", "http://shell.localhost:8080/", false},
        {toggle, "main", "https://shell.localhost/index.html", false},
        {drag, "main", "zuvo-shell://shell.localhost/index.html", false},
#else
        {drag, "main", "http://shell.localhost/index.html", false},
#endif
        {drag, "main", "https://app.zuvojourneys.com/dashboard", true},
        {toggle, "main", "https://app.zuvojourneys.com/trips?x=1#y", true},
        {drag, "main", "https://qa.zuvojourneys.com/", true},
        {drag, "main", "http://app.zuvojourneys.com/dashboard", false},
        {drag, "main", "https://www.zuvojourneys.com/dashboard", false},
        {drag, "main", "https://sub.app.zuvojourneys.com/", false},
        {drag, "main", "https://app.zuvojourneys.com:8443/", false},
        {drag, "main", "https://app.zuvojourneys.com.evil.example/", false},
        {drag, "main", "data:text/html,hi", false},
        {drag, "main", "about:blank", false},
        {drag, "main", "blob:https://app.zuvojourneys.com/1234", false},
        {drag, "other", "https://app.zuvojourneys.com/", false},
        {drag, "mainx", local_page, false},
        {"plugin:window|START_DRAGGING", "main", "https://app.zuvojourneys.com/", false},
        {"plugin:opener|open_url", "main", "https://app.zuvojourneys.com/", false},
        {"plugin:process|exit", "main", local_page, false},
        {"plugin:window-state|save_window_state", "main", "https://app.zuvojourneys.com/", false},
        {"plugin:updater|download_and_install", "main", "https://app.zuvojourneys.com/", false},
        {"plugin:window|close", "main", "https://app.zuvojourneys.com/", false},
        {drag, "main", "not a url", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(allows(*table, {r.command, r.label, r.page}), r.allowed) << r.command << " " << r.label << " " << r.page;
}

TEST(grant_table, keeps_a_non_default_port_of_the_origin) {
    EXPECT_EQ(*https_pages_pattern("https://localhost:47813"), "https://localhost:47813/*");
    EXPECT_EQ(*https_pages_pattern("https://app.zuvojourneys.com"), "https://app.zuvojourneys.com/*");
    auto table = build_grant_table("https://localhost:47813", "https://127.0.0.1:47813");
    ASSERT_TRUE(table.ok()) << table.message();
    EXPECT_TRUE(allows(*table, {"plugin:window|start_dragging", "main", "https://localhost:47813/plan"}));
    // An https address without a port means 443, which is not 47813, so the same host and path are
    // refused.
    EXPECT_FALSE(allows(*table, {"plugin:window|start_dragging", "main", "https://localhost/plan"}));
}

// A pattern has to cover the whole text: "main" does not match "main2". A star takes a run of
// characters, while a question mark takes exactly one, so "m?in" has nothing left for its "i" in
// "min".
TEST(glob, matches_labels) {
    EXPECT_TRUE(glob_matches("main", "main"));
    EXPECT_FALSE(glob_matches("main", "main2"));
    EXPECT_TRUE(glob_matches("ma*", "main"));
    EXPECT_TRUE(glob_matches("m?in", "main"));
    EXPECT_FALSE(glob_matches("m?in", "min"));
}

}  // namespace
}  // namespace zuvo::config
