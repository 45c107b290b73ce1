#pragma once
// One run of an application that holds only the window-state component, on the headless backend,
// with its own roaming folder under a fresh temporary root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/application.h"
#include "framework/headless/headless_platform.h"
#include "helpers/temp_folder.h"
#include "src/state/window_state_component.h"

namespace zuvo::state::testing {

using zuvo::testing::file_bytes;
using zuvo::testing::write_bytes;

// The temporary root outlives several runs, as the configuration folder outlives the program.
class state_root {
public:
    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path state_file() const { return path() / "config" / "com.zuvojourneys.app" / ".window-state.json"; }
    std::optional<std::string> state_text() const { return file_bytes(state_file()); }
    void write_state(const std::string& text) const { write_bytes(state_file(), text); }

private:
    zuvo::testing::temp_folder folder_;
};

// Registered before the window-state component: makes the named operations of every new window
// fail before the window-state component sees the window.
class failure_arming_component : public fw::component {
public:
    explicit failure_arming_component(std::vector<std::string> operations) : operations_(std::move(operations)) {}
    std::string_view name() const override { return "failure-arming"; }
    result<void> initialize(fw::app_handle, const nlohmann::json*) override { return {}; }
    void on_window_created(fw::app_handle, fw::window& created) override {
        for (const auto& operation : operations_)
            static_cast<fw::headless::headless_window&>(created).fail_operation(operation);
    }

private:
    std::vector<std::string> operations_;
};

class state_run {
public:
    // Builds the application; the component loads the state file here. `failing_at_creation`
    // names window operations that fail from the moment each window exists.
    explicit state_run(const state_root& root, bool roaming_available = true,
                       std::vector<std::string> failing_at_creation = {}) {
        auto backend = std::make_unique<fw::headless::headless_platform>(root.path());
        backend->os_.roaming_available = roaming_available;
        platform = backend.get();
        auto added = std::make_unique<window_state_component>();
        component = added.get();
        fw::app_config config;
        config.product_name = "ZUVO";
        config.identifier = "com.zuvojourneys.app";
        config.version_text = "2.9.0";
        fw::app_builder builder;
        if (!failing_at_creation.empty())
            builder.add_component(std::make_unique<failure_arming_component>(std::move(failing_at_creation)));
        builder.add_component(std::move(added));
        auto built = builder.build(std::move(config), std::move(backend), {"zuvo-desktop"});
        if (!built) ADD_FAILURE() << built.message();
        else app.emplace(std::move(*built));
    }

    fw::app_handle handle() const { return app->handle(); }

    // Creates a window as the set-up step does; the component restores it on creation.
    fw::headless::headless_window* open(const std::string& label = "main", fw::logical_size size = {800, 600}) {
        fw::window_options options;
        options.label = label;
        options.inner_size = size;
        auto made = handle().create_window(std::move(options));
        if (!made) {
            ADD_FAILURE() << made.message();
            return nullptr;
        }
        return platform->window_by_label(label);
    }

    // Ends the run loop the normal way while windows may still be open.
    void request_exit() {
        handle().request_exit(0);
        platform->run_until_idle();
    }

    std::optional<window_record> record(const std::string& label = "main") const { return component->record_for(label); }

    fw::headless::headless_platform* platform = nullptr;
    window_state_component* component = nullptr;
    std::optional<fw::application> app;
};

// What a user or the window manager does to a window: the new geometry, then its event.
inline void user_moves(fw::headless::headless_window& w, fw::physical_position to) {
    w.position = to;
    w.fire(fw::window_events::moved{to});
}
inline void user_resizes(fw::headless::headless_window& w, fw::physical_size to) {
    w.size = to;
    w.fire(fw::window_events::resized{to});
}

}  // namespace zuvo::state::testing
