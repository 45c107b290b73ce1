// The main window as a user meets it: a real Win32 window with the stand-in engine's view in it.
#include "main_window_fixture.h"

#include "src/startup/setup.h"

namespace zuvo::main_window_test {
namespace {

using main_window = platform_test;

// The expected size is worked out from the logical 1320 x 860 and the window's own DPI, so the
// test holds on a monitor of any scale.
TEST_F(main_window, opens_hidden_with_its_title_and_its_built_in_size_scaled_for_the_monitor) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    const HWND handle = window->handle();
    EXPECT_FALSE(::IsWindowVisible(handle));
    wchar_t title[64] = {};
    ::GetWindowTextW(handle, title, 64);
    EXPECT_EQ(std::wstring(title), L"ZUVO");
    // As large as Windows lets any window be: a screen smaller than that (Wine's here is
    // 1024 x 768) keeps it within the screen and its frame.
    const LONG widest = ::GetSystemMetrics(SM_CXMAXTRACK), tallest = ::GetSystemMetrics(SM_CYMAXTRACK);
    // An empty rectangle grows by the frame alone. If it became {-8, -31, 8, 8}, the frame would
    // take 16 pixels of width and 39 of height. The system's largest size is for the whole window,
    // so the frame is taken off it before it is compared with the client area.
    RECT frame{0, 0, 0, 0};
    ::AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, ::GetDpiForWindow(handle));
    const RECT client = client_rect(handle);
    EXPECT_EQ(client.right, std::min<LONG>(scaled(1320, handle), widest - (frame.right - frame.left)));
    EXPECT_EQ(client.bottom, std::min<LONG>(scaled(860, handle), tallest - (frame.bottom - frame.top)));
    EXPECT_EQ(*window->inner_size(), (fw::physical_size{static_cast<std::uint32_t>(client.right),
                                                          static_cast<std::uint32_t>(client.bottom)}));
    // A normal application window: its frame, title bar, and minimise and maximise buttons.
    const auto style = ::GetWindowLongPtrW(handle, GWL_STYLE);
    // Compared with the full mask, since a plain non-zero test would pass with just one of the
    // style's bits set.
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_TRUE(*window->is_decorated());
}

TEST_F(main_window, cannot_be_made_smaller_than_its_minimum_inner_size) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    // Starts as zeros, so the limits checked below must have been written in answer to the
    // message.
    MINMAXINFO limits{};
    ::SendMessageW(window->handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // The minimum is given for the client area but Windows limits the outer size, so the scaled
    // 880 x 600 is grown by the frame before comparing.
    RECT smallest{0, 0, scaled(880, window->handle()), scaled(600, window->handle())};
    ::AdjustWindowRectExForDpi(&smallest, WS_OVERLAPPEDWINDOW, FALSE, 0, ::GetDpiForWindow(window->handle()));
    EXPECT_EQ(limits.ptMinTrackSize.x, smallest.right - smallest.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, smallest.bottom - smallest.top);
}

TEST_F(main_window, the_engine_gets_the_window_and_its_view_fills_the_client_area) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    // The engine starts asynchronously, so its parent window and first navigation are waited for
    // in turn; the bounds are read only once the view exists.
    ASSERT_TRUE(pump_until([&] { return standin::parent_window() == window->handle(); }));
    ASSERT_TRUE(pump_until([&] { return !standin::navigations_asked().empty(); }));
    EXPECT_EQ(standin::navigations_asked().front().url, "https://planner.test/start");
    const RECT client = client_rect(window->handle());
    const RECT bounds = standin::controller_bounds();
    // The view's bounds are relative to the client area, hence 0,0 whatever the window's place on
    // the screen.
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, client.right);
    EXPECT_EQ(bounds.bottom, client.bottom);
}

TEST_F(main_window, is_shown_only_when_its_first_page_has_loaded) {
    auto options = test_options();
    std::vector<std::string> finished;
    options.on_page_load = [&](fw::window& loaded, const std::string& url, fw::page_load_event event) {
        // What the window showed at the moment the load was told.
        if (event == fw::page_load_event::finished) finished.push_back(url);
        // The page is noted before the window is shown, but both happen in one callback on this
        // thread. The wait below checks its condition between pumps, so it sees the page only
        // after show_on_load has returned.
        lib::show_on_load(loaded, url, event);
    };
    auto* window = open(options);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(::IsWindowVisible(window->handle()));
    ASSERT_TRUE(pump_until([&] { return !finished.empty(); }));
    EXPECT_EQ(finished.front(), "https://planner.test/start");
    EXPECT_TRUE(::IsWindowVisible(window->handle()));
    EXPECT_TRUE(*window->is_visible());
    // Showing a window may tell of focus more than once; only the last event says how it ended.
    const auto focus = host_.all<fw::window_events::focus_changed>();
    ASSERT_FALSE(focus.empty());
    EXPECT_TRUE(focus.back().focused) << "shown, the window is the active one";
}

