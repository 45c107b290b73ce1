// Deep links: the intake's link forms, the event payload reader, recognition among arguments,
// and the hand-over callback's order, on the real program with a headless window.
#include <gtest/gtest.h>

#include "headless_program.h"
#include "src/single_instance/hand_over.h"
#include "src/navigation/deep_link_component.h"
#include "src/navigation/deep_link_intake.h"

namespace zuvo::navigation {
namespace {

using zuvo::testing::headless_program;
using zuvo::testing::origin;

// `activated` and `navigated` are separate because a link of the program's scheme brings the
// window forward even when its content is refused; only a link of another scheme leaves the window
// alone.
struct intake_row {
    std::string link;
    bool activated;
    std::string navigated;  // empty: no navigation
};

// Values are decoded and encoded again, with the token always put first: `a%20b%2Bc/d` is read as
// `a b+c/d` and leaves as `a+b%2Bc%2Fd`. The lone byte `%FF` is not valid UTF-8 and becomes the
// replacement character, `%EF%BF%BD`. An empty token or state is accepted, but a missing one stops
// the navigation.
TEST(handle_deep_link, knows_the_open_and_auth_forms) {
    const std::string o = origin();
    // Repeated names are settled differently by the two forms: the last `token` wins (2), but the
    // first `path` does (`/plan`). A path must begin with a single slash, since `//evil.example/x`
    // would resolve to another host. `/%5Cevil.example/` decodes to `/\evil.example/`, which web
    // URL parsing treats the same way, so it is refused too.
    const std::vector<intake_row> rows = {
        {"zuvo-desktop://auth?token=T&state=S", true, o + "/desktop/complete?token=T&state=S"},
        {"zuvo-desktop://auth?state=S&token=T", true, o + "/desktop/complete?token=T&state=S"},
        {"zuvo-desktop://auth?token=a%20b%2Bc/d&state=x+y", true, o + "/desktop/complete?token=a+b%2Bc%2Fd&state=x+y"},
        {"zuvo-desktop://auth?token=1&token=2&state=S", true, o + "/desktop/complete?token=2&state=S"},
        {"zuvo-desktop://auth?token=&state=", true, o + "/desktop/complete?token=&state="},
        {"zuvo-desktop://auth?token=%C3%A9&state=%FF", true, o + "/desktop/complete?token=%C3%A9&state=%EF%BF%BD"},
        {"zuvo-desktop://auth/ignored/path?token=T&state=S#frag", true, o + "/desktop/complete?token=T&state=S"},
        {"zuvo-desktop://auth?token=T", true, ""},
        {"zuvo-desktop://auth?state=S", true, ""},
        {"zuvo-desktop://AUTH?token=T&state=S", true, ""},
        {"zuvo-desktop://open?path=/trips", true, o + "/trips"},
        {"zuvo-desktop://open?path=/trips%3Fsort%3Ddate", true, o + "/trips?sort=date"},
        {"zuvo-desktop://open?x=1&path=/plan&path=/trips", true, o + "/plan"},
        {"zuvo-desktop://open?path=/", true, o + "/"},
        {"zuvo-desktop://open?path=//evil.example/x", true, ""},
        {"zuvo-desktop://open?path=trips", true, ""},
        {"zuvo-desktop://open?path=", true, ""},
        {"zuvo-desktop://open?path=/%5Cevil.example/", true, ""},
        {"zuvo-desktop://open", true, ""},
        {"zuvo-desktop://elsewhere?path=/trips", true, ""},
        {"zuvo-desktop:no-host", true, ""},
        {"https://example.com/?token=T&state=S", false, ""},
        {"mailto:someone@example.com", false, ""},
    };
    for (const auto& row : rows) {
        // Each row gets its own program, so navigations do not add up across rows. The window
        // starts minimized, hidden and unfocused, and its call log is emptied last, so that calls
        // made during set-up are not taken for the link's.
        headless_program program;
        auto& main = program.main();
        main.minimized = true;
        main.visible = false;
        main.focused = false;
        main.calls.clear();
        auto link = url::parse(row.link);
        ASSERT_TRUE(link.ok()) << row.link;
        handle_deep_link(program.handle(), *link);
        if (row.activated) {
            // This has to be an assertion that stops the test, because the slice below reads three
            // entries. Later calls are allowed; only the first three and their order are fixed.
            ASSERT_GE(main.calls.size(), 3u) << row.link;
            EXPECT_EQ(std::vector<std::string>(main.calls.begin(), main.calls.begin() + 3),
                      (std::vector<std::string>{"unminimize", "show", "set_focus"}))
                << row.link;
        } else {
            EXPECT_TRUE(main.calls.empty()) << row.link;
        }
        // The whole list is compared, so a second navigation for the same link would fail as well
        // as a wrong address.
        EXPECT_EQ(main.navigations, row.navigated.empty() ? std::vector<std::string>{}
                                                          : std::vector<std::string>{row.navigated})
            << row.link;
    }
}

// Bringing the window forward is best effort: with two of its calls failing, the link must still
// navigate exactly once.
TEST(handle_deep_link, ignores_failures_of_the_window_calls) {
    headless_program program;
    program.main().fail_operation("unminimize");
    program.main().fail_operation("show");
    handle_deep_link(program.handle(), *url::parse("zuvo-desktop://auth?token=T&state=S"));
    EXPECT_EQ(program.main().navigations.size(), 1u);
}

TEST(new_url_event, hands_every_link_of_a_well_formed_payload_and_drops_anything_else) {
    const std::string o = origin();
    struct row {
        std::string payload;
        std::vector<std::string> navigated;
    };
    const std::vector<row> rows = {
        {R"(["zuvo-desktop://open?path=/trips"])", {o + "/trips"}},
        {" [ \"zuvo-desktop://open?path=/plan\" ,\n \"zuvo-desktop://open?path=/trips\" ] ", {o + "/plan", o + "/trips"}},
        {"[]", {}},
        {R"(["zuvo-desktop://open?path=/trips", "not a url"])", {}},
        {R"(["zuvo-desktop://open?path=/trips", 7])", {}},
        {R"("zuvo-desktop://open?path=/trips")", {}},
        {R"({"url": "zuvo-desktop://open?path=/trips"})", {}},
        {R"(["zuvo-desktop://open?path=/trips"] x)", {}},
        {"", {}},
    };
    for (const auto& r : rows) {
        headless_program program;
        on_new_url_event(program.handle(), {std::string(new_url_event), r.payload});
        EXPECT_EQ(program.main().navigations, r.navigated) << r.payload;
    }
}

// Recognition needs exactly two arguments, the program path and the link, so an extra argument
// after a good link gives no link at all. The scheme matches in either case and is reported in
// lower case, while an argument with bytes that are not valid UTF-8 is not recognised.
TEST(deep_link_component, recognises_exactly_one_link_of_the_scheme_after_the_program_path) {
    struct row {
        std::vector<std::string> arguments;
        std::vector<std::string> current;
    };
    const std::vector<row> rows = {
        {{"/p", "zuvo-desktop://auth?token=T&state=S"}, {"zuvo-desktop://auth?token=T&state=S"}},
        {{"/p", "ZUVO-DESKTOP://open?path=/trips"}, {"zuvo-desktop://open?path=/trips"}},
        {{"/p"}, {}},
        {{"/p", "zuvo-desktop://open?path=/trips", "extra"}, {}},
        {{"/p", "https://example.com/"}, {}},
        {{"/p", "not a link"}, {}},
        {{"/p", "zuvo-desktop://open?path=/\xff\xfe"}, {}},
    };
    for (const auto& r : rows) {
        // With the set-up step left out, `current_links` shows what was recognised while the
        // program was being built.
        headless_program program(r.arguments, /*run_setup=*/false);
        auto* component = static_cast<deep_link_component*>(program.handle().find_component("deep-link"));
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->current_links(), r.current) << r.arguments.back();
    }
}

// The window's own address stays the start-up page, and the link comes as a navigation on top of
// it. The test calls nothing after construction, so the navigation must already have happened in
// the set-up step that the constructor runs.
TEST(start_by_link, shows_the_start_up_page_first_then_the_link_within_set_up) {
    headless_program program({"/opt/zuvo/zuvo-desktop", "zuvo-desktop://auth?token=T&state=S"});
    auto& main = program.main();
    EXPECT_EQ(main.options().url, zuvo::testing::built_in_start_page);
    EXPECT_EQ(main.navigations, std::vector<std::string>{origin() + "/desktop/complete?token=T&state=S"});
}

TEST(hand_over, runs_the_link_through_the_event_then_directly_then_focuses) {
    headless_program program;
    auto& main = program.main();
    main.calls.clear();
    app::on_hand_over(program.handle(), {"/other/zuvo-desktop", "zuvo-desktop://open?path=/trips"}, "/home/user");
    // The same address appears twice because a recognised link reaches the intake by both routes,
    // once through the event and once directly.
    EXPECT_EQ(main.navigations, (std::vector<std::string>{origin() + "/trips", origin() + "/trips"}));
    ASSERT_GE(main.calls.size(), 2u);
    // The closing calls are read from the end of the log, as each pass through the intake has
    // already logged its own. Unlike the intake's activation, this one has no `show` between the
    // two calls.
    EXPECT_EQ(std::vector<std::string>(main.calls.end() - 2, main.calls.end()),
              (std::vector<std::string>{"unminimize", "set_focus"}));

    // Two arguments: no recognition, but the link still reaches the intake once; a link of
    // another scheme does nothing but the window still comes forward.
    main.navigations.clear();
    main.calls.clear();
    app::on_hand_over(program.handle(), {"/p", "zuvo-desktop://open?path=/plan", "https://example.com/"}, "");
    EXPECT_EQ(main.navigations, std::vector<std::string>{origin() + "/plan"});
    EXPECT_EQ(main.calls.back(), "set_focus");

    // With the program path alone there is no link to follow, so the window's address must stay as
    // it is.
    main.navigations.clear();
    app::on_hand_over(program.handle(), {"/p"}, "");
    EXPECT_TRUE(main.navigations.empty());
    EXPECT_EQ(main.calls.back(), "set_focus");
}

}  // namespace
}  // namespace zuvo::navigation
