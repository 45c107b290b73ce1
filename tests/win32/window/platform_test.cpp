// The platform's own services on a real message loop: posting from other threads, the session's
// end, and the fatal message box.
#include <atomic>
#include <thread>

#include "framework/fail_fast.h"
#include "framework/win32/fatal_message_box.h"
#include "framework/win32/posted_tasks.h"
#include "main_window_app.h"
#include "src/state/state_file.h"
#include "src/state/window_state_component.h"

namespace zuvo::main_window_test {
namespace {

using win32_platform_services = platform_test;

// Each poster thread sends the numbers 0 to 2999 as tasks, and a task appends its number to the
// list of its own thread. A list that reads 0, 1, 2 and so on shows that nothing was lost, doubled
// or reordered for that thread. The order between threads is left open.
TEST_F(win32_platform_services, tasks_posted_from_other_threads_run_on_the_ui_thread_each_threads_in_its_order) {
    constexpr int threads = 4;
    constexpr int per_thread = 3000;  // far more than one wake-up message each
    // The lists and done have no lock, which holds as long as the tasks run one after another on
    // the UI thread. The counter off_thread is atomic because it is raised precisely when that
    // rule is broken.
    std::vector<std::vector<int>> seen(threads);
    std::atomic<int> off_thread{0};
    int done = 0;
    // Taken here because run_event_loop() is called on this same thread, which is thereby the UI
    // thread.
    const DWORD ui = ::GetCurrentThreadId();
    std::vector<std::thread> posters;
    platform_->run_event_loop([&] {
        for (int t = 0; t < threads; ++t)
            posters.emplace_back([&, t] {
                // t and i are copied into the task: by the time it runs, the loops that own them
                // have moved on.
                for (int i = 0; i < per_thread; ++i)
                    platform_->post([&, t, i] {
                        if (::GetCurrentThreadId() != ui) ++off_thread;
                        seen[t].push_back(i);
                        // Quits at task number 4 * 3000 = 12000. A lost task would leave the count
                        // short and the loop running, so it would show as a hang and not as a
                        // failed check.
                        if (++done == threads * per_thread) platform_->quit();
                    });
            });
    });
    // A std::thread destroyed while still joinable ends the program, so the join comes before any
    // assertion that could return early.
    for (auto& poster : posters) poster.join();
    EXPECT_EQ(done, threads * per_thread);
    EXPECT_EQ(off_thread.load(), 0);
    for (const auto& one : seen) {
        // Stops the test before the loop below indexes a list that is too short.
        ASSERT_EQ(one.size(), static_cast<std::size_t>(per_thread));
        for (int i = 0; i < per_thread; ++i) ASSERT_EQ(one[i], i);
    }
}

TEST_F(win32_platform_services, the_session_end_runs_its_handler_once_and_only_when_the_session_really_ends) {
    int ended = 0;
    platform_->on_session_end([&] { ++ended; });
    const HWND session = static_cast<HWND>(platform_->session_window());
    ASSERT_NE(session, nullptr);
    // A top-level window, which Windows' broadcast reaches (a message-only one it does not).
    EXPECT_EQ(::GetAncestor(session, GA_PARENT), ::GetDesktopWindow());
    // The question alone must not run the handler: TRUE just agrees to the end of the session,
    // which can still be called off.
    EXPECT_EQ(::SendMessageW(session, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    ::SendMessageW(session, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);  // another program said no
    // WM_ENDSESSION with FALSE means that the session goes on after all, so the count is still 0.
    EXPECT_EQ(ended, 0);
    ::SendMessageW(session, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    ::SendMessageW(session, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    // Two messages with TRUE were sent, and one run of the handler is expected.
    EXPECT_EQ(ended, 1);
}

TEST(win32_session_end, ending_the_session_ends_the_program_normally_with_the_state_saved) {
    standin::reset();
    const auto folder = fresh_test_folder();
    std::vector<std::unique_ptr<fw::component>> components;
    components.push_back(std::make_unique<state::window_state_component>());
    auto outcome = run_app_with(
        folder, std::move(components), [](const fw::app_handle&) { return test_options(); },
        [](const fw::app_handle&, fw::win32::win32_window& window) {
            ::SetWindowPos(window.handle(), nullptr, 90, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            // A null parent searches the children of the desktop, that is, top-level windows. The
            // session window can be found this way because it is one.
            const HWND session = ::FindWindowExW(nullptr, nullptr, L"ZuvoSessionEnd", nullptr);
            // Without the session window nothing would end the program, so the window is closed
            // here to let run_app_with() return and the failure be reported.
            if (!session) {
                ADD_FAILURE() << "no session window";
                (void)window.close();
                return;
            }
            ::SendMessageW(session, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
            // Windows may end the process once this returns: the state is on disk by then.
            ::SendMessageW(session, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        });
    ASSERT_TRUE(outcome.ok()) << outcome.message();
    // On the normal path this test never calls close(): the program has to leave its loop because
    // of the session message, and with exit code 0.
    EXPECT_EQ(outcome->exit_code, 0);
    auto records = state::read_state_file(folder / "Roaming" / "com.zuvojourneys.app" /
                                          std::string(state::state_file_name));
    ASSERT_TRUE(records.ok()) << (records.ok() ? "" : records.message());
    // The window was moved with SWP_NOSIZE, so the position is the part of the record that tells
    // whether this run was saved.
    EXPECT_EQ(records->at("main").x, 90);
    EXPECT_EQ(records->at("main").y, 80);
    // This test has no fixture, so it resets and removes its folder itself.
    standin::reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Finds the message box titled `title` (a dialog of this process), reads its text and presses OK.
std::wstring read_and_close_box(const wchar_t* title) {
    // Up to 2000 tries with 10 ms between them, about 20 seconds. After that the empty text lets
    // the reader thread end and the comparison fail.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        // #32770 is the window class that Windows gives to dialogs, message boxes among them. The
        // title tells this box from others.
        if (const HWND box = ::FindWindowW(L"#32770", title)) {
            wchar_t text[1024] = {};
            ::GetDlgItemTextW(box, 0xFFFF, text, 1024);  // the message's static control
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
            // The text was copied before OK was posted, so it stays valid when the box goes away.
            // Posting, unlike sending, doesn't wait for the thread that runs the box.
            return text;
        }
        ::Sleep(10);
    }
    return L"";
}

TEST(win32_fatal_notice, a_fatal_error_shows_its_message_under_the_product_name_and_nothing_posted_runs_after) {
    fw::win32::posted_tasks tasks;
    ASSERT_TRUE(tasks.open().ok());
    // The address of a local is handed over here, which is why the test ends with
    // forget_posted_tasks() before tasks goes out of scope.
    fw::win32::show_fatal_errors_in_message_boxes("ZUVO fatal test", &tasks);
    bool ran = false;
    tasks.post([&] { ran = true; });  // waiting when the error comes: the box's loop must not run it
    std::wstring shown;
    // Started before the notice is shown, because the message box holds this thread until someone
    // presses OK.
    std::thread reader([&] { shown = read_and_close_box(L"ZUVO fatal test"); });
    fw::show_fatal_notice("Failed to setup app: the reason");
    // shown is written by the reader thread, so it may be read only after the join.
    reader.join();
    EXPECT_EQ(shown, L"Failed to setup app: the reason");
    // Dispatches what is still queued for this thread. A wake-up message left over from the post
    // must not run the task now that the box is closed either.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    EXPECT_FALSE(ran);
    fw::win32::forget_posted_tasks(&tasks);
}

}  // namespace
}  // namespace zuvo::main_window_test