TEST_F(main_window, the_view_follows_a_resize_and_rests_while_the_window_is_minimised) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->show().ok());
    // Without the wait there might be no view yet to follow the resize.
    ASSERT_TRUE(pump_until([&] { return standin::parent_window() == window->handle(); }));
    ::SetWindowPos(window->handle(), nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
    standin::pump();
    // Read back from the window, because 1000 x 700 is the outer size and the view and the resized
    // event go by the client area.
    const RECT client = client_rect(window->handle());
    EXPECT_EQ(standin::controller_bounds().right, client.right);
    EXPECT_EQ(standin::controller_bounds().bottom, client.bottom);
    const auto resized = host_.all<fw::window_events::resized>();
    ASSERT_FALSE(resized.empty());
    EXPECT_EQ(resized.back().size, (fw::physical_size{static_cast<std::uint32_t>(client.right),
                                                       static_cast<std::uint32_t>(client.bottom)}));

    ASSERT_TRUE(window->minimize().ok());
    standin::pump();
    EXPECT_TRUE(*window->is_minimized());
    // The view has a visibility of its own, apart from the window's; it must be switched off on
    // minimising and on again afterwards.
    EXPECT_FALSE(standin::controller_visible());
    ASSERT_TRUE(window->unminimize().ok());
    standin::pump();
    EXPECT_FALSE(*window->is_minimized());
    EXPECT_TRUE(standin::controller_visible());
}

TEST_F(main_window, a_move_is_one_event_with_the_outer_position) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->show().ok());
    // Drops the events of opening and showing, so that the count below is of this move alone.
    host_.events.clear();
    ::SetWindowPos(window->handle(), nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT outer{};
    ::GetWindowRect(window->handle(), &outer);
    // No pump is needed: SetWindowPos on a window of the same thread delivers its messages before
    // it returns.
    const auto moved = host_.all<fw::window_events::moved>();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].position, (fw::physical_position{outer.left, outer.top}));
    EXPECT_EQ(*window->outer_position(), (fw::physical_position{120, 90}));
}

TEST_F(main_window, a_place_on_no_present_monitor_becomes_the_nearest_monitors_work_area) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    const auto size = *window->inner_size();
    // Far beyond any usual desktop, so the window would be out of reach if the place were taken
    // literally.
    ASSERT_TRUE(window->set_outer_position({40000, 40000}).ok());
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoW(::MonitorFromWindow(window->handle(), MONITOR_DEFAULTTONEAREST), &info);
    // With MONITOR_DEFAULTTONULL the answer is null for a window that touches no monitor, so this
    // proves it is back on one. The call above asks for the nearest and would give an answer
    // either way.
    EXPECT_NE(::MonitorFromWindow(window->handle(), MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(*window->outer_position(), (fw::physical_position{info.rcWork.left, info.rcWork.top}));
    EXPECT_EQ(*window->inner_size(), size) << "the size stays";
    // A place partly on a monitor is taken as it is.
    ASSERT_TRUE(window->set_outer_position({-200, -100}).ok());
    // The primary monitor starts at 0,0 and the window is wider than 200 and taller than 100
    // pixels, so part of it is still on screen and nothing is corrected.
    EXPECT_EQ(*window->outer_position(), (fw::physical_position{-200, -100}));
}

TEST_F(main_window, a_place_and_size_asked_while_maximised_are_where_un_maximising_returns) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->show().ok());
    ASSERT_TRUE(window->maximize().ok());
    ASSERT_TRUE(::IsZoomed(window->handle()));
    // Both requests must change the place kept for un-maximising. Applied to the window directly
    // they would move or shrink it while it still counts as maximised.
    ASSERT_TRUE(window->set_outer_position({70, 50}).ok());
    ASSERT_TRUE(window->set_inner_size({900, 640}).ok());
    EXPECT_TRUE(::IsZoomed(window->handle())) << "the window stays maximised";
    ASSERT_TRUE(window->unmaximize().ok());
    EXPECT_EQ(*window->outer_position(), (fw::physical_position{70, 50}));
    // These are pixels. At 96 DPI, 900 x 640 lies just above the minimum of 880 x 600, so the
    // limit does not change it.
    EXPECT_EQ(*window->inner_size(), (fw::physical_size{900, 640}));
}

