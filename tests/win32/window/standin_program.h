#pragma once
// The real program (its components, set-up step, navigation policy and grants) in the real main
// window on the Win32 platform, with the stand-in engine in place of WebView2. The desktop's
// services that would reach outside the test are recorded instead: opening with the default
// handler, scheme registration, the installer; the update task is kept, not run.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/win32/win32_os.h"
#include "framework/win32/win32_platform.h"
#include "framework/win32/win32_window.h"
#include "tests/helpers/temp_folder.h"
#include "tests/win32/standin/standin_control.h"
#include "src/startup/run_application.h"
#include "src/startup/setup.h"

namespace zuvo::testing {

// Runs the engine's queue and the thread's messages until `done` holds; false after a generous wait.
template <class Condition>
bool pump_until(Condition done, std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        standin::pump();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class recording_os final : public fw::win32::win32_os {
public:
    explicit recording_os(std::filesystem::path root) : root_(std::move(root)) {}
    result<void> open_with_default_handler(const std::string& target) override {
        opened.push_back(target);
        return {};
    }
    result<std::filesystem::path> roaming_data_home() const override { return root_ / "Roaming"; }
    result<std::filesystem::path> local_data_home() const override { return root_ / "Local"; }
    result<void> register_url_scheme(const std::string&, const std::string& scheme, const std::filesystem::path&) override {
        registered_schemes.push_back(scheme);
        return {};
    }
    result<void> launch_installer(const std::string&, const std::string&) override {
        return fail("no installer is started in these tests");
    }
    std::vector<std::string> opened;
    std::vector<std::string> registered_schemes;

private:
    std::filesystem::path root_;
};

class standin_platform final : public fw::win32::win32_platform {
public:
    explicit standin_platform(std::filesystem::path root)
        : win32_platform([this](const std::string& reason) { engine_failures.push_back(reason); }), os_(std::move(root)) {}
    fw::os_services& os() override { return os_; }
    bool keeps_background_tasks() const override { return true; }
    void keep_background_task(std::function<void()> task) override { background_tasks.push_back(std::move(task)); }
    // Notes the options each window is made with.
    result<std::unique_ptr<fw::window>> create_window(const fw::window_options& options, const fw::app_config& config,
                                                      fw::window_host& host) override {
        made_with.push_back(options);
        return win32_platform::create_window(options, config, host);
    }

    recording_os os_;
    std::vector<std::string> engine_failures;
    std::vector<std::function<void()>> background_tasks;
    std::vector<fw::window_options> made_with;
};

// The program built and set up, its start-up page loaded and its window shown.
struct standin_program {
    temp_folder root;
    standin_platform* backend = nullptr;
    std::optional<fw::application> app;

    explicit standin_program(bool load_first_page = true) {
        standin::reset();
        auto platform = std::make_unique<standin_platform>(root.path());
        backend = platform.get();
        EXPECT_TRUE(platform->create_event_loop().ok());
        auto configuration = config::assemble_configuration();
        EXPECT_TRUE(configuration.ok()) << configuration.message();
        if (!configuration) return;
        auto framework = lib::framework_config(*configuration, platform->os());
        auto built = lib::make_builder().build(std::move(framework), std::move(platform), {"C:\\zuvo\\zuvo-desktop.exe"});
        EXPECT_TRUE(built.ok()) << built.message();
        if (!built) return;
        app.emplace(std::move(*built));
        auto set_up = lib::setup(app->handle());
        EXPECT_TRUE(set_up.ok()) << set_up.message();
        if (load_first_page) {
            EXPECT_TRUE(pump_until([this] { return main() && ::IsWindowVisible(main()->handle()); }))
                << "the start-up page did not load";
        }
    }
    ~standin_program() {
        if (auto* window = main()) (void)window->close();
        standin::pump();
        app.reset();
        standin::pump();
        standin::reset();
        // The program's end asked its loop to quit; the next program on this thread starts afresh.
        MSG quit{};
        while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    fw::win32::win32_window* main() const {
        return app ? static_cast<fw::win32::win32_window*>(app->handle().get_window("main")) : nullptr;
    }
    const fw::window_options& options() const { return backend->made_with.at(0); }
    std::vector<std::string>& opened() const { return backend->os_.opened; }
    fw::app_handle handle() const { return app->handle(); }
};

// The page a test starts from, shown in the main frame as a page of the window's would be.
inline void show_page(const std::string& url) {
    const auto shown = standin::raise_navigation(url, 0, false);
    EXPECT_FALSE(shown.cancelled) << url;
    EXPECT_EQ(standin::current_source(), url);
}

}  // namespace zuvo::testing
