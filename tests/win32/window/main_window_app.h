#pragma once
// The real application around the main window, run on this thread until its window closes: the
// components a test names, a set-up step that makes the window, and the test's steps posted once
// it exists.
#include <functional>
#include <memory>
#include <vector>

#include "framework/application.h"
#include "main_window_fixture.h"

namespace zuvo::main_window_test {

using app_steps = std::function<void(const fw::app_handle& app, fw::win32::win32_window& window)>;

// Runs until the window is closed (the steps must close it); the outcome of the run, or the
// build's failure.
inline result<fw::run_outcome> run_app_with(const std::filesystem::path& folder,
                                            std::vector<std::unique_ptr<fw::component>> components,
                                            std::function<fw::window_options(const fw::app_handle&)> options,
                                            app_steps steps) {
    auto platform = std::make_unique<test_platform>(folder);
    auto config = test_config(platform->os());
    fw::app_builder builder;
    for (auto& component : components) builder.add_component(std::move(component));
    builder.setup([options, steps](fw::app_handle app) -> result<void> {
        auto made = app.create_window(options(app));
        if (!made) return made.failure();
        auto* window = static_cast<fw::win32::win32_window*>(*made);
        app.post_to_ui([app, window, steps] { steps(app, *window); });
        return {};
    });
    auto app = builder.build(std::move(config), std::move(platform), {"unit_win32_window.exe"});
    if (!app) return app.failure();
    auto outcome = app->run();
    return outcome;
}

}  // namespace zuvo::main_window_test
