// The window's geometry saved and restored through the window-state component, with real window
// moves and a real maximise, over three runs of the application.
#include <memory>

#include "main_window_app.h"
#include "src/state/state_file.h"
#include "src/state/window_state_component.h"

namespace zuvo::main_window_test {
namespace {

// Gives a test a new folder and the path of the state file inside it, so that what one run()
// writes is there for the next run() of the same test. A test calls run() and reads the outcome
// with saved(), or first plants a record with save() and then runs. The component is built anew
// for a run, so the file on disk is what carries the geometry across.
class placement : public ::testing::Test {
protected:
    void SetUp() override {
        standin::reset();
        folder_ = fresh_test_folder();
        // save() and saved() go through this path, so it must name the place where the running
        // application keeps its state. With a different path a planted record would go unseen and
        // the moved-window checks would read nothing.
        state_file_ = folder_ / "Roaming" / "com.zuvojourneys.app" / std::string(state::state_file_name);
    }
    void TearDown() override {
        standin::reset();
        std::error_code ignored;
        // The error_code overload reports a failure through its argument instead of throwing, so a
        // folder that can't be removed doesn't fail the test.
        std::filesystem::remove_all(folder_, ignored);
    }

    // One run with the window-state component; `steps` run once the window exists, then it closes.
    void run(const std::function<void(fw::win32::win32_window&)>& steps) {
        // A new component per run: nothing remembered in memory by the last one can make a restore
        // look right.
        std::vector<std::unique_ptr<fw::component>> components;
        components.push_back(std::make_unique<state::window_state_component>());
        auto outcome = run_app_with(
            folder_, std::move(components), [](const fw::app_handle&) { return test_options(); },
            [steps](const fw::app_handle&, fw::win32::win32_window& window) {
                // The steps come before close(), so the component sees the window in the state
                // they leave it: moved, maximised or restored.
                steps(window);
                (void)window.close();
            });
        // This assertion returns from run() alone, and the calling test goes on. It has to come
        // before the lines that read through outcome, which need a value to be there.
        ASSERT_TRUE(outcome.ok()) << outcome.message();
        EXPECT_EQ(outcome->exit_code, 0);
        EXPECT_TRUE(outcome->setup_error.empty()) << outcome->setup_error;
    }

    // Gives back a default record when the file can't be read or has no "main" entry. The first
    // case also fails the test here; the second doesn't, so it shows up in what the caller expects
    // of the fields.
    state::window_record saved() {
        auto records = state::read_state_file(state_file_);
        EXPECT_TRUE(records.ok()) << (records.ok() ? "" : records.message());
        if (!records.ok() || !records->contains("main")) return {};
        return records->at("main");
    }

    void save(const state::window_record& record) {
        // save() is called before the first run, when these folders may not exist yet. Folders
        // that are already there are no error.
        std::filesystem::create_directories(state_file_.parent_path());
        ASSERT_TRUE(state::write_state_file(state_file_, {{"main", record}}).ok());
    }

    std::filesystem::path folder_;
    std::filesystem::path state_file_;
};

// Moves and sizes the window as a user's drag would: the outer top-left and the client area.
void place(HWND window, int x, int y, int width, int height) {
    // The rectangle starts as the wanted client area and is grown by the frame, so its left and
    // top go negative. With a frame of 8 at the sides and bottom and 31 at the top, 1000 by 700
    // becomes -8, -31, 1008, 708, an outer size of 1016 by 739. The size must therefore be taken
    // as differences, not from right and bottom.
    RECT outer{0, 0, width, height};
    ::AdjustWindowRectExForDpi(&outer, static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)), FALSE, 0,
                               ::GetDpiForWindow(window));
    ::SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
    ::SetWindowPos(window, nullptr, x, y, outer.right - outer.left, outer.bottom - outer.top, SWP_NOZORDER);
    ::SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
}

// In screen coordinates, so left and top compare directly with the x and y given to place(). Sizes
// are checked on the client area instead, as the outer size depends on the frame and the DPI.
RECT outer_rect(HWND window) {
    RECT outer{};
    ::GetWindowRect(window, &outer);
    return outer;
}

