// Two real processes: a running copy (the test host, which holds the lock under the built-in
// identifier) and the program started again, which must hand over and end.
#include <gtest/gtest.h>

#include "framework/win32/webview2_loader.h"
#include "framework/win32/wide_text.h"
#include "framework/win32/win32_os.h"
#include "src/single_instance/instance_names.h"
#include "src/config/identity.h"
#include "test_support.h"

namespace zuvo::win32_test {
namespace {

using namespace std::chrono_literals;

// The exit status expected when the program ends through its fatal path; a start that hands over,
// or gives up on the running copy, ends with 0 instead.
constexpr DWORD fail_fast_status = 0xC0000409;

// The text of the message box titled "ZUVO" that `process` shows, once it shows (within a generous
// wait), after pressing its OK button; empty when none showed.
std::string answer_message_box(HANDLE process) {
    // Carries the search terms into the callback and the window found back out. A lambda passed as
    // a Windows callback cannot capture, so the struct travels through the LPARAM.
    struct search {
        DWORD process;
        std::wstring title;
        HWND box;
    } wanted{::GetProcessId(process), fw::win32::widen(config::product_name), nullptr};
    // With 10 ms of sleep after each failed look, 2000 attempts wait at least 20 seconds.
    for (int attempt = 0; attempt < 2000 && !wanted.box; ++attempt) {
        ::EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto& found = *reinterpret_cast<search*>(data);
                DWORD owner = 0;
                ::GetWindowThreadProcessId(window, &owner);
                // The buffers start zeroed, so a call that fails leaves an empty text, and such a
                // window is not taken for the box.
                wchar_t name[16] = {}, caption[64] = {}, text[16] = {};
                ::GetClassNameW(window, name, 16);
                // Caption and text are set as the box is made: until both are, it is not the box yet.
                ::GetWindowTextW(window, caption, 64);
                ::GetDlgItemTextW(window, 0xFFFF, text, 16);
                // #32770 is the window class of dialog boxes, and 0xFFFF is the control that holds
                // a message box's text. Returning TRUE moves on to the next window; FALSE ends the
                // enumeration at the match.
                if (owner != found.process || std::wstring(name) != L"#32770" || caption != found.title || !*text)
                    return TRUE;
                found.box = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&wanted));
        if (!wanted.box) ::Sleep(10);
    }
    if (!wanted.box) return {};
    // The text has to be read before OK is posted, because the box is destroyed once it handles
    // the button.
    wchar_t text[2048] = {};
    ::GetDlgItemTextW(wanted.box, 0xFFFF, text, 2048);
    ::PostMessageW(wanted.box, WM_COMMAND, IDOK, 0);
    return fw::win32::narrow(text);
}

// A hand-over message of `kind` sent to `window` as a second copy sends it; the receiver's answer.
DWORD_PTR send_copy_data(HWND window, ULONG_PTR kind, const std::string& bytes) {
    // The byte count is passed explicitly, so NUL bytes inside the message travel with it. The
    // cast only satisfies the pointer type of the structure.
    COPYDATASTRUCT data{kind, static_cast<DWORD>(bytes.size()), const_cast<char*>(bytes.data())};
    DWORD_PTR answer = 0;
    // The message is sent and not posted, because the bytes must stay alive until the receiver has
    // handled them. The return value tells whether an answer came within ten seconds; the
    // receiver's own result lands in `answer`, which stays 0 if none came.
    EXPECT_NE(::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 10000,
                                    &answer),
              0);
    return answer;
}

// Gives each test a folder of its own, named after the test, and publishes the record and ready
// files in it through environment variables. These must be set before any process is started. A
// test then calls start_host first and start_program second, so that the host is the running copy.
class hand_over : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fresh_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        records_ = folder_ / "records.txt";
        set_environment(L"ZUVO_RECORD_FILE", records_);
        set_environment(L"ZUVO_READY_FILE", folder_ / "ready");
    }
    void TearDown() override {
        set_environment(L"ZUVO_RECORD_FILE", {});
        set_environment(L"ZUVO_READY_FILE", {});
    }

    // Starts the host in the given mode and returns once the ready file exists. Without that wait,
    // the program started next could come up before the host and act as the running copy itself.
    started_process start_host(const std::wstring& mode) {
        auto host = start(quoted(program_folder() / "win32_instance_host.exe") + L" " + mode);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!std::filesystem::exists(folder_ / "ready") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        // This only records a failure and still returns the host, since a function with a return
        // value cannot use ASSERT_TRUE.
        EXPECT_TRUE(std::filesystem::exists(folder_ / "ready")) << "the host did not come up";
        return host;
    }

    // The program itself, started with `arguments` (already in command-line form).
    started_process start_program(const std::wstring& arguments, const start_options& options = {}) {
        // The arguments are appended as they are, so a caller has to quote any that contain spaces
        // or are empty.
        return start(program() + (arguments.empty() ? L"" : L" " + arguments), options);
    }
    static std::wstring program() { return quoted(program_folder() / "zuvo-desktop.exe"); }
    // The unquoted path, which is what the records are expected to show as the first argument.
    static std::string program_path() { return fw::win32::narrow((program_folder() / "zuvo-desktop.exe").wstring()); }

    std::filesystem::path folder_;
    std::filesystem::path records_;
};

