// The set-up step on the headless backend: the main window's properties, its hooks, and the
// order of what follows its creation.
#include <gtest/gtest.h>

#include "build_settings.h"
#include "tests/helpers/headless_program_build.h"
#include "tests/helpers/temp_folder.h"
#include "src/page_scripts/page_scripts.h"

namespace zuvo::lib {
namespace {

TEST(desktop_user_agent, is_the_fixed_base_then_the_version) {
    EXPECT_EQ(base_user_agent.size(), 125u);
    EXPECT_EQ(desktop_user_agent("2.9.0"),
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 "
              "Safari/537.36 Edg/131.0.0.0 ZUVODesktop/2.9.0");
}

struct program_fixture : ::testing::Test {
    fw::headless::headless_platform* backend = nullptr;

    result<fw::application> build(std::vector<std::string> arguments = {"/opt/zuvo/zuvo-desktop"}) {
        auto built = testing::build_headless_program(::testing::TempDir(), std::move(arguments), false);
        backend = built.backend;
        if (!built.app) return fail(built.failure);
        return std::move(*built.app);
    }
};

TEST_F(program_fixture, setup_creates_the_main_window_on_the_start_up_page) {
    auto app = build();
    ASSERT_TRUE(app.ok()) << app.message();
    ASSERT_TRUE(setup(app->handle()).ok());
    auto* main = backend->window_by_label("main");
    ASSERT_NE(main, nullptr);
    const auto& options = main->options();
    EXPECT_EQ(options.url, zuvo::testing::built_in_start_page);
    EXPECT_EQ(options.title, "ZUVO");
    EXPECT_EQ(options.inner_size.width, 1320);
    EXPECT_EQ(options.inner_size.height, 860);
    EXPECT_EQ(options.min_inner_size.width, 880);
    EXPECT_EQ(options.min_inner_size.height, 600);
    EXPECT_EQ(options.user_agent, desktop_user_agent("2.9.0"));
    ASSERT_GE(options.init_scripts.size(), 2u);
    EXPECT_EQ(options.init_scripts[0], window::shortcut_script);
    EXPECT_EQ(options.init_scripts[1], window::bridge_script(build::desktop_origin, "/dashboard", "2.9.0"));
    EXPECT_EQ(backend->os_.registered_schemes, (std::vector<std::string>{"zuvo-desktop"}));
    EXPECT_EQ(backend->background_tasks.size(), 1u) << "the update task is started once";
}

TEST_F(program_fixture, a_finished_page_load_shows_the_main_window) {
    auto app = build();
    ASSERT_TRUE(app.ok());
    ASSERT_TRUE(setup(app->handle()).ok());
    auto* main = backend->window_by_label("main");
    ASSERT_TRUE(main->hide().ok());
    main->options().on_page_load(*main, "zuvo-shell://shell.localhost/index.html", fw::page_load_event::started);
    EXPECT_FALSE(main->visible);
    main->options().on_page_load(*main, "zuvo-shell://shell.localhost/index.html", fw::page_load_event::finished);
    EXPECT_TRUE(main->visible);
    // A failure to show is dropped.
    main->fail_operation("show");
    main->options().on_page_load(*main, "x", fw::page_load_event::finished);
}

TEST_F(program_fixture, window_creation_failure_is_the_setup_error) {
    auto app = build();
    ASSERT_TRUE(app.ok());
    backend->window_creation_error = "the web engine is missing";
    auto done = setup(app->handle());
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.message(), "the web engine is missing");
}

TEST_F(program_fixture, a_wrong_shaped_section_stops_the_build_naming_the_component) {
    // An application that failed to build is not released; what it made goes with this folder.
    const zuvo::testing::private_tmpdir abandoned;
    auto platform = std::make_unique<fw::headless::headless_platform>(::testing::TempDir());
    auto configuration = config::assemble_configuration();
    ASSERT_TRUE(configuration.ok());
    auto framework = framework_config(*configuration, platform->os());
    framework.sections["deep-link"] = {{"desktop", {{"schemes", "zuvo-desktop"}}}};
    auto app = make_builder().build(std::move(framework), std::move(platform), {"/opt/zuvo/zuvo-desktop"});
    ASSERT_FALSE(app.ok());
    EXPECT_NE(app.message().find("deep-link"), std::string::npos) << app.message();
}

}  // namespace
}  // namespace zuvo::lib
