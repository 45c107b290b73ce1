/*
 * Runs the window-state component in a headless application and observes it from two sides: the
 * calls it makes on a window and the state file it leaves behind. A test typically prepares the
 * file under a state_root, builds a state_run, which loads the file, and calls open(), which
 * restores the window. Simulated user events then change the record, and closing the window or
 * requesting exit saves it. The order matters: the file must exist before the run is built, and
 * failures meant to hit the restore must be armed before open(). Where a second run or a final
 * look at the disk follows, the run sits in an inner scope while the root lives on.
 */
#include "src/state/window_state_component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "state_run.h"

namespace {

using zuvo::fw::monitor;
using zuvo::fw::physical_position;
using zuvo::fw::physical_size;
using zuvo::fw::headless::headless_window;
using zuvo::state::window_record;
using zuvo::state::testing::state_root;
using zuvo::state::testing::state_run;
using zuvo::state::testing::user_moves;
using zuvo::state::testing::user_resizes;

// Where the headless backend puts a new 800x600 window.
constexpr physical_position created_position{100, 100};
constexpr physical_size created_size{800, 600};

// Spells out the keys by hand instead of using the component's writer, so a renamed or dropped key
// there shows up as a mismatch. The JSON library turns a list of pairs that each start with a
// string into an object.
nlohmann::json record_json(const window_record& r) {
    return {{"width", r.width},         {"height", r.height},   {"x", r.x},
            {"y", r.y},                 {"prev_x", r.prev_x},   {"prev_y", r.prev_y},
            {"maximized", r.maximized}, {"visible", r.visible}, {"decorated", r.decorated},
            {"fullscreen", r.fullscreen}};
}

// dump() without an indent gives one compact line, unlike the component's indented layout. Tests
// that expect the file to stay untouched rely on this: a rewrite with equal values would still
// change the text.
std::string state_text(const std::string& label, const window_record& r) {
    return nlohmann::json{{label, record_json(r)}}.dump();
}

// Compares the whole logged string, so an operation logged with its argument must be named with
// it, as in "maximize" but "set_decorations(true)".
bool called(const headless_window& w, const std::string& operation) {
    return std::find(w.calls.begin(), w.calls.end(), operation) != w.calls.end();
}

// A missing file gives JSON null, and text that does not parse gives a discarded value because
// exceptions are switched off. Neither is an object, so the callers' is_object() assertion catches
// both before they index by label.
nlohmann::json written_state(const state_root& root) {
    auto text = root.state_text();
    if (!text) return nullptr;
    return nlohmann::json::parse(*text, nullptr, false);
}

TEST(window_state, first_start_shows_the_window_and_writes_its_record_at_exit) {
    state_root root;
    {
        state_run run(root);
        headless_window* w = run.open();
        ASSERT_NE(w, nullptr);
        // No saved state: the window keeps its built-in size and place and is shown and focused.
        EXPECT_EQ(w->calls, (std::vector<std::string>{"show", "set_focus"}));
        EXPECT_EQ(w->position, created_position);
        EXPECT_EQ(w->size, created_size);

        // The move pushes the old place, 100,100, into prev_x and prev_y, and the negative y shows
        // that coordinates above the screen's origin are kept.
        user_moves(*w, {300, -20});
        ASSERT_TRUE(w->close().ok());
    }
    // The folder did not exist; it is created with its parents. Fourteen lines, nothing after
    // the last brace.
    EXPECT_EQ(root.state_text(),
              "{\n"
              "  \"main\": {\n"
              "    \"width\": 800,\n"
              "    \"height\": 600,\n"
              "    \"x\": 300,\n"
              "    \"y\": -20,\n"
              "    \"prev_x\": 100,\n"
              "    \"prev_y\": 100,\n"
              "    \"maximized\": false,\n"
              "    \"visible\": true,\n"
              "    \"decorated\": true,\n"
              "    \"fullscreen\": false\n"
              "  }\n"
              "}");
    // The temporary file of the replacement is gone.
    std::vector<std::string> names;
    // Lists the whole folder instead of probing for one name, so a leftover is found whatever its
    // suffix.
    for (const auto& entry : std::filesystem::directory_iterator(root.state_file().parent_path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{".window-state.json"});
}

// A monitor includes its left and top edges but not its right and bottom ones, and the far corner
// is position plus size. At x = -800 with width 800 the right corner is 0, which is on the screen;
// at -801 it is -1, which is off. A window at x = 1920 starts just past a 1920-wide screen. In the
// row near the limit the right corner is 2147483647 + 4294967295 = 6442450942, which does not fit
// in 32 bits and must still count as off screen.
TEST(window_state, places_the_window_only_when_a_corner_is_on_a_monitor) {
    const std::vector<monitor> one_screen{{{0, 0}, {1920, 1080}, 1.0}};
    const std::vector<monitor> two_screens{{{1920, 0}, {1280, 1024}, 1.0}, {{0, 0}, {1920, 1080}, 1.0}};
    struct row {
        const char* what;
        physical_position saved;
        physical_size size;
        std::vector<monitor> monitors;
        bool placed;
    };
    const std::vector<row> rows = {
        {"inside", {200, 150}, {800, 600}, one_screen, true},
        {"only the bottom-right corner on screen", {-100, -50}, {800, 600}, one_screen, true},
        {"only the top-right corner on screen", {-799, 500}, {800, 600}, one_screen, true},
        {"only the bottom-left corner on screen", {1900, -599}, {800, 600}, one_screen, true},
        {"top-right corner on the left edge", {-800, 0}, {800, 600}, one_screen, true},
        {"one pixel further left", {-801, 0}, {800, 600}, one_screen, false},
        {"right of the screen: its right edge is outside", {1920, 0}, {800, 600}, one_screen, false},
        {"below the screen", {0, 1080}, {800, 600}, one_screen, false},
        {"covers the screen with every corner outside", {-10, -10}, {2000, 1200}, one_screen, false},
        {"an unplugged monitor's place", {4000, 2000}, {800, 600}, one_screen, false},
        {"on the second monitor listed", {2000, 100}, {800, 600}, two_screens, true},
        {"near the coordinate limit", {2147483647, 2147483647}, {4294967295u, 4294967295u}, one_screen, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        state_root root;
        // The values follow the member order of window_record. The record is not maximised, so x
        // and y are the position tested, and it is visible, so a show call is expected in each
        // row.
        root.write_state(state_text("main", {r.size.width, r.size.height, r.saved.x, r.saved.y, 0, 0, false, true,
                                             true, false}));
        state_run run(root);
        // The restore asks for the monitors while the window is being created, so the list has to
        // be in place before open().
        run.platform->monitors = r.monitors;
        headless_window* w = run.open();
        ASSERT_NE(w, nullptr);
        // A refused position leaves the window where the backend put it, at 100,100, while the
        // size is restored and the window shown in either case.
        EXPECT_EQ(w->position, r.placed ? r.saved : created_position);
        EXPECT_EQ(called(*w, "set_outer_position"), r.placed);
        EXPECT_EQ(w->size, r.size);
        EXPECT_TRUE(called(*w, "show"));
    }
}

TEST(window_state, applies_everything_but_the_position_of_a_window_off_every_monitor) {
    state_root root;
    // Maximised, so the position tested is prev_x/prev_y, which lie on no monitor.
    const window_record saved{.width = 1000, .height = 700, .x = 0, .y = 0, .prev_x = 5000, .prev_y = 5000, .maximized = true, .decorated = false, .fullscreen = true};
    root.write_state(state_text("main", saved));
    state_run run(root);
    headless_window* w = run.open();
    ASSERT_NE(w, nullptr);
    // set_outer_position is the only step missing from the restore. The size is set before
    // maximize, so 1000x700 becomes the size the window returns to when it is unmaximised.
    EXPECT_EQ(w->calls, (std::vector<std::string>{"set_decorations(false)", "set_inner_size", "maximize",
                                                  "set_fullscreen(true)", "show", "set_focus"}));
    EXPECT_EQ(w->normal_position, created_position);
    EXPECT_EQ(w->normal_size, (physical_size{1000, 700}));
    EXPECT_TRUE(w->maximized);
    EXPECT_TRUE(w->fullscreen);
    EXPECT_FALSE(w->decorated);
    // The moves and resizes the restore caused are not recorded.
    EXPECT_EQ(run.record(), saved);
}

// With visible false the sequence ends after set_fullscreen: neither show nor set_focus may
// follow, since focusing a hidden window could bring it up.
TEST(window_state, a_hidden_window_stays_hidden_and_unfocused) {
    state_root root;
    root.write_state(state_text("main", {.width = 640, .height = 480, .x = 50, .y = 60, .visible = false}));
    state_run run(root);
    headless_window* w = run.open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->calls, (std::vector<std::string>{"set_decorations(true)", "set_outer_position", "set_inner_size",
                                                  "set_fullscreen(false)"}));
    EXPECT_EQ(w->position, (physical_position{50, 60}));
}

TEST(window_state, maximised_window_comes_back_where_it_was_before_maximising) {
    state_root root;
    {
        state_run run(root);
        headless_window* w = run.open();
        ASSERT_NE(w, nullptr);
        // Gives the window a place other than the created one, so the later checks can tell a
        // restored position from the default 100,100.
        user_moves(*w, {250, 150});
        // The window manager moves it to the monitor's corner and makes it fill the monitor.
        ASSERT_TRUE(w->maximize().ok());
        ASSERT_TRUE(w->close().ok());
    }
    auto first = written_state(root);
    ASSERT_TRUE(first.is_object());
    // Maximising moved the window to 0,0, which pushed 250,150 into prev_x and prev_y. The size is
    // still 800x600 because resizes of a maximised window are not recorded.
    EXPECT_EQ(first["main"], record_json({.width = 800, .height = 600, .x = 0, .y = 0, .prev_x = 250, .prev_y = 150, .maximized = true}));

    {
        state_run run(root);
        headless_window* w = run.open();
        ASSERT_NE(w, nullptr);
        // Position and size are set before maximize so that the window remembers them as its
        // normal geometry. In the opposite order, unmaximising would have no saved place to return
        // to.
        EXPECT_EQ(w->calls, (std::vector<std::string>{"set_decorations(true)", "set_outer_position", "set_inner_size",
                                                      "maximize", "set_fullscreen(false)", "show", "set_focus"}));
        EXPECT_TRUE(w->maximized);
        EXPECT_EQ(w->normal_position, (physical_position{250, 150}));
        EXPECT_EQ(w->normal_size, created_size);

        ASSERT_TRUE(w->unmaximize().ok());
        EXPECT_EQ(w->position, (physical_position{250, 150}));
        ASSERT_TRUE(w->close().ok());
    }
    auto second = written_state(root);
    ASSERT_TRUE(second.is_object());
    // Unmaximising moves the window from the recorded 0,0 to 250,150, so x and y hold the normal
    // place again and 0,0 becomes the previous position.
    EXPECT_EQ(second["main"], record_json({.width = 800, .height = 600, .x = 250, .y = 150}));
}

TEST(window_state, closing_while_minimised_keeps_the_normal_geometry) {
    state_root root;
    {
        state_run run(root);
        headless_window* w = run.open();
        ASSERT_NE(w, nullptr);
        user_moves(*w, {300, 200});
        user_resizes(*w, {1024, 700});
        // From here on the window reports itself as minimised, which is what makes the component
        // skip the two events that follow.
        ASSERT_TRUE(w->minimize().ok());
        // What a window system reports for an iconified window.
        user_moves(*w, {-32000, -32000});
        user_resizes(*w, {160, 28});
        ASSERT_TRUE(w->close().ok());
    }
    auto state = written_state(root);
    ASSERT_TRUE(state.is_object());
    // The previous position is still 100,100. Had the move to -32000 been taken, 300,200 would
    // have slid into prev_x and prev_y and the next start would find the window on no monitor. The
    // refresh at exit leaves the 160x28 size out as well.
    EXPECT_EQ(state["main"], record_json({.width = 1024, .height = 700, .x = 300, .y = 200, .prev_x = 100, .prev_y = 100}));
}

TEST(window_state, tracks_moves_and_resizes_by_the_windows_state) {
    state_root root;
    state_run run(root);
    headless_window* w = run.open();
    ASSERT_NE(w, nullptr);

    // A maximised window's moves are recorded, its resizes are not.
    w->maximized = true;
    // The flag was set directly and not through maximize(), so the only events are the two fired
    // here. The move stores 10,20 and shifts 100,100 into the previous position; the 1920x1080
    // resize is dropped.
    user_moves(*w, {10, 20});
    user_resizes(*w, {1920, 1080});
    EXPECT_EQ(run.record(), (window_record{.width = 800, .height = 600, .x = 10, .y = 20, .prev_x = 100, .prev_y = 100}));

    // A window that cannot tell whether it is maximised counts as not maximised.
    w->fail_operation("is_maximized");
    // The maximized flag is still true, so this resize is recorded only because the query now
    // fails.
    user_resizes(*w, {1000, 500});
    EXPECT_EQ(run.record(), (window_record{.width = 1000, .height = 500, .x = 10, .y = 20, .prev_x = 100, .prev_y = 100}));

    // Nothing of a minimised window is recorded...
    w->minimized = true;
    user_moves(*w, {-32000, -32000});
    user_resizes(*w, {160, 28});
    EXPECT_EQ(run.record(), (window_record{.width = 1000, .height = 500, .x = 10, .y = 20, .prev_x = 100, .prev_y = 100}));

    // ...unless it cannot tell that it is minimised.
    w->fail_operation("is_minimized");
    // The minimized flag is still set, and only the failing query lets these events through. The
    // previous position becomes 10,20 and not -32000, which shows that the ignored move above left
    // no trace.
    user_moves(*w, {30, 40});
    user_resizes(*w, {900, 400});
    EXPECT_EQ(run.record(), (window_record{.width = 900, .height = 400, .x = 30, .y = 40, .prev_x = 10, .prev_y = 20}));
}

// Restoring such a record literally would set an empty size. The component itself stores an empty
// record when a state query fails on a new window, so it has to recognise one on reading and treat
// the window as new.
TEST(window_state, an_empty_record_counts_as_no_record) {
    state_root root;
    root.write_state(state_text("main", window_record{}));
    state_run run(root);
    headless_window* w = run.open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->calls, (std::vector<std::string>{"show", "set_focus"}));
    // The stored empty record has been replaced by one built from the window as it was created.
    EXPECT_EQ(run.record(), (window_record{.width = 800, .height = 600, .x = 100, .y = 100}));
}

TEST(window_state, a_restore_stops_at_the_first_failing_operation) {
    const window_record saved{.width = 640, .height = 480, .x = 0, .y = 0, .prev_x = 50, .prev_y = 60, .maximized = true};
    // The full sequence for this record. Each row expects a prefix of it, so the order of the
    // calls is part of what is checked. The position used is 50,60, since the record is maximised.
    const std::vector<std::string> all_calls = {"set_decorations(true)", "set_outer_position", "set_inner_size",
                                                "maximize", "set_fullscreen(false)", "show", "set_focus"};
    struct row {
        std::string failing;
        std::size_t calls_made;  // how many of all_calls happen, the failing one included
    };
    // The failing call is counted because the window logs it before reporting the failure.
    // available_monitors is a query and leaves no entry, so its failure shows as a stop after
    // set_decorations, with no set_outer_position.
    const std::vector<row> rows = {
        {"set_decorations(true)", 1}, {"available_monitors", 1}, {"set_outer_position", 2},
        {"set_inner_size", 3},        {"maximize", 4},           {"set_fullscreen(false)", 5},
        {"show", 6},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.failing);
        state_root root;
        root.write_state(state_text("main", saved));
        // The failures are armed through the constructor because the restore runs inside open();
        // arming the returned window would come too late.
        state_run run(root, true, {r.failing});
        headless_window* w = run.open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->calls, std::vector<std::string>(all_calls.begin(), all_calls.begin() + r.calls_made));
        // A half-finished restore must not replace the saved record with the window's partial
        // state.
        EXPECT_EQ(run.record(), saved);
    }
}

