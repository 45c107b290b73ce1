// What the main window shows in place of a failed main-frame load: the start-up page reopening a
// planner page the network kept from loading, and the engine's own behaviour for everything else.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "build_settings.h"
#include "src/startup/offline_page.h"
#include "src/startup/setup.h"
#include "tests/helpers/headless_program_build.h"

namespace zuvo::lib {
namespace {

using fw::load_failure;

const std::string reopening = std::string(zuvo::testing::built_in_start_page) + "?reopen=";

url::url parsed(const std::string& text) {
    auto made = url::parse(text);
    EXPECT_TRUE(made.ok()) << text;
    return *made;
}

TEST(is_network_failure, is_true_for_what_a_later_try_may_cure) {
    const std::vector<std::pair<load_failure, bool>> rows = {
        {load_failure::unreachable, true}, {load_failure::timed_out, true}, {load_failure::tls, true},
        {load_failure::cancelled, false},  {load_failure::policy, false},   {load_failure::plugin, false},
        {load_failure::download, false},   {load_failure::other, false},
    };
    for (const auto& [kind, expected] : rows) EXPECT_EQ(is_network_failure(kind), expected) << static_cast<int>(kind);
}

struct failed_row {
    std::string url;
    load_failure kind;
    std::optional<std::string> page;  // what follows `reopening`, or nothing: the engine's own page
};

TEST(page_for_failed_load, reopens_only_pages_of_the_planner_origin_after_a_network_failure) {
    const url::url planner = parsed("https://app.zuvojourneys.com");
    const std::vector<failed_row> rows = {
        {"https://app.zuvojourneys.com/trips", load_failure::unreachable, "%2Ftrips"},
        {"https://app.zuvojourneys.com/trips", load_failure::timed_out, "%2Ftrips"},
        {"https://app.zuvojourneys.com/trips", load_failure::tls, "%2Ftrips"},
        // The query and fragment come along; user info does not.
        {"https://app.zuvojourneys.com/plan?from=link&x=a+b#notes", load_failure::unreachable,
         "%2Fplan%3Ffrom%3Dlink%26x%3Da%2Bb%23notes"},
        {"https://user:secret@app.zuvojourneys.com/trips", load_failure::unreachable, "%2Ftrips"},
        {"https://app.zuvojourneys.com:443/", load_failure::unreachable, "%2F"},
        {"https://app.zuvojourneys.com/caf%C3%A9 x", load_failure::unreachable, "%2Fcaf%25C3%25A9%2520x"},
        // No network failure: the engine's own behaviour.
        {"https://app.zuvojourneys.com/trips", load_failure::cancelled, std::nullopt},
        {"https://app.zuvojourneys.com/trips", load_failure::policy, std::nullopt},
        {"https://app.zuvojourneys.com/trips", load_failure::plugin, std::nullopt},
        {"https://app.zuvojourneys.com/trips", load_failure::download, std::nullopt},
        {"https://app.zuvojourneys.com/trips", load_failure::other, std::nullopt},
        // Not a page of the planner origin, which the start-up page could not reopen.
        {"https://eu.app.zuvojourneys.com/trips", load_failure::unreachable, std::nullopt},
        {"http://app.zuvojourneys.com/trips", load_failure::unreachable, std::nullopt},
        {"https://app.zuvojourneys.com:8443/trips", load_failure::unreachable, std::nullopt},
        {"https://app.zuvojourneys.com.evil.example/trips", load_failure::unreachable, std::nullopt},
        {"https://evil.example/trips", load_failure::unreachable, std::nullopt},
        // The desktop login never loads in the window.
        {"https://app.zuvojourneys.com/desktop/login?state=S", load_failure::unreachable, std::nullopt},
        // The built-in pages themselves, so a failure there never leads back to them.
        {zuvo::testing::built_in_start_page, load_failure::unreachable, std::nullopt},
        {reopening + "%2Ftrips", load_failure::unreachable, std::nullopt},
        {"about:blank", load_failure::unreachable, std::nullopt},
        {"data:text/html,x", load_failure::unreachable, std::nullopt},
    };
    for (const auto& row : rows) {
        const auto page = page_for_failed_load(parsed(row.url), row.kind, planner);
        const auto expected = row.page ? std::optional(std::string(reopening) + *row.page) : std::nullopt;
        EXPECT_EQ(page, expected) << row.url << " kind " << static_cast<int>(row.kind);
    }
}

TEST(start_page_reopening, form_encodes_the_page_into_the_start_up_page_s_query) {
    EXPECT_EQ(start_page_reopening("/trips?from=link#notes"),
              std::string(reopening) + "%2Ftrips%3Ffrom%3Dlink%23notes");
    EXPECT_EQ(start_page_reopening("/a b&c=d"), std::string(reopening) + "%2Fa+b%26c%3Dd");
}

TEST(main_window_options, the_failed_load_hook_names_the_reopening_start_up_page) {
    auto built = testing::build_headless_program(::testing::TempDir(), {"/opt/zuvo/zuvo-desktop"}, true);
    ASSERT_TRUE(built.app) << built.failure;
    auto* main = built.backend->window_by_label("main");
    ASSERT_NE(main, nullptr);
    const auto& hook = main->options().on_load_failed;
    ASSERT_TRUE(hook);
    const std::string origin = build::desktop_origin;
    EXPECT_EQ(hook(origin + "/trips", load_failure::unreachable), std::string(reopening) + "%2Ftrips");
    EXPECT_EQ(hook(origin + "/trips", load_failure::cancelled), std::nullopt);
    EXPECT_EQ(hook(main->options().url, load_failure::unreachable), std::nullopt);
    EXPECT_EQ(hook("not a url", load_failure::unreachable), std::nullopt);

    // The window goes to it through its navigation hook, which keeps the built-in page.
    EXPECT_TRUE(main->fail_load(origin + "/plan?x=1", load_failure::timed_out));
    EXPECT_EQ(main->navigations, (std::vector<std::string>{std::string(reopening) + "%2Fplan%3Fx%3D1"}));
    EXPECT_EQ(main->current_url, std::string(reopening) + "%2Fplan%3Fx%3D1");
    EXPECT_FALSE(main->fail_load(main->current_url, load_failure::unreachable));
    EXPECT_EQ(main->navigations.size(), 1u);
}

}  // namespace
}  // namespace zuvo::lib