TEST_F(hand_over, a_second_start_hands_its_link_and_working_folder_to_the_running_copy) {
    auto host = start_host(L"serve");
    const auto working = folder_ / "started here";
    std::filesystem::create_directories(working);
    auto second = start_program(L"zuvo-desktop://auth?token=t0k&state=s1", {.error_file = {}, .working_folder = working});
    EXPECT_EQ(second.wait(20s), 0u);
    const auto records = wait_for_records(records_, 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].working_folder, fw::win32::narrow(working.wstring()));
    EXPECT_EQ(records[0].arguments, (std::vector<std::string>{program_path(), "zuvo-desktop://auth?token=t0k&state=s1"}));
    // Waiting for 0 ms only polls: an empty result means that the host has not exited.
    EXPECT_EQ(host.wait(0ms), std::nullopt) << "the running copy must not be disturbed";
}

TEST_F(hand_over, arguments_arrive_exactly_bars_empty_texts_and_unpaired_surrogates_included) {
    auto host = start_host(L"serve");
    std::wstring unpaired = L"x";
    // 0xD800 is the first half of a surrogate pair, here without its second half. It has no UTF-8
    // form, so the record is expected to hold U+FFFD in its place, the bytes EF BF BD.
    unpaired.push_back(static_cast<wchar_t>(0xD800));
    unpaired += L"y";
    auto second = start_program(L"\"a|b\" \"\" " + unpaired + L" \"with space\"");
    EXPECT_EQ(second.wait(20s), 0u);
    const auto records = wait_for_records(records_, 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].arguments,
              (std::vector<std::string>{program_path(), "a|b", "", "x\xEF\xBF\xBDy", "with space"}));
}

TEST_F(hand_over, the_older_kind_is_split_at_bars_and_other_kinds_are_ignored) {
    auto host = start_host(L"serve");
    const HWND window = ::FindWindowW(L"com.zuvojourneys.app-sic", L"com.zuvojourneys.app-siw");
    ASSERT_NE(window, nullptr);
    // The length 17 is given because the literal holds a NUL. The text counts up to that NUL,
    // "cwd|a|b", which splits into the folder "cwd" and the arguments "a" and "b"; the rest is
    // dropped.
    EXPECT_EQ(send_copy_data(window, 1542, std::string("cwd|a|b\0ignored|c", 17)), 1u);
    // An unknown kind is still answered with 1, so the answer alone does not show that anything
    // was delivered; the record count below does.
    EXPECT_EQ(send_copy_data(window, 99, std::string("cwd\0a", 5)), 1u);
    // Kind 1543 separates its fields with NULs instead of bars. The leading NUL makes the folder
    // empty, and "quit-host" is the single argument, which also makes the host end.
    EXPECT_EQ(send_copy_data(window, 1543, std::string("\0quit-host", 10)), 1u);
    // Waiting for the host's end before reading means that no further record can appear, so the
    // exact count is meaningful.
    EXPECT_EQ(host.wait(10s), 0u);
    const auto records = read_records(records_);
    ASSERT_EQ(records.size(), 2u) << "kind 99 must deliver nothing";
    EXPECT_EQ(records[0].working_folder, "cwd");
    EXPECT_EQ(records[0].arguments, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(records[1].working_folder, "");
    EXPECT_EQ(records[1].arguments, (std::vector<std::string>{"quit-host"}));
}

TEST_F(hand_over, a_kind_wider_than_32_bits_is_not_taken_for_one_of_the_two) {
    auto host = start_host(L"serve");
    const HWND window = ::FindWindowW(L"com.zuvojourneys.app-sic", L"com.zuvojourneys.app-siw");
    ASSERT_NE(window, nullptr);
    // Each would read as 1543 or 1542 once cut to 32 bits.
    for (const ULONG_PTR kind : {ULONG_PTR{0x100000607}, ULONG_PTR{0xFFFFFFFF00000607}, ULONG_PTR{0x100000606}})
        EXPECT_EQ(send_copy_data(window, kind, std::string("cwd\0/p\0zuvo-desktop://open?path=/x", 34)), 1u) << kind;
    EXPECT_EQ(send_copy_data(window, 1543, std::string("\0quit-host", 10)), 1u);
    EXPECT_EQ(host.wait(10s), 0u);
    const auto records = read_records(records_);
    ASSERT_EQ(records.size(), 1u) << "only the last hand-over is of a known kind";
    EXPECT_EQ(records[0].arguments, (std::vector<std::string>{"quit-host"}));
}

TEST_F(hand_over, the_message_window_is_never_seen_and_never_activates) {
    auto host = start_host(L"serve");
    const HWND window = ::FindWindowW(L"com.zuvojourneys.app-sic", L"com.zuvojourneys.app-siw");
    ASSERT_NE(window, nullptr);
    const auto extended = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    const DWORD hidden = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
    // All four styles must be present; further ones are allowed. The exact comparison below
    // expects WS_VISIBLE, so keeping the window out of sight rests on these extended styles.
    EXPECT_EQ(extended & hidden, hidden);
    // Windows keeps WS_CLIPSIBLINGS on every top-level window, whatever style is set.
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)) & ~static_cast<DWORD>(WS_CLIPSIBLINGS),
              static_cast<DWORD>(WS_POPUP | WS_VISIBLE));
    EXPECT_EQ(::GetParent(window), nullptr);
}

