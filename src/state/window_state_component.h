#pragma once
// The "window-state" component: remembers every window's geometry and flags by label, applies the
// saved record when a window is created, follows moves and resizes, and writes the state file at
// the normal end of the run loop.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "framework/application.h"
#include "framework/component.h"
#include "src/state/window_record.h"

namespace zuvo::state {

class window_state_component : public fw::component {
public:
    std::string_view name() const override { return "window-state"; }

    // Loads the state file; a missing or invalid file leaves the cache empty. Never fails.
    result<void> initialize(fw::app_handle app, const nlohmann::json* section) override;
    // Restores the window from its record (or starts a record for it), then tracks it.
    void on_window_created(fw::app_handle app, fw::window& created) override;
    void on_window_event(fw::app_handle app, fw::window& source, const fw::window_event& event) override;
    // Refreshes the records of the open windows and writes the state file.
    void on_exit(fw::app_handle app) override;
    // Drops the cache without writing anything: a run that does not end normally saves nothing.
    void release() override;

    // The cached record of a label, if any.
    std::optional<window_record> record_for(std::string_view label) const;

private:
    void restore(fw::window& window);
    void track_move(fw::window& window, fw::physical_position position);
    void track_resize(fw::window& window, fw::physical_size size);
    void save(fw::app_handle app);

    // Held while a saved record is applied, so that the moves and resizes the restore itself
    // causes are not recorded. Always taken before cache_lock_.
    std::mutex restoring_lock_;
    mutable std::mutex cache_lock_;
    record_cache cache_;
    bool released_ = false;
};

// Where the state file lives: the roaming data folder joined with the application identifier.
result<std::filesystem::path> window_state_folder(const fw::app_handle& app);

}  // namespace zuvo::state
