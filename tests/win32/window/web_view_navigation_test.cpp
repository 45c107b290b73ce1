// Both rule tables of the navigation policy through the Windows web view on the stand-in engine:
// every row in the main frame, in a frame and in a frame inside it, with and without a user's
// gesture. The engine tells the frame when it asks, so nothing ever waits for one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_settings.h"
#include "src/navigation/sign_in.h"
#include "standin_program.h"

namespace zuvo::testing {
namespace {

const std::string planner = build::desktop_origin;
// The origin without its scheme, so that rows can put other schemes, subdomains and lookalike
// endings around it. This needs an origin with "://" in it and nothing after the host, and
// `planner` has to stay defined first, as objects in one file are initialised in order.
const std::string planner_host = planner.substr(planner.find("://") + 3);

// `none` stands both for an address that simply loads and for one refused in silence; the row's
// other columns tell the two apart.
enum class effect { none, opened, hand_off };

struct navigation_row {
    std::string url;
    bool main_stays;  // the main frame loads it
    effect outcome;   // what else happens when the main frame asks
    bool frame_stays; // a frame loads it (a frame never opens anything or starts the hand-off)
};

// The lookalike hosts each catch a different careless comparison: the planner's host followed by
// "evil.example" passes a test of the beginning only, and "not" put before the host passes a test
// of the ending that forgets the dot.
const std::vector<navigation_row>& navigation_rows() {
    // The login path is matched whole: /desktop/login leaves the window with or without a query,
    // while /desktop/login/ and /desktop/loginx load like any planner page.
    static const std::vector<navigation_row> rows = {
        {"about:blank", true, effect::none, true},
        {"data:text/html,hello", true, effect::none, true},
        {"blob:" + planner + "/0f1e", true, effect::none, true},
        // The local asset host, at the one address the engine answers itself.
        {"http://shell.localhost/index.html", true, effect::none, true},
        {"http://shell.localhost/logo.png?v=2", true, effect::none, true},
        // At any other port it is a loopback name: any host's rules.
        {"http://shell.localhost:8080/index.html", false, effect::opened, true},
        {"https://shell.localhost/index.html", false, effect::opened, true},
        {"zuvo-shell://shell.localhost/index.html", false, effect::none, false},
        {planner + "/dashboard", true, effect::none, true},
        {planner + "/trips?sort=date#top", true, effect::none, true},
        {"http://" + planner_host + "/plan", true, effect::none, true},
        {"https://eu." + planner_host + "/plan", true, effect::none, true},
        {planner + "/desktop/login/", true, effect::none, true},
        {planner + "/desktop/loginx", true, effect::none, true},
        {planner + "/desktop/login?x=1", false, effect::opened, true},
        {planner + "/desktop/login", false, effect::opened, true},
        {"https://example.com/", false, effect::opened, true},
        {"https://example.com/path?q=1#part", false, effect::opened, true},
        {"https://" + planner_host + ".evil.example/", false, effect::opened, true},
        {"https://" + planner_host + "evil.example/", false, effect::opened, true},
        {"https://not" + planner_host + "/", false, effect::opened, true},
        // The QA origin has grants, but its pages are not the planner's.
        {std::string(build::qa_origin) + "/dashboard", false, effect::opened, true},
        {"mailto:help@zuvojourneys.com", false, effect::opened, false},
        {"tel:+4930123456", false, effect::opened, false},
        {"zuvo-desktop://open?path=/trips", false, effect::none, false},
        {"smb://fileserver/share", false, effect::none, false},
        {"view-source:" + planner + "/trips", false, effect::none, false},
        {"asset://localhost/index.html", false, effect::none, false},
        {"https://appleid.apple.com/auth/authorize?x=1", false, effect::hand_off, true},
        {"https://accounts.google.com/o/oauth2/v2/auth", false, effect::hand_off, true},
        {"https://www.appleid.apple.com/", false, effect::opened, true},
        {"https://eu.accounts.google.com/", false, effect::opened, true},
        {"https://sub.accounts.google.com/", false, effect::opened, true},
        {"file:///C:/Windows/System32/calc.exe", false, effect::none, false},
    };
    return rows;
}

// Gives one entry per run of the sign-in script in the main frame, so comparing with a one-element
// list checks both where it ran and that it ran once. An empty list means no hand-off there.
std::vector<std::string> sign_in_runs() {
    std::vector<std::string> documents;
    for (const auto& run : standin::executed_scripts())
        if (run.script == navigation::sign_in_script && run.frame_id == 0) documents.push_back(run.document_url);
    return documents;
}

TEST(web_view_navigation, the_main_frame_follows_the_navigation_table_with_and_without_a_gesture) {
    const std::string start = planner + "/dashboard";
    for (const auto& row : navigation_rows()) {
        for (const bool gesture : {false, true}) {
            SCOPED_TRACE(row.url + (gesture ? " (gesture)" : " (no gesture)"));
            // A new program for each pass, because opened() keeps everything launched so far and
            // the launch interval could hold back the second pass's launch.
            standin_program program;
            show_page(start);
            const auto outcome = standin::raise_navigation(row.url, 0, gesture);
            EXPECT_EQ(outcome.cancelled, !row.main_stays);
            EXPECT_TRUE(outcome.completed);
            // A cancelled navigation must leave the user on the start page; one that loads shows
            // the full address, query and fragment included.
            EXPECT_EQ(standin::current_source(), row.main_stays ? row.url : start);
            // Comparing whole lists also catches a second launch, a changed address, or a sign-in
            // address that is opened as well as handed off.
            EXPECT_EQ(program.opened(), row.outcome == effect::opened ? std::vector<std::string>{row.url}
                                                                      : std::vector<std::string>{});
            // The hand-off's script runs in the page the user was on.
            EXPECT_EQ(sign_in_runs(), row.outcome == effect::hand_off ? std::vector<std::string>{start}
                                                                      : std::vector<std::string>{});
        }
    }
}

TEST(web_view_navigation, frames_load_web_addresses_and_the_window_own_and_start_nothing) {
    const std::string start = planner + "/dashboard";
    for (const auto& row : navigation_rows()) {
        for (const bool gesture : {false, true}) {
            SCOPED_TRACE(row.url + (gesture ? " (gesture)" : " (no gesture)"));
            standin_program program;
            show_page(start);
            const int frame = standin::create_frame("embedded", 0);
            // An id of 0 would send the navigations below to the main frame and test the wrong
            // column, so the test stops here.
            ASSERT_NE(frame, 0);
            const int inner = standin::create_frame("inner", frame);
            ASSERT_NE(inner, 0);
            // Both frames can share one program, since neither may launch anything and so no
            // launch interval gets in the way.
            for (const int id : {frame, inner}) {
                const auto outcome = standin::raise_navigation(row.url, id, gesture);
                EXPECT_EQ(outcome.cancelled, !row.frame_stays) << "frame " << id;
                EXPECT_TRUE(outcome.completed) << "frame " << id;
            }
            EXPECT_EQ(standin::current_source(), start);
            EXPECT_EQ(program.opened(), std::vector<std::string>{});
            EXPECT_EQ(sign_in_runs(), std::vector<std::string>{});
            // This list holds what the program asks of the engine, not what raise_navigation
            // brings in, so the two frame navigations do not add to it.
            EXPECT_EQ(standin::navigations_asked().size(), 1u) << "the program asked for its first page only";
        }
    }
}

// One address that must be refused and one that must load are both needed: together they show that
// the second frame gets the table's answers, not a blanket yes or no.
TEST(web_view_navigation, a_frame_made_after_a_frame_was_removed_is_still_judged) {
    standin_program program;
    show_page(planner + "/dashboard");
    const int first = standin::create_frame("first", 0);
    standin::destroy_frame(first);
    const int second = standin::create_frame("second", 0);
    EXPECT_TRUE(standin::raise_navigation("mailto:a@example.com", second, true).cancelled);
    EXPECT_FALSE(standin::raise_navigation("https://example.com/", second, true).cancelled);
    EXPECT_EQ(program.opened(), std::vector<std::string>{});
}

TEST(web_view_navigation, a_redirect_is_judged_where_it_leads_in_the_main_frame_and_in_frames) {
    standin_program program;
    const std::string start = planner + "/dashboard";
    show_page(start);
    // The addresses asked for are all on the planner's host, so the cancelled ones below show that
    // the target was judged and not just the address first asked for.
    standin::set_redirect(planner + "/out", "https://example.com/landing");
    standin::set_redirect(planner + "/sign-in", "https://accounts.google.com/o/oauth2/v2/auth");
    standin::set_redirect(planner + "/mail", "mailto:help@zuvojourneys.com");
    standin::set_redirect(planner + "/moved", planner + "/trips");
    EXPECT_TRUE(standin::raise_navigation(planner + "/out", 0, true).cancelled);
    EXPECT_EQ(standin::current_source(), start);
    // The browser gets the redirect's target, not the planner address that led to it.
    EXPECT_EQ(program.opened(), std::vector<std::string>{"https://example.com/landing"});
    EXPECT_TRUE(standin::raise_navigation(planner + "/sign-in", 0, false).cancelled);
    EXPECT_EQ(sign_in_runs(), std::vector<std::string>{start});
    EXPECT_FALSE(standin::raise_navigation(planner + "/moved", 0, false).cancelled);
    EXPECT_EQ(standin::current_source(), planner + "/trips");
    const int frame = standin::create_frame("embedded", 0);
    EXPECT_TRUE(standin::raise_navigation(planner + "/mail", frame, true).cancelled);
    // The same redirect that was cancelled in the main frame loads here, as frames may show any
    // web address.
    EXPECT_FALSE(standin::raise_navigation(planner + "/out", frame, true).cancelled);
    // Still the one launch from the main-frame step above: the frame's mailto redirect added
    // nothing.
    EXPECT_EQ(program.opened(), std::vector<std::string>{"https://example.com/landing"});
}

struct new_window_row {
    std::string url;
    bool gesture;
    std::string navigated;  // where the main window goes instead, if anywhere
    effect outcome;
};

TEST(web_view_new_window, no_window_is_ever_made_and_the_table_decides_what_happens_instead) {
    const std::string start = planner + "/dashboard";
    // Some addresses fare differently than in the navigation table: the local asset host's page
    // loads in the main frame, but asked for as a new window it goes to the browser.
    const std::vector<new_window_row> rows = {
        {planner + "/trips/42", true, planner + "/trips/42", effect::none},
        {planner + "/trips?from=open#list", true, planner + "/trips?from=open#list", effect::none},
        {"https://eu." + planner_host + "/x", true, "https://eu." + planner_host + "/x", effect::none},
        {planner + "/desktop/login?state=abc", true, "", effect::opened},
        {"https://example.com/page", true, "", effect::opened},
        {"mailto:x@example.com", true, "", effect::opened},
        // Nothing outside the web, mail and phone schemes is handed over.
        {"about:blank", true, "", effect::none},
        {"zuvo-desktop://open?path=/trips", true, "", effect::none},
        {"http://shell.localhost/index.html", true, "", effect::opened},
        {"https://appleid.apple.com/auth", true, "", effect::hand_off},
        {"https://accounts.google.com/signin", true, "", effect::hand_off},
        // Without a user's gesture a page opens nothing, as a browser's pop-up blocker does.
        {planner + "/trips/42", false, "", effect::none},
        {"https://example.com/page", false, "", effect::none},
        {"mailto:x@example.com", false, "", effect::none},
        {"https://accounts.google.com/signin", false, "", effect::none},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url + (row.gesture ? " (gesture)" : " (no gesture)"));
        standin_program program;
        show_page(start);
        // show_page has already caused a navigation, so only entries past this count belong to the
        // new-window request.
        const std::size_t asked_before = standin::navigations_asked().size();
        const auto outcome = standin::raise_new_window(row.url, row.gesture);
        EXPECT_TRUE(outcome.raised);
        EXPECT_TRUE(outcome.handled);
        // WebView2 makes a window of its own for a request left unhandled. Handled with no window
        // set is the answer that makes none.
        EXPECT_FALSE(outcome.new_window_set);
        // Lets queued work run first, so that a navigation the program posts for later is counted
        // too.
        standin::pump();
        const auto asked = standin::navigations_asked();
        std::vector<std::string> asked_since;
        for (std::size_t i = asked_before; i < asked.size(); ++i) asked_since.push_back(asked[i].url);
        EXPECT_EQ(asked_since, row.navigated.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.navigated});
        EXPECT_EQ(program.opened(), row.outcome == effect::opened ? std::vector<std::string>{row.url}
                                                                  : std::vector<std::string>{});
        EXPECT_EQ(sign_in_runs(), row.outcome == effect::hand_off ? std::vector<std::string>{start}
                                                                  : std::vector<std::string>{});
        // The main window accounts for the one entry; a second would be a window made for the
        // request.
        EXPECT_EQ(program.backend->made_with.size(), 1u);
    }
}