TEST(window_state, a_window_with_no_record_is_recorded_then_shown) {
    const window_record as_created{.width = 800, .height = 600, .x = 100, .y = 100};
    struct row {
        std::string failing;
        std::vector<std::string> calls;
        window_record record;
    };
    // The last two rows show the order of steps: the record is stored before show is tried, so it
    // survives a failing show or set_focus. A failing show also prevents the set_focus call.
    const std::vector<row> rows = {
        // A state query fails: no record is built, the empty one is stored and nothing is shown.
        {"inner_size", {}, window_record{}},
        {"is_fullscreen", {}, window_record{}},
        {"show", {"show"}, as_created},
        {"set_focus", {"show", "set_focus"}, as_created},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.failing);
        state_root root;
        state_run run(root, true, {r.failing});
        headless_window* w = run.open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->calls, r.calls);
        EXPECT_EQ(run.record(), r.record);
        // Tracking is on either way.
        user_moves(*w, {7, 8});
        EXPECT_EQ(run.record()->x, 7);
    }
}

TEST(window_state, records_of_other_labels_are_written_back_unchanged) {
    state_root root;
    // The boolean members are the opposite of the defaults and the numbers are all distinct, so a
    // member that is lost, reset or swapped with another would be noticed.
    const window_record other{.width = 1234, .height = 567, .x = -3000, .y = 40, .prev_x = -2999, .prev_y = 41, .maximized = true, .visible = false, .decorated = false, .fullscreen = true};
    const std::string odd_label = "caf\xC3\xA9 \"settings\"\n";
    // Only "main" is opened in this run. The third record is empty and counts as no record for a
    // restore, yet it must still be written back under its label.
    nlohmann::json saved = {{"main", record_json({.width = 640, .height = 480, .x = 50, .y = 60})},
                            {"settings", record_json(other)},
                            {odd_label, record_json(window_record{})}};
    root.write_state(saved.dump());
    {
        state_run run(root);
        headless_window* w = run.open();
        ASSERT_NE(w, nullptr);
        user_moves(*w, {70, 80});
        ASSERT_TRUE(w->close().ok());
    }
    auto state = written_state(root);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state.size(), 3u);
    // Only the opened window's record changes: the move to 70,80 pushes the restored 50,60 into
    // the previous position.
    EXPECT_EQ(state["main"], record_json({.width = 640, .height = 480, .x = 70, .y = 80, .prev_x = 50, .prev_y = 60}));
    EXPECT_EQ(state["settings"], record_json(other));
    EXPECT_EQ(state[odd_label], record_json(window_record{}));
}

