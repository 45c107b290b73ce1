// The program itself, started from a folder of its own: with no loader beside it the user reads
// that the installation is broken; with the engine there it opens its window and a normal close
// ends it with exit code 0 and the window state written.
#include <fstream>
#include <optional>

#include "framework/win32/webview2_loader.h"
#include "main_window_fixture.h"

namespace zuvo::main_window_test {
namespace {

// Copies the built program into a fresh folder, starts it as a separate process and watches it
// from outside, through its windows and its exit code. Which WebView2Loader.dll lies beside it, if
// any, decides how far it gets, so each test puts that file in place before making a program_run.
// window_of then finds the message box or main window, a posted message ends it, and wait() gives
// the exit code. The program_run is local to the test body, so its process is gone before TearDown
// removes the folder.
constexpr DWORD fail_fast_status = 0xC0000409;

std::filesystem::path this_program_folder() {
    wchar_t buffer[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::filesystem::path(std::wstring(buffer, length)).parent_path();
}

// Owns the process and thread handles and closes them once, so it must not be copied. A failed
// start leaves them null, which tests check before going on.
struct program_run {
    PROCESS_INFORMATION started{};
    explicit program_run(const std::filesystem::path& program) {
        // Quoted so that a space in the path does not split it, and not const because
        // CreateProcessW may write to this buffer.
        std::wstring command = L"\"" + program.wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        const std::wstring folder = program.parent_path().wstring();
        if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                              &started))
            started = {};
    }
    ~program_run() {
        if (!started.hProcess) return;
        // A wait of 0 only asks whether the process still runs, as after a failed assertion. It is
        // then ended and waited for, since Windows will not delete a running program's file.
        if (::WaitForSingleObject(started.hProcess, 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(started.hProcess, 1);
            ::WaitForSingleObject(started.hProcess, 10000);
        }
        ::CloseHandle(started.hThread);
        ::CloseHandle(started.hProcess);
    }
    // Empty when the time runs out, so a program that hangs cannot pass for one that ended with
    // code 0.
    std::optional<DWORD> wait(DWORD milliseconds) const {
        if (::WaitForSingleObject(started.hProcess, milliseconds) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        ::GetExitCodeProcess(started.hProcess, &code);
        return code;
    }
};

// Carries the search into the EnumWindows callback, which cannot capture, and the result back out.
struct found_window {
    DWORD process = 0;
    const wchar_t* class_name = nullptr;
    HWND window = nullptr;
};

// The window of `class_name` titled "ZUVO" that belongs to `process`, within a generous wait.
HWND window_of(DWORD process, const wchar_t* class_name) {
    // The sleeps alone add up to 3000 × 10 ms, about 30 seconds, before giving up.
    for (int attempt = 0; attempt < 3000; ++attempt) {
        found_window search{process, class_name, nullptr};
        ::EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto& wanted = *reinterpret_cast<found_window*>(data);
                DWORD owner = 0;
                ::GetWindowThreadProcessId(window, &owner);
                wchar_t name[64] = {}, title[64] = {};
                ::GetClassNameW(window, name, 64);
                ::GetWindowTextW(window, title, 64);
                if (owner == wanted.process && std::wstring(name) == wanted.class_name && std::wstring(title) == L"ZUVO") {
                    wanted.window = window;
                    // Stopping early makes EnumWindows itself return FALSE, so success is read
                    // from `window` and not from its result.
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.window) return search.window;
        ::Sleep(10);
    }
    return nullptr;
}

class whole_program : public ::testing::Test {
protected:
    void SetUp() override {
        // A new folder for each test keeps one test's loader from being found by the next.
        folder_ = fresh_test_folder();
        // The program is built in the folder above this test program's (the stand-in's own).
        std::filesystem::copy_file(this_program_folder().parent_path() / "zuvo-desktop.exe", folder_ / "zuvo-desktop.exe");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path folder_;
};

TEST_F(whole_program, without_its_loader_the_program_says_the_installation_is_broken_then_ends_as_a_failed_setup) {
    program_run run(folder_ / "zuvo-desktop.exe");
    ASSERT_NE(run.started.hProcess, nullptr);
    const HWND box = window_of(run.started.dwProcessId, L"#32770");
    ASSERT_NE(box, nullptr) << "no message box titled ZUVO";
    wchar_t text[2048] = {};
    ::GetDlgItemTextW(box, 0xFFFF, text, 2048);
    const std::string shown = fw::win32::narrow(text);
    EXPECT_EQ(shown.rfind("Failed to setup app: The installation of ZUVO is broken: ", 0), 0u) << shown;
    EXPECT_NE(shown.find("WebView2Loader.dll is missing or cannot be loaded. Reinstall ZUVO"), std::string::npos);
    // Looks at every program's windows, so no other ZUVO may be open during this test.
    EXPECT_EQ(::FindWindowW(L"ZuvoMainWindow", nullptr), nullptr) << "no window stays behind the message";
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(run.wait(20000), std::optional<DWORD>(fail_fast_status));
}

TEST_F(whole_program, with_the_sdks_loader_and_no_runtime_the_program_names_the_runtime_and_where_to_get_it) {
    // The loader the build puts beside the program is the SDK's own; Wine has no runtime for it.
    std::filesystem::copy_file(this_program_folder().parent_path() / "WebView2Loader.dll",
                               folder_ / "WebView2Loader.dll");
    program_run run(folder_ / "zuvo-desktop.exe");
    ASSERT_NE(run.started.hProcess, nullptr);
    const HWND box = window_of(run.started.dwProcessId, L"#32770");
    ASSERT_NE(box, nullptr) << "no message box titled ZUVO";
    wchar_t text[2048] = {};
    ::GetDlgItemTextW(box, 0xFFFF, text, 2048);
    EXPECT_EQ(fw::win32::narrow(text), "Failed to setup app: " + fw::win32::missing_runtime_text("ZUVO"));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(run.wait(20000), std::optional<DWORD>(fail_fast_status));
}

TEST_F(whole_program, with_the_engine_it_opens_its_window_and_a_normal_close_ends_it_with_code_0_and_the_state_saved) {
    std::filesystem::copy_file(this_program_folder() / "WebView2Loader.dll", folder_ / "WebView2Loader.dll");
    auto roaming = fw::win32::win32_os().roaming_data_home();
    ASSERT_TRUE(roaming.ok());
    const auto state_file = *roaming / "com.zuvojourneys.app" / ".window-state.json";
    std::error_code ignored;
    // Removed beforehand so that finding it later proves this run wrote it. It lies in the user's
    // roaming folder, which TearDown does not touch, hence the removal at the end too.
    std::filesystem::remove(state_file, ignored);

    program_run run(folder_ / "zuvo-desktop.exe");
    ASSERT_NE(run.started.hProcess, nullptr);
    const HWND window = window_of(run.started.dwProcessId, L"ZuvoMainWindow");
    ASSERT_NE(window, nullptr) << "the main window did not open";
    // window_of also finds hidden windows, so becoming visible is waited for separately, up to
    // about 20 seconds.
    for (int attempt = 0; attempt < 2000 && !::IsWindowVisible(window); ++attempt) ::Sleep(10);
    EXPECT_TRUE(::IsWindowVisible(window));
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.wait(30000), std::optional<DWORD>(0));
    EXPECT_TRUE(std::filesystem::exists(state_file));
    std::filesystem::remove(state_file, ignored);
}

}  // namespace
}  // namespace zuvo::main_window_test