TEST(web_view_sign_in, the_hand_off_runs_in_the_top_document_and_its_login_goes_to_the_browser) {
    standin_program program;
    show_page(planner + "/trips");
    EXPECT_TRUE(standin::raise_navigation("https://accounts.google.com/o/oauth2/v2/auth?client=x", 0, true).cancelled);
    // Reads all executed scripts and not sign_in_runs(), so any other script run by the hand-off
    // would fail the count as well.
    const auto runs = standin::executed_scripts();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].script, navigation::sign_in_script);
    EXPECT_EQ(runs[0].document_url, planner + "/trips");
    EXPECT_EQ(runs[0].frame_id, 0);
    EXPECT_EQ(program.opened(), std::vector<std::string>{});
    // What the script's location.href assignment asks for: the browser, not the window.
    const std::string login = planner + "/desktop/login?state=" + std::string(43, 'A');
    // Raised without a gesture, as a script's assignment is no press by the user; the login
    // address must reach the browser all the same.
    EXPECT_TRUE(standin::raise_navigation(login, 0, false).cancelled);
    EXPECT_EQ(program.opened(), std::vector<std::string>{login});
    EXPECT_EQ(standin::current_source(), planner + "/trips");
}

TEST(web_view_launches, a_page_that_keeps_navigating_after_one_gesture_gets_one_launch_at_once) {
    standin_program program;
    show_page(planner + "/dashboard");
    EXPECT_TRUE(standin::raise_navigation("mailto:a@example.com", 0, true).cancelled);
    // No input came in between: the same press, and the launch interval holds.
    EXPECT_TRUE(standin::raise_navigation("mailto:b@example.com", 0, true).cancelled);
    // A web address is held back just like a second mailto, so the interval covers all launches
    // together. Each navigation is still cancelled: a withheld launch does not let the page load
    // the address instead.
    EXPECT_TRUE(standin::raise_navigation("https://example.com/", 0, true).cancelled);
    EXPECT_EQ(program.opened(), std::vector<std::string>{"mailto:a@example.com"});
}

}  // namespace
}  // namespace zuvo::testing