TEST(window_state, a_bad_file_counts_as_absent_and_is_replaced_only_at_exit) {
    // Starts with "width":640, which is exactly 12 characters with its comma. The rows below use
    // substr(12) to cut it off and put a bad width in its place without creating a duplicate key.
    const std::string good_members =
        R"("width":640,"height":480,"x":50,"y":60,"prev_x":0,"prev_y":0,"maximized":false,"visible":true,"decorated":true)";
    const std::vector<std::string> rows = {
        R"({"main":{)" + good_members + "}}",                                          // no fullscreen
        R"({"main":{)" + good_members + R"(,"fullscreen":false,"x":50}})",             // x twice
        R"({"main":{"width":-640,)" + good_members.substr(12) + R"(,"fullscreen":false}})",
        R"({"main":{"width":640.5,)" + good_members.substr(12) + R"(,"fullscreen":false}})",
        R"({"main":{)" + good_members + R"(,"fullscreen":"no"}})",
        R"({"main":{)" + good_members + R"(,"fullscreen":false}} trailing)",
        R"(["main"])",
    };
    for (const auto& text : rows) {
        SCOPED_TRACE(text);
        state_root root;
        root.write_state(text);
        state_run run(root);
        // Loading happened when the run was built, so the refusal is visible before a window
        // exists.
        EXPECT_FALSE(run.record().has_value());
        headless_window* w = run.open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->calls, (std::vector<std::string>{"show", "set_focus"}));
        // Opening the window has already created a new record in memory, but the bad text must
        // stay on disk until the exit.
        EXPECT_EQ(root.state_text(), text);
        // Closing the only window triggers the save, so the new file can be read while the run is
        // still alive.
        ASSERT_TRUE(w->close().ok());
        auto state = written_state(root);
        ASSERT_TRUE(state.is_object());
        EXPECT_EQ(state["main"], record_json({.width = 800, .height = 600, .x = 100, .y = 100}));
    }
}

