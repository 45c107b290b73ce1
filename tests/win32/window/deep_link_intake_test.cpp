// A deep link handed over by a second copy of the program (its WM_COPYDATA to the running copy's
// message window) reaches the running window: the engine is asked to show the completion page.
#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "main_window_app.h"
#include "src/navigation/deep_link_component.h"
#include "src/navigation/deep_link_intake.h"
#include "src/navigation/planner_origin.h"
#include "src/single_instance/hand_over.h"
#include "src/single_instance/single_instance_component.h"

namespace zuvo::main_window_test {
namespace {

// The program is built in the folder above this test program's (the stand-in's own).
std::filesystem::path program_file() {
    wchar_t buffer[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::filesystem::path(std::wstring(buffer, length)).parent_path().parent_path() / "zuvo-desktop.exe";
}

// Starts the program with `arguments` and waits for its end; its exit code, or nothing.
std::optional<DWORD> run_second_copy(const std::wstring& arguments) {
    std::wstring command = L"\"" + program_file().wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return std::nullopt;
    ::CloseHandle(started.hThread);
    std::optional<DWORD> code;
    if (::WaitForSingleObject(started.hProcess, 30000) == WAIT_OBJECT_0) {
        DWORD exit_code = 0;
        if (::GetExitCodeProcess(started.hProcess, &exit_code)) code = exit_code;
    } else {
        ::TerminateProcess(started.hProcess, 1);
    }
    ::CloseHandle(started.hProcess);
    return code;
}

TEST(deep_link_intake, a_second_copys_sign_in_link_shows_the_completion_page_in_the_running_window) {
    standin::reset();
    const auto folder = fresh_test_folder();
    const std::string completion =
        std::string(navigation::planner_origin_text()) + "/desktop/complete?token=t0k&state=s1";
    std::optional<DWORD> second_copy;
    std::vector<std::string> asked;
    auto asked_now = [] {
        std::vector<std::string> urls;
        for (const auto& navigation : standin::navigations_asked()) urls.push_back(navigation.url);
        return urls;
    };
    bool visible = false;
    std::thread starter;

    std::vector<std::unique_ptr<fw::component>> components;
    components.push_back(std::make_unique<app::single_instance_component>(app::on_hand_over));
    components.push_back(std::make_unique<navigation::deep_link_component>());
    auto outcome = run_app_with(
        folder, std::move(components), [](const fw::app_handle&) { return test_options(); },
        [&](const fw::app_handle& app, fw::win32::win32_window& window) {
            // The first page first, so that what follows is the link's own navigation.
            if (!pump_until([] { return !standin::navigations_asked().empty(); })) {
                ADD_FAILURE() << "the first page was never asked for";
                (void)window.close();
                return;
            }
            // The second copy runs while this one's loop serves its message window.
            starter = std::thread([&, app] {
                second_copy = run_second_copy(L"zuvo-desktop://auth?token=t0k&state=s1");
                app.post_to_ui([&, app] {
                    pump_until([&] {
                        const auto now = asked_now();
                        return std::find(now.begin(), now.end(), completion) != now.end();
                    });
                    asked = asked_now();
                    if (auto* main = app.get_window("main")) {
                        visible = *main->is_visible();
                        (void)main->close();
                    }
                });
            });
        });
    if (starter.joinable()) starter.join();
    ASSERT_TRUE(outcome.ok()) << outcome.message();
    EXPECT_EQ(outcome->exit_code, 0);
    EXPECT_EQ(second_copy, std::optional<DWORD>(0)) << "the second copy hands over and ends";
    EXPECT_NE(std::find(asked.begin(), asked.end(), completion), asked.end());
    EXPECT_TRUE(visible) << "the link brings the window forward";
    standin::reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace zuvo::main_window_test