TEST_F(main_window, the_engine_is_told_of_every_move_so_its_popups_follow) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->show().ok());
    ASSERT_TRUE(pump_until([&] { return standin::parent_window() == window->handle(); }));
    // Counted from here because opening and showing may already have sent notices. The two moves
    // then add exactly one each; fewer would mean that moves are merged, as the host's events are
    // during a drag.
    const int before = standin::parent_position_notifications();
    ::SetWindowPos(window->handle(), nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetWindowPos(window->handle(), nullptr, 310, 210, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(standin::parent_position_notifications(), before + 2);
}

TEST_F(main_window, a_users_drag_is_one_move_told_when_it_ends) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->show().ok());
    host_.events.clear();
    ::SendMessageW(window->handle(), WM_ENTERSIZEMOVE, 0, 0);
    for (int step = 1; step <= 5; ++step)
        ::SetWindowPos(window->handle(), nullptr, 100 + 10 * step, 80 + step, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(host_.all<fw::window_events::moved>().empty()) << "nothing is told while the drag goes on";
    ::SendMessageW(window->handle(), WM_EXITSIZEMOVE, 0, 0);
    const auto moved = host_.all<fw::window_events::moved>();
    ASSERT_EQ(moved.size(), 1u);
    // The place of the last step: 100 + 10 * 5 = 150 and 80 + 5 = 85.
    EXPECT_EQ(moved[0].position, (fw::physical_position{150, 85}));
}

TEST_F(main_window, a_monitor_of_another_scale_gets_the_size_windows_suggests) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    // WM_DPICHANGED carries the new DPI in both halves of wParam and the suggested outer rectangle
    // in lParam. 120 is 125 percent of 96. The monitor itself does not change, so what is tested
    // is that the window takes the rectangle over.
    RECT suggested{50, 60, 50 + 1650, 60 + 1120};
    ::SendMessageW(window->handle(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    RECT outer{};
    ::GetWindowRect(window->handle(), &outer);
    EXPECT_EQ(outer.left, 50);
    EXPECT_EQ(outer.top, 60);
    // Windows caps the width at its largest tracking size, so on a small screen 1650 is not
    // reached. The height is not checked.
    EXPECT_EQ(outer.right - outer.left, std::min<LONG>(1650, ::GetSystemMetrics(SM_CXMAXTRACK)));
}

TEST_F(main_window, decorations_come_off_and_back_with_the_frame) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->set_decorations(false).ok());
    EXPECT_FALSE(*window->is_decorated());
    // WS_CAPTION is made of two bits, and both have to be gone.
    EXPECT_EQ(::GetWindowLongPtrW(window->handle(), GWL_STYLE) & WS_CAPTION, 0);
    ASSERT_TRUE(window->set_decorations(true).ok());
    EXPECT_TRUE(*window->is_decorated());
    // Putting the decorations back must restore the resize border and the buttons too, not only
    // the caption that was tested above.
    EXPECT_EQ(::GetWindowLongPtrW(window->handle(), GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
}

TEST_F(main_window, a_lost_browser_process_gets_a_new_environment_and_view_in_the_same_window) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    // The first view must be complete and have asked for its page, so that the failure hits a
    // working window and not one still starting.
    ASSERT_TRUE(pump_until([&] { return standin::controllers_created() == 1 && !standin::navigations_asked().empty(); }));
    standin::raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
    ASSERT_TRUE(pump_until([&] { return standin::controllers_created() == 2; }));
    // A dead browser process takes its environment with it, so a second view alone is not enough:
    // the environment is made anew as well.
    EXPECT_EQ(standin::environments_created(), 2);
    EXPECT_EQ(standin::parent_window(), window->handle());
    // closed() turns true when the window itself closes, as the closing test checks; a recovery
    // must not look like that.
    EXPECT_FALSE(standin::closed());
    const RECT client = client_rect(window->handle());
    EXPECT_EQ(standin::controller_bounds().right, client.right);
    EXPECT_EQ(standin::controller_bounds().bottom, client.bottom);
    // The new view may already have asked for a page by itself, so the count is taken just before
    // navigating and the wait is for one more than that.
    const std::size_t asked = standin::navigations_asked().size();
    ASSERT_TRUE(window->view().navigate("https://planner.test/after").ok());
    ASSERT_TRUE(pump_until([&] { return standin::navigations_asked().size() > asked; }));
    EXPECT_EQ(standin::navigations_asked().back().url, "https://planner.test/after");
}