TEST(window_state, save_refreshes_the_open_windows_or_writes_nothing) {
    state_root root;
    const std::string before = state_text("main", {.width = 640, .height = 480, .x = 50, .y = 60});
    {
        root.write_state(before);
        state_run run(root);
        headless_window* w = run.open();
        ASSERT_NE(w, nullptr);
        // Armed after open(), so the restore is unaffected and only the refresh at exit fails. One
        // window that cannot be queried cancels the whole save, which keeps a partly refreshed
        // record from reaching the disk.
        w->fail_operation("is_visible");
        run.request_exit();
    }
    EXPECT_EQ(root.state_text(), before);
    {
        state_run run(root);
        headless_window* w = run.open();
        ASSERT_NE(w, nullptr);
        // Changed without an event: only the refresh at exit sees it.
        w->fullscreen = true;
        w->decorated = false;
        // The window is still open here, so the save has to query it for its current flags. The
        // position and size stay as loaded.
        run.request_exit();
    }
    auto state = written_state(root);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["main"], record_json({.width = 640, .height = 480, .x = 50, .y = 60, .decorated = false, .fullscreen = true}));
}

TEST(window_state, the_clean_up_before_exit_saves_nothing_until_it_is_undone) {
    state_root root;
    const std::string before = state_text("main", {.width = 640, .height = 480, .x = 50, .y = 60});
    root.write_state(before);
    state_run run(root);
    headless_window* w = run.open();
    ASSERT_NE(w, nullptr);
    // This move is held in memory only. It must not reach the file during the clean-up, yet it
    // must not be lost either.
    user_moves(*w, {400, 300});
    // The installer hand-off releases the application's resources before the start.
    run.handle().cleanup_before_exit();
    EXPECT_EQ(root.state_text(), before);
    // The installer did not start: the program goes on, and its state is saved at the normal end.
    run.handle().undo_cleanup_before_exit();
    user_moves(*w, {420, 310});
    run.request_exit();
    auto state = written_state(root);
    ASSERT_TRUE(state.is_object());
    // 400,300 as the previous position shows that the move made before the clean-up was kept, and
    // 420,310 shows that tracking went on after the undo.
    EXPECT_EQ(state["main"], record_json({.width = 640, .height = 480, .x = 420, .y = 310, .prev_x = 400, .prev_y = 300}));
}

