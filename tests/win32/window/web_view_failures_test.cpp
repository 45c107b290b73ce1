// When the engine fails under the Windows web view, and what pages ask beyond their own page: a
// crashed or hung page comes back within the crash loop limit, then the start-up page's notice;
// a lost browser process means a new engine for the same view; dialogs, downloads and
// permissions are answered as the window answers one it does not show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_settings.h"
#include "src/startup/setup.h"
#include "standin_program.h"

namespace zuvo::testing {
namespace {

const std::string planner = build::desktop_origin;

// Yields a default value when nothing was asked, so that a comparison fails instead of back()
// being called on an empty vector.
standin::asked_navigation last_asked() {
    const auto asked = standin::navigations_asked();
    return asked.empty() ? standin::asked_navigation{} : asked.back();
}

TEST(web_view_crashed_page, is_reloaded_until_the_limit_then_shows_the_offline_notice) {
    standin_program program;
    show_page(planner + "/trips");
    const int environments = standin::environments_created();
    // Exits and hangs count towards the same limit: these three failures are each reloaded, and
    // the fourth, raised after the loop, is not.
    for (const auto kind : {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
                            COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE,
                            COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED}) {
        const std::size_t before = standin::navigations_asked().size();
        standin::raise_process_failed(kind);
        standin::pump();
        // Pumped and counted one failure at a time, so each must cause exactly one navigation.
        ASSERT_EQ(standin::navigations_asked().size(), before + 1);
        EXPECT_TRUE(last_asked().reload) << "the page comes back in its own history entry";
        EXPECT_EQ(last_asked().url, planner + "/trips");
    }
    // One crash too many within the minute: the start-up page waits for the user's Try again.
    standin::raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
    standin::pump();
    // The notice is a plain navigation to another address, since a reload would bring the crashing
    // page back.
    EXPECT_FALSE(last_asked().reload);
    EXPECT_EQ(last_asked().url, "http://shell.localhost/index.html#offline");
    EXPECT_EQ(standin::environments_created(), environments) << "no new engine for a page's crash";
}

TEST(web_view_crashed_page, a_failure_that_cost_the_top_page_nothing_changes_nothing) {
    standin_program program;
    show_page(planner + "/trips");
    const std::size_t before = standin::navigations_asked().size();
    // These processes serve embedded frames, graphics and helper work; the top document's renderer
    // is still running, and a reload would throw away its state.
    for (const auto kind : {COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED,
                            COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED,
                            COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED})
        standin::raise_process_failed(kind);
    standin::pump();
    EXPECT_EQ(standin::navigations_asked().size(), before);
    EXPECT_EQ(standin::current_source(), planner + "/trips");
}

TEST(web_view_lost_engine, the_window_attaches_a_new_one_which_is_set_up_and_shows_the_page_again) {
    standin_program program;
    show_page(planner + "/trips");
    const std::size_t scripts = standin::document_scripts().size();
    // Leaves only the replacement's work to be counted, so one controller below means one new
    // engine and not the first one as well.
    standin::reset();
    standin::raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
    // Waits for the page to be asked for again, because a single pump may not be enough for an
    // engine to be created. The checks below expect its set-up to be done by then.
    ASSERT_TRUE(pump_until([] { return !standin::navigations_asked().empty(); }));
    EXPECT_EQ(standin::controllers_created(), 1);
    EXPECT_EQ(standin::user_agent(), lib::desktop_user_agent(program.handle().config().version_text));
    // Fewer scripts would leave pages without part of their set-up, and more would mean that some
    // were added twice.
    EXPECT_EQ(standin::document_scripts().size(), scripts);
    const auto asked = standin::navigations_asked();
    // The page is asked for once, not once by the window and again by the new engine's start.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].url, planner + "/trips");
    // The new engine's page passes the policy as any other.
    EXPECT_TRUE(standin::raise_navigation("https://example.com/", 0, true).cancelled);
    EXPECT_EQ(program.opened(), std::vector<std::string>{"https://example.com/"});
}

TEST(web_view_content, script_dialogs_are_dismissed_but_a_question_about_leaving_is_answered_leave) {
    standin_program program;
    show_page(planner + "/trips");
    struct row {
        COREWEBVIEW2_SCRIPT_DIALOG_KIND kind;
        bool accepted;
    };
    // Dismissing a confirm gives the page's script false and a prompt gives it null, so the page
    // is never told that the user agreed. Accepting the beforeunload question lets the navigation
    // go on; dismissing it would keep the window on the page.
    for (const auto& r : {row{COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT, false}, row{COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, false},
                          row{COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT, false},
                          row{COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD, true}}) {
        const auto outcome = standin::raise_script_dialog(r.kind, planner + "/trips", "Delete the trip?");
        EXPECT_TRUE(outcome.raised) << "the engine's own dialogs are off";
        EXPECT_EQ(outcome.accepted, r.accepted) << r.kind;
    }
}

TEST(web_view_content, downloads_are_cancelled_and_permissions_denied) {
    standin_program program;
    show_page(planner + "/trips");
    const auto download = standin::raise_download(planner + "/trips", planner + "/export/trips.ics");
    EXPECT_TRUE(download.raised);
    EXPECT_TRUE(download.cancelled);
    // Cancelling stops the transfer, while handled keeps the engine from showing its own download
    // window.
    EXPECT_TRUE(download.handled);
    // Four kinds, each with and without a user gesture, make eight requests. The expected state is
    // an outright denial, as the default state would leave the engine to ask the user.
    for (const auto kind : {COREWEBVIEW2_PERMISSION_KIND_CAMERA, COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION,
                            COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ})
        for (const bool gesture : {false, true})
            EXPECT_EQ(standin::raise_permission(planner + "/trips", kind, gesture), COREWEBVIEW2_PERMISSION_STATE_DENY)
                << kind;
}

}  // namespace
}  // namespace zuvo::testing