namespace zuvo::testing {
namespace {

TEST(web_view_program_navigation, a_link_asked_for_before_the_view_is_ready_is_its_first_page) {
    // Without the first page loaded, navigate() below is called before the view has asked the
    // engine for anything.
    standin_program program(/*load_first_page=*/false);
    const std::string link = planner + "/desktop/complete?token=T&state=S";
    ASSERT_TRUE(program.main()->view().navigate(link).ok());
    ASSERT_TRUE(pump_until([] { return !standin::navigations_asked().empty(); }));
    // Gives a start-up page navigation the chance to show up after the link, without which the
    // count of one would prove little.
    standin::pump();
    const auto asked = standin::navigations_asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].url, link);
    EXPECT_EQ(standin::current_source(), link);
}

TEST(web_view_program_navigation, the_page_by_itself_cannot_undo_the_programs_navigation_but_the_user_can) {
    const std::string link = planner + "/desktop/complete?token=T&state=S";
    {
        standin_program program;
        // Nothing is pumped between this call and the page's own navigation, so the two meet as
        // they would during start-up.
        ASSERT_TRUE(program.main()->view().navigate(link).ok());
        // The start-up page's probe answered meanwhile: it replaces itself with the planner.
        standin::raise_navigation(planner + "/dashboard", 0, false);
        standin::pump();
        EXPECT_EQ(standin::current_source(), link);
    }
    {
        standin_program program;
        ASSERT_TRUE(program.main()->view().navigate(link).ok());
        // Both cases use a planner page the navigation table lets load, so the gesture is what
        // decides: with it the user's choice replaces the program's link.
        standin::raise_navigation(planner + "/trips", 0, true);
        standin::pump();
        EXPECT_EQ(standin::current_source(), planner + "/trips");
    }
}

}  // namespace
}  // namespace zuvo::testing