TEST(window_state, a_stale_temporary_beside_the_file_is_removed_at_load) {
    state_root root;
    const std::string saved = state_text("main", {.width = 640, .height = 480, .x = 50, .y = 60});
    root.write_state(saved);
    // The leftover has the state file's name plus a dot and a six-character suffix, and its
    // content is cut off like an interrupted write. It must be deleted, not read as state.
    const auto leftover = root.state_file().parent_path() / ".window-state.json.Ab12Cd";
    zuvo::state::testing::write_bytes(leftover, "{\"main\": {");
    state_run run(root);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(root.state_text(), saved);
    // No window is opened, so the record can only come from the load. The assertion guards the
    // dereference on the next line.
    ASSERT_TRUE(run.component->record_for("main").has_value());
    EXPECT_EQ(run.component->record_for("main")->x, 50);
}

TEST(window_state, no_configuration_folder_means_no_load_and_no_save) {
    state_root root;
    root.write_state(state_text("main", {.width = 640, .height = 480, .x = 50, .y = 60}));
    const auto before = root.state_text();
    {
        // The state file does exist on disk. That the window gets no set_inner_size or
        // set_outer_position call shows it was not read, and the unchanged text after the close
        // shows it was not written.
        state_run run(root, /*roaming_available=*/false);
        headless_window* w = run.open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->calls, (std::vector<std::string>{"show", "set_focus"}));
        user_moves(*w, {400, 300});
        ASSERT_TRUE(w->close().ok());
    }
    EXPECT_EQ(root.state_text(), before);
}

TEST(window_state, a_folder_that_cannot_be_made_is_dropped_silently) {
    state_root root;
    // A plain file where the configuration folder should be.
    zuvo::state::testing::write_bytes(root.state_file().parent_path(), "not a folder");
    {
        state_run run(root);
        headless_window* w = run.open();
        ASSERT_NE(w, nullptr);
        // The save cannot create its folder because a plain file holds that name. The close must
        // still succeed, and the blocking file must keep its content.
        ASSERT_TRUE(w->close().ok());
    }
    EXPECT_EQ(zuvo::state::testing::file_bytes(root.state_file().parent_path()), "not a folder");
}

}  // namespace
