// The fatal ends of start-up: the message on standard error, then an abort with no clean-up.
#include <gtest/gtest.h>

#include "framework/headless/headless_platform.h"
#include "helpers/temp_folder.h"
#include "src/startup/run_application.h"

namespace zuvo::lib {
namespace {

launch launch_with_sections(std::map<std::string, nlohmann::json> overrides) {
    auto configuration = config::assemble_configuration();
    EXPECT_TRUE(configuration.ok());
    launch started{std::move(*configuration), {"/opt/zuvo/zuvo-desktop"}, nullptr};
    for (auto& [name, section] : overrides) started.configuration.sections[name] = std::move(section);
    return started;
}

std::unique_ptr<fw::headless::headless_platform> headless() {
    return std::make_unique<fw::headless::headless_platform>(::testing::TempDir());
}

TEST(fatal_death, a_wrong_shaped_section_ends_with_error_while_running) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const zuvo::testing::private_tmpdir child_leftovers;
    struct row {
        std::string component;
        nlohmann::json section;
    };
    const std::vector<row> rows = {
        {"deep-link", {{"desktop", {{"schemes", "zuvo-desktop"}}}}},
        {"deep-link", nlohmann::json::array()},
        {"updater", {{"endpoints", {"http://insecure.example/latest.json"}}}},
        {"updater", {{"endpoints", "https://not-a-list.example/"}}},
        {"window-state", "not a map"},
    };
    for (const auto& r : rows) {
        auto started = launch_with_sections({{r.component, r.section}});
        EXPECT_DEATH(run_application(started, headless()), "^error while running ZUVO: .*" + r.component) << r.section;
    }
}

TEST(fatal_death, an_insecure_endpoint_is_refused_with_its_message) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const zuvo::testing::private_tmpdir child_leftovers;
    auto started = launch_with_sections({{"updater", {{"endpoints", {"http://insecure.example/latest.json"}}}}});
    EXPECT_DEATH(run_application(started, headless()),
                 "The configured updater endpoint must use a secure protocol like `https`\\.");
}

TEST(fatal_death, a_failing_set_up_ends_with_failed_to_setup_app) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const zuvo::testing::private_tmpdir child_leftovers;
    auto started = launch_with_sections({});
    auto backend = headless();
    backend->window_creation_error = "cannot create the data folder /nowhere: Permission denied";
    EXPECT_DEATH(run_application(started, std::move(backend)),
                 "^Failed to setup app: cannot create the data folder /nowhere: Permission denied");
}

// Any text on one line. GoogleTest's regular expressions on Windows have no bracket expressions;
// there '.' matches anything but a line end, as [^\n] does.
#if defined(_WIN32)
const std::string within_line = ".*";
#else
const std::string within_line = "[^\n]*";
#endif

TEST(fatal_death, once_the_event_loop_exists_the_message_is_shown_to_the_user_before_the_end) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const zuvo::testing::private_tmpdir child_leftovers;
    const std::string reason = "cannot create the data folder /nowhere: Permission denied";
    struct row {
        std::map<std::string, nlohmann::json> sections;
        std::string window_creation_error;
        std::string message;
    };
    const std::vector<row> rows = {
        {{}, reason, "Failed to setup app: " + reason},
        {{{"window-state", "not a map"}}, "", "error while running ZUVO: " + within_line + "window-state" + within_line},
    };
    for (const auto& r : rows) {
        auto started = launch_with_sections(r.sections);
        auto backend = headless();
        backend->window_creation_error = r.window_creation_error;
        // Standard error first (a dialog might never be closed), then the user's notice.
        EXPECT_DEATH(run_application(started, std::move(backend)), "^" + r.message + "\nshown as ZUVO: " + r.message + "\n$");
    }
}

}  // namespace
}  // namespace zuvo::lib
