// What the Windows web view gives every page: the engine's settings and the desktop user agent,
// the page scripts for the top document only (registered in order before the first navigation),
// and the start-up page served by the local asset host from the asset table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/host_script.h"
#include "framework/win32/document_scripts.h"
#include "src/startup/setup.h"
#include "standin_program.h"

namespace zuvo::testing {
namespace {

TEST(web_view_set_up, has_the_release_settings_and_the_desktop_user_agent) {
    standin_program program;
    const auto settings = standin::settings();
    EXPECT_TRUE(settings.script_enabled);
    EXPECT_TRUE(settings.web_message_enabled);
    EXPECT_FALSE(settings.default_script_dialogs_enabled);
    EXPECT_FALSE(settings.status_bar_enabled);
    EXPECT_FALSE(settings.dev_tools_enabled);
    EXPECT_TRUE(settings.default_context_menus_enabled);
    EXPECT_FALSE(settings.zoom_control_enabled);
    EXPECT_TRUE(settings.built_in_error_page_enabled);
    EXPECT_FALSE(settings.host_objects_allowed);
    EXPECT_EQ(standin::user_agent(), lib::desktop_user_agent(program.handle().config().version_text));
    EXPECT_EQ(standin::parent_window(), program.main()->handle());
}

// Written out here, not taken from the backend: what the engine is given must be exactly this.
std::string guarded(const std::string& script) { return "if (window === window.top) {\n" + script + "\n}"; }

TEST(web_view_page_scripts, are_registered_in_order_each_for_the_top_document_only) {
    standin_program program;
    const auto& options = program.options();
    std::vector<std::string> expected;
    for (const auto& script : options.init_scripts) expected.push_back(guarded(script));
    for (const auto& script : options.host_scripts)
        expected.push_back(guarded(fw::call_with_host_function(script, fw::win32::web_message_host_function)));
    ASSERT_EQ(options.init_scripts.size(), 2u);
    ASSERT_FALSE(options.host_scripts.empty());
    std::vector<std::string> registered;
    for (const auto& script : standin::document_scripts()) {
        EXPECT_FALSE(script.removed);
        registered.push_back(script.script);
    }
    EXPECT_EQ(registered, expected);
}

TEST(web_view_page_scripts, the_guard_is_the_condition_the_engine_evaluates_first) {
    // The wrapped text starts with the guard itself: nothing of the script comes before it, so in a
    // frame the engine evaluates the condition and skips the whole block.
    EXPECT_EQ(fw::top_frame_guard, "window === window.top");
    const std::string wrapped = fw::top_frame_only("var x = 1; // closing comment");
    EXPECT_EQ(wrapped, "if (window === window.top) {\nvar x = 1; // closing comment\n}");
}

TEST(web_view_page_scripts, the_first_navigation_waits_for_every_registration) {
    standin_program program(/*load_first_page=*/false);
    const std::size_t scripts = program.options().init_scripts.size() + program.options().host_scripts.size();
    // Each turn of the queue: no navigation is asked for before every script has been taken.
    ASSERT_TRUE(pump_until([&] {
        EXPECT_TRUE(standin::navigations_asked().empty() || standin::document_scripts().size() == scripts);
        return !standin::navigations_asked().empty();
    }));
    const auto asked = standin::navigations_asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].url, "http://shell.localhost/index.html");
    EXPECT_EQ(standin::document_scripts().size(),
              program.options().init_scripts.size() + program.options().host_scripts.size());
}

TEST(web_view_page_scripts, run_in_frames_too_where_the_guard_keeps_them_idle) {
    standin_program program;
    const int frame = standin::create_frame("embedded", 0);
    EXPECT_FALSE(standin::raise_navigation("https://example.com/", frame, false).cancelled);
    bool ran_in_frame = false;
    for (const auto& run : standin::document_script_runs()) ran_in_frame = ran_in_frame || run.frame_id == frame;
    // The engine runs them there (as documented); each one's text is the guarded form.
    EXPECT_TRUE(ran_in_frame);
    for (const auto& script : standin::document_scripts())
        EXPECT_EQ(script.script.rfind("if (window === window.top) {\n", 0), 0u);
}

TEST(web_view_start_up_page, is_served_from_the_asset_table_by_the_local_asset_host) {
    standin_program program;
    const auto& config = program.handle().config();
    const auto filters = standin::resource_filters();
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].uri, "http://shell.localhost/*");
    EXPECT_EQ(filters[0].context, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    EXPECT_EQ(standin::navigations_asked().at(0).url, "http://shell.localhost/index.html");

    const auto page = standin::served("http://shell.localhost/index.html");
    EXPECT_TRUE(page.answered);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.content_type, "text/html");
    EXPECT_EQ(page.body, config.asset("/index.html").value_or("missing"));
    EXPECT_EQ(standin::current_source(), "http://shell.localhost/index.html");
    // Shown once its first page has loaded.
    EXPECT_TRUE(::IsWindowVisible(program.main()->handle()));
}

TEST(web_view_start_up_page, the_lookup_falls_back_as_the_asset_host_does) {
    standin_program program;
    const auto& config = program.handle().config();
    const std::string index = config.asset("/index.html").value_or("missing");
    const std::string logo = config.asset("/logo.png").value_or("missing");
    struct row {
        std::string url;
        std::string type;
        std::string body;
    };
    const std::vector<row> rows = {
        {"http://shell.localhost/logo.png", "image/png", logo},
        {"http://shell.localhost/logo.png?v=2#top", "image/png", logo},
        {"http://shell.localhost/logo.png/", "image/png", logo},
        {"http://shell.localhost/index", "text/html", index},
        {"http://shell.localhost/", "text/html", index},
        {"http://shell.localhost/missing.js", "text/html", index},
        {"http://shell.localhost/%69ndex.html", "text/html", index},
    };
    for (const auto& r : rows) {
        const auto served = standin::fetch(r.url, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE);
        EXPECT_TRUE(served.answered) << r.url;
        EXPECT_EQ(served.status, 200) << r.url;
        EXPECT_EQ(served.content_type, r.type) << r.url;
        EXPECT_EQ(served.body, r.body) << r.url;
    }
    // The loopback name at another port is no address of the host: the engine does not ask.
    EXPECT_FALSE(standin::fetch("http://shell.localhost:8080/logo.png", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE).answered);
    EXPECT_FALSE(standin::fetch("https://shell.localhost/logo.png", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE).answered);
}

}  // namespace
}  // namespace zuvo::testing
