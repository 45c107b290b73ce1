#pragma once
// The running application and its cheap copyable handle.
//
// The application object owns the event loop (through its platform), the windows, the command
// channel, the components, the application events and the background pool. Code that needs any
// of these holds an app_handle; windows are found again by label and may be gone.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/app_config.h"
#include "framework/app_handle.h"
#include "framework/component.h"
#include "framework/os_services.h"
#include "framework/platform.h"
#include "framework/window.h"
#include "support/result.h"

namespace zuvo::fw {

using setup_hook = std::function<result<void>(app_handle app)>;

class application;

class app_builder {
public:
    app_builder& add_component(std::unique_ptr<component> added);
    app_builder& setup(setup_hook hook);
    // Creates the event loop on this thread, the framework's facilities, then initialises the
    // components in registration order. A failure names the component.
    result<application> build(app_config config, std::unique_ptr<platform> backend, std::vector<std::string> arguments);

private:
    std::vector<std::unique_ptr<component>> components_;
    setup_hook setup_;
};

// What the run loop ended with.
struct run_outcome {
    int exit_code = 0;
    bool restart = false;
    std::string setup_error;  // non-empty when the set-up hook failed
};

class application {
public:
    explicit application(std::shared_ptr<app_core> core) : core_(std::move(core)) {}
    application(application&&) noexcept = default;
    application& operator=(application&&) noexcept = default;
    // Releases what the components hold, then everything the application owns (a program ends
    // without destroying it; tests do).
    ~application();
    app_handle handle() const { return app_handle(core_); }
    // Runs the event loop until the last window is closed or an exit is requested.
    run_outcome run();

private:
    std::shared_ptr<app_core> core_;
};

}  // namespace zuvo::fw