TEST_F(main_window, closing_asks_then_ends_the_window_and_closes_the_engine) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pump_until([&] { return standin::parent_window() == window->handle(); }));
    ASSERT_TRUE(window->close().ok());
    // Closing is only asked for by close(); the end is seen when the destroyed event arrives.
    ASSERT_TRUE(pump_until([&] { return !host_.all<fw::window_events::destroyed>().empty(); }));
    ASSERT_EQ(host_.events.size() >= 2, true);
    // The close request comes first, while the window can still say where it is.
    std::size_t asked = host_.events.size(), ended = 0;
    // Finds the first close request and the last destroyed event. The starting values make a
    // missing event fail the comparison: without a request, asked stays at the number of events,
    // which no index reaches; without an end, ended stays 0.
    for (std::size_t i = 0; i < host_.events.size(); ++i) {
        if (std::holds_alternative<fw::window_events::close_requested>(host_.events[i]) && asked == host_.events.size())
            asked = i;
        if (std::holds_alternative<fw::window_events::destroyed>(host_.events[i])) ended = i;
    }
    EXPECT_LT(asked, ended);
    EXPECT_TRUE(standin::closed());
    // The fixture still owns the object although its native window is gone, so calls on it must
    // fail in an orderly way.
    EXPECT_FALSE(window->show().ok()) << "a closed window does nothing";
}

TEST_F(main_window, dragging_with_no_mouse_button_held_does_nothing) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->show().ok());
    const auto before = *window->outer_position();
    // Counts as success although nothing is dragged. Neither the place nor the mouse capture of
    // this thread may have changed afterwards.
    EXPECT_TRUE(window->start_dragging().ok());
    standin::pump();
    EXPECT_EQ(*window->outer_position(), before);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(main_window, maximising_a_hidden_window_shows_it_maximised_when_it_is_shown) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->maximize().ok());
    // Showing a window and maximising it are one call in Win32, so a hidden window needs its own
    // handling here.
    EXPECT_FALSE(::IsWindowVisible(window->handle())) << "maximising must not show the window";
    // The wish is already reported while the window is hidden; the system's own state, IsZoomed,
    // is checked only after it is shown.
    EXPECT_TRUE(*window->is_maximized());
    ASSERT_TRUE(window->show().ok());
    EXPECT_TRUE(::IsZoomed(window->handle()));
    ASSERT_TRUE(window->unmaximize().ok());
    EXPECT_FALSE(::IsZoomed(window->handle()));
}

TEST_F(main_window, full_screen_covers_the_monitor_and_reports_the_place_it_returns_to) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->show().ok());
    ::SetWindowPos(window->handle(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Taken before going full screen, to compare with what is reported during it and after it.
    const auto size = *window->inner_size();
    ASSERT_TRUE(window->set_fullscreen(true).ok());
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoW(::MonitorFromWindow(window->handle(), MONITOR_DEFAULTTONEAREST), &info);
    RECT outer{};
    ::GetWindowRect(window->handle(), &outer);
    // Compared with rcMonitor, the whole monitor, not the work area that leaves out the taskbar.
    // Only the left and right edges are checked.
    EXPECT_EQ(outer.left, info.rcMonitor.left);
    EXPECT_EQ(outer.right, info.rcMonitor.right);
    EXPECT_TRUE(*window->is_fullscreen());
    // While full screen, the window's real rectangle is the monitor's, but place and size still
    // answer with the windowed values. A caller that saves them at this moment therefore keeps the
    // place to return to.
    EXPECT_EQ(*window->outer_position(), (fw::physical_position{40, 30}));
    EXPECT_EQ(*window->inner_size(), size);
    ASSERT_TRUE(window->set_fullscreen(false).ok());
    EXPECT_EQ(*window->outer_position(), (fw::physical_position{40, 30}));
    EXPECT_EQ(*window->inner_size(), size);
    EXPECT_TRUE(*window->is_decorated());
}

TEST_F(main_window, lists_the_monitors_in_the_order_windows_does) {
    auto* window = open();
    ASSERT_NE(window, nullptr);
    // The system's own enumeration is the reference. Its callback is a plain function pointer, so
    // the lambda captures nothing and gets this vector through the LPARAM.
    std::vector<RECT> expected;
    ::EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            ::GetMonitorInfoW(monitor, &info);
            reinterpret_cast<std::vector<RECT>*>(data)->push_back(info.rcMonitor);
            // TRUE goes on to the next monitor; FALSE would end the list early.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&expected));
    const auto monitors = *window->available_monitors();
    // Has to be an ASSERT: the loop below indexes both lists with one counter.
    ASSERT_EQ(monitors.size(), expected.size());
    ASSERT_FALSE(monitors.empty());
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        EXPECT_EQ(monitors[i].position, (fw::physical_position{expected[i].left, expected[i].top}));
        EXPECT_EQ(monitors[i].size.width, static_cast<std::uint32_t>(expected[i].right - expected[i].left));
        // Only that a scale is given, since its value depends on the machine.
        EXPECT_GT(monitors[i].scale_factor, 0.0);
    }
}

}  // namespace
}  // namespace zuvo::main_window_test