TEST_F(hand_over, a_running_copy_that_does_not_answer_is_given_up_after_ten_seconds) {
    auto host = start_host(L"silent");
    const auto started = std::chrono::steady_clock::now();
    auto second = start_program(L"zuvo-desktop://open?path=/trips");
    EXPECT_EQ(second.wait(30s), 0u);
    // The bound is a second below the ten-second limit to leave room for timing differences. The
    // exit status is 0 here too: giving up is not reported as a failure.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 9s) << "the second copy must wait for the answer";
}

TEST_F(hand_over, without_a_message_window_the_second_copy_gives_up_and_leaves_the_holder_alone) {
    // In this mode the lock is taken but there is no window to send to, so the second copy can
    // neither hand over nor become the running copy.
    auto host = start_host(L"no-window");
    auto second = start_program(L"zuvo-desktop://open?path=/trips");
    EXPECT_EQ(second.wait(20s), 0u);
    EXPECT_EQ(host.wait(0ms), std::nullopt);
    EXPECT_TRUE(read_records(records_).empty());
}

TEST_F(hand_over, a_normal_exit_releases_the_mutex_and_the_window_so_the_next_start_runs) {
    auto host = start_host(L"serve");
    // The second copy passes "quit-host" on like any other argument, and it is the host that acts
    // on it and ends.
    auto second = start_program(L"quit-host");
    EXPECT_EQ(second.wait(20s), 0u);
    EXPECT_EQ(host.wait(10s), 0u);
    EXPECT_EQ(::FindWindowW(L"com.zuvojourneys.app-sic", L"com.zuvojourneys.app-siw"), nullptr);
    const HANDLE mutex = ::CreateMutexW(nullptr, TRUE, L"com.zuvojourneys.app-sim");
    // The last error must be read directly after CreateMutexW, before another call replaces it.
    // ERROR_ALREADY_EXISTS would mean that the mutex outlived the host. The handle is then closed,
    // or the next start would find the lock's name in use.
    EXPECT_NE(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
    // The next start is the running copy: it gets as far as its main window, whose web engine
    // is not installed here, says so and ends through the fatal path.
    const auto error_file = folder_ / "stderr.txt";
    auto next = start_program(L"", {.error_file = error_file, .working_folder = {}});
    const std::string missing = "Failed to setup app: " + fw::win32::missing_runtime_text(config::product_name);
    // The box has to be answered before the wait, because the process does not end while it is
    // open.
    EXPECT_EQ(answer_message_box(next.process), missing);
    EXPECT_EQ(next.wait(20s), fail_fast_status);
    EXPECT_EQ(read_file(error_file), missing + "\n");
}

TEST_F(hand_over, a_link_opened_through_the_shell_starts_the_program_which_hands_it_to_the_running_copy) {
    fw::win32::win32_os os;
    ASSERT_TRUE(os.register_url_scheme(std::string(config::identifier), "zuvo-desktop", program_folder() / "zuvo-desktop.exe"));
    ASSERT_TRUE(merge_user_class_into_classes_root(L"zuvo-desktop"));
    auto host = start_host(L"serve");
    const std::string link = "zuvo-desktop://auth?token=a%2Bb&state=Zq9";
    // The shell starts the program here, so there is no process to wait for, and the record is the
    // evidence that the link arrived. Its %2B must come through undecoded.
    ASSERT_TRUE(os.open_with_default_handler(link));
    const auto records = wait_for_records(records_, 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].arguments, (std::vector<std::string>{program_path(), link}));
}

// Pins the literal names that the tests above pass to FindWindowW and CreateMutexW: class "-sic",
// window title "-siw" and mutex "-sim".
TEST(instance_names, are_the_identifier_with_the_three_suffixes) {
    const auto names = app::instance_names_for(config::identifier);
    EXPECT_EQ(names.lock, "com.zuvojourneys.app-sim");
    EXPECT_EQ(names.window_class, "com.zuvojourneys.app-sic");
    EXPECT_EQ(names.channel, "com.zuvojourneys.app-siw");
}

}  // namespace
}  // namespace zuvo::win32_test
