#pragma once
// What the main window's tests share: a Win32 platform on this thread (the UI thread), a host
// that records the window's events, a configuration whose folders are the test's own, and
// waiting on the stand-in engine's queue.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include "framework/platform.h"
#include "framework/win32/wide_text.h"
#include "framework/win32/win32_os.h"
#include "framework/win32/win32_platform.h"
#include "framework/win32/win32_window.h"
#include "src/config/asset_table.h"
#include "tests/win32/standin/standin_control.h"

namespace zuvo::main_window_test {

using namespace std::chrono_literals;

// Runs the engine's queue and the thread's messages until `done` holds; false after a generous wait.
template <class Condition>
bool pump_until(Condition done, std::chrono::milliseconds patience = 20s) {
    // The steady clock is used so that a change of the system time can neither cut the wait short
    // nor prolong it.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        standin::pump();
        // Checked after each pump and before the deadline, so a condition that already holds
        // succeeds even with no patience at all.
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
}

class recording_host : public fw::window_host {
public:
    void window_event(fw::window&, const fw::window_event& event) override { events.push_back(event); }
    // Replies at once with a failure, so that a caller waiting for the reply is not left hanging.
    void invoke(fw::window&, const std::string&, const std::string&, const nlohmann::json&,
                std::function<void(result<nlohmann::json>)> reply) override {
        reply(fail("no commands in this test"));
    }
    // Picks the events of one kind out of the variant list, as copies in their order of arrival.
    // Tests use back() for the latest, or clear events first and count.
    template <class Kind>
    std::vector<Kind> all() const {
        std::vector<Kind> found;
        for (const auto& event : events)
            if (const auto* one = std::get_if<Kind>(&event)) found.push_back(*one);
        return found;
    }
    std::vector<fw::window_event> events;
};

// The user's folders inside the test's own.
class folder_os : public fw::win32::win32_os {
public:
    explicit folder_os(std::filesystem::path root) : root_(std::move(root)) {}
    // Both folders are only named here, not created.
    result<std::filesystem::path> roaming_data_home() const override { return root_ / "Roaming"; }
    result<std::filesystem::path> local_data_home() const override { return root_ / "Local"; }

private:
    std::filesystem::path root_;
};

// The real platform, with the user's folders in the test's folder and the late engine failures
// recorded instead of ending the process.
class test_platform : public fw::win32::win32_platform {
public:
    // The base class is constructed before failures, so the callback may run only once
    // construction is over. It also holds this, so the platform must stay at its address; the
    // fixture keeps it behind a unique_ptr.
    explicit test_platform(std::filesystem::path root)
        : win32_platform([this](const std::string& reason) { failures.push_back(reason); }), os_(std::move(root)) {}
    fw::os_services& os() override { return os_; }
    std::vector<std::string> failures;

private:
    folder_os os_;
};

// Named after the running test, so tests do not share a folder; outside a test there is no current
// test info to read. What an earlier run left is removed first, with errors ignored, but a folder
// that cannot be created throws and fails the test.
inline std::filesystem::path fresh_test_folder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    auto folder = std::filesystem::temp_directory_path() / "zuvo-main-window" /
                  (std::string(test->test_suite_name()) + "." + test->name());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    return folder;
}

inline fw::app_config test_config(const fw::os_services& os) {
    fw::app_config config;
    config.product_name = "ZUVO";
    config.identifier = "com.zuvojourneys.app";
    config.version_text = "2.9.0";
    config.asset = config::find_asset;
    auto local = os.local_data_home();
    // A missing local folder is carried along as the error it is, so that making the window
    // reports it, not this helper.
    config.web_data_folder = local ? result<std::filesystem::path>(*local / config.identifier)
                                   : result<std::filesystem::path>(local.failure());
    return config;
}

inline fw::window_options test_options() {
    fw::window_options options;
    options.label = "main";
    options.url = "https://planner.test/start";
    options.title = "ZUVO";
    // Logical sizes; tests compare them with pixels through scaled().
    options.inner_size = {1320, 860};
    options.min_inner_size = {880, 600};
    options.user_agent = "test agent";
    options.on_navigation = [](const fw::navigation_request&) { return fw::navigation_verdict::allow; };
    return options;
}

// A client rectangle starts at 0,0, so right and bottom are the width and the height in pixels.
inline RECT client_rect(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    return client;
}

// Logical units to pixels, rounded to the nearest by adding a half before the cut. At 120 DPI, 875
// gives 875 * 120 / 96 = 1093.75, plus 0.5 is 1094.25, so 1094. This holds for sizes, which are
// not negative.
inline int scaled(double logical, HWND window) {
    return static_cast<int>(logical * ::GetDpiForWindow(window) / USER_DEFAULT_SCREEN_DPI + 0.5);
}

class platform_test : public ::testing::Test {
protected:
    void SetUp() override {
        standin::reset();
        folder_ = fresh_test_folder();
        platform_ = std::make_unique<test_platform>(folder_);
        // The event loop has to exist before a window is made. A failure here keeps the test's
        // body from running, while TearDown still does.
        ASSERT_TRUE(platform_->create_event_loop().ok());
        config_ = test_config(platform_->os());
    }
    void TearDown() override {
        window_.reset();
        // Lets work that closing the window left in the queue run while the platform is still
        // there.
        standin::pump();
        platform_.reset();
        // Failures a test has set in the engine must not reach the next test.
        standin::reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The window, made as the program makes it; nothing when it was not made.
    fw::win32::win32_window* open(const fw::window_options& options = test_options()) {
        auto made = platform_->create_window(options, config_, host_);
        EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.message());
        if (!made.ok()) return nullptr;
        // The fixture owns the window; the pointer returned is good until window_ is reset or
        // open() is called again, which replaces the former window.
        window_ = std::move(*made);
        return static_cast<fw::win32::win32_window*>(window_.get());
    }

    std::filesystem::path folder_;
    std::unique_ptr<test_platform> platform_;
    fw::app_config config_;
    recording_host host_;
    // Declared last, so it is destroyed first, before the host and the configuration it was made
    // with.
    std::unique_ptr<fw::window> window_;
};

}  // namespace zuvo::main_window_test