TEST_F(placement, a_moved_and_resized_window_comes_back_there_and_a_maximised_one_comes_back_maximised_over_it) {
    run([](fw::win32::win32_window& window) {
        EXPECT_TRUE(::IsWindowVisible(window.handle())) << "with no saved state the window is shown at once";
        place(window.handle(), 210, 140, 1000, 700);
    });
    auto first = saved();
    // The record holds the client size: place() added the frame to 1000 by 700, and the same two
    // numbers come back without it. The position is that of the outer corner.
    EXPECT_EQ(first.width, 1000u);
    EXPECT_EQ(first.height, 700u);
    EXPECT_EQ(first.x, 210);
    EXPECT_EQ(first.y, 140);
    EXPECT_FALSE(first.maximized);

    run([](fw::win32::win32_window& window) {
        const HWND handle = window.handle();
        EXPECT_EQ(outer_rect(handle).left, 210);
        EXPECT_EQ(outer_rect(handle).top, 140);
        EXPECT_EQ(client_rect(handle).right, 1000);
        EXPECT_EQ(client_rect(handle).bottom, 700);
        ::ShowWindow(handle, SW_MAXIMIZE);  // the user's maximise
        // Makes sure that the maximise took effect, since run() closes the window in this state
        // and the next checks depend on it.
        EXPECT_TRUE(::IsZoomed(handle));
    });
    auto second = saved();
    EXPECT_TRUE(second.maximized);
    // For a window closed while maximised the normal position is looked for in prev_x and prev_y.
    // Its x and y are not compared here.
    EXPECT_EQ(second.prev_x, 210);
    EXPECT_EQ(second.prev_y, 140);
    EXPECT_EQ(second.width, 1000u) << "the size is the normal one";
    EXPECT_EQ(second.height, 700u);

    run([](fw::win32::win32_window& window) {
        const HWND handle = window.handle();
        EXPECT_TRUE(::IsZoomed(handle));
        ::ShowWindow(handle, SW_RESTORE);  // un-maximising goes back to the old place
        // The window opened maximised in this run, so these numbers can come right only if the
        // normal rectangle was restored underneath the maximised state.
        EXPECT_EQ(outer_rect(handle).left, 210);
        EXPECT_EQ(outer_rect(handle).top, 140);
        EXPECT_EQ(client_rect(handle).right, 1000);
        EXPECT_EQ(client_rect(handle).bottom, 700);
    });
    // The last run closed with the window restored, so the true flag from the second run must have
    // been overwritten.
    EXPECT_FALSE(saved().maximized);
}

TEST_F(placement, a_position_on_a_monitor_that_is_gone_is_left_for_one_that_is_there_with_the_rest_applied) {
    state::window_record far_away;
    far_away.width = 900;
    far_away.height = 650;
    // Chosen to lie outside the desktop of the machine that runs the test; a monitor covering this
    // point would defeat the check.
    far_away.x = 30000;
    far_away.y = 30000;
    save(far_away);
    run([](fw::win32::win32_window& window) {
        const HWND handle = window.handle();
        // MONITOR_DEFAULTTONULL gives null for a window that touches no monitor. The other
        // defaults would name a monitor anyway, and the check could not fail.
        EXPECT_NE(::MonitorFromWindow(handle, MONITOR_DEFAULTTONULL), nullptr) << "the window is on a present monitor";
        EXPECT_NE(outer_rect(handle).left, 30000);
        EXPECT_EQ(client_rect(handle).right, 900);
        EXPECT_EQ(client_rect(handle).bottom, 650);
        EXPECT_TRUE(::IsWindowVisible(handle));
    });
}

TEST_F(placement, a_window_saved_hidden_and_maximised_stays_hidden_until_its_page_has_loaded) {
    state::window_record hidden;
    hidden.width = 900;
    hidden.height = 650;
    // The two positions differ on purpose: 60, 50 here and 70, 60 in prev_x and prev_y. A left
    // edge of 70 after the restore proves which pair was used for the normal place.
    hidden.x = 60;
    hidden.y = 50;
    hidden.prev_x = 70;
    hidden.prev_y = 60;
    hidden.maximized = true;
    hidden.visible = false;
    save(hidden);
    run([](fw::win32::win32_window& window) {
        const HWND handle = window.handle();
        EXPECT_FALSE(::IsWindowVisible(handle));
        // Asked while the window is still hidden: the maximised state has to be known before the
        // window is shown, and showing it must then keep that state.
        EXPECT_TRUE(*window.is_maximized());
        // If this fails, the assertion leaves just this lambda; run() still closes the window and
        // the application ends.
        ASSERT_TRUE(window.show().ok());  // what the first page load does
        EXPECT_TRUE(::IsZoomed(handle));
        ::ShowWindow(handle, SW_RESTORE);
        EXPECT_EQ(outer_rect(handle).left, 70);
        EXPECT_EQ(outer_rect(handle).top, 60);
        EXPECT_EQ(client_rect(handle).right, 900);
    });
}

}  // namespace
}  // namespace zuvo::main_window_test
