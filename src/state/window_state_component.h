#pragma once
// The "window-state" component: remembers every window's geometry and flags by label, applies the
// saved record when a window is created, follows moves and resizes, and writes the state file at
// the normal end of the run loop.
#include <atomic>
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
    // Stops tracking and saving: a run that does not end normally saves nothing. The cache is
    // kept, so that resume() can take up again where the window was.
    void release() override;
    // After a clean-up whose exit did not happen (an installer that would not start): tracks again
    // and saves at the normal end.
    void resume(fw::app_handle app) override;

    // The cached record of a label, if any.
    std::optional<window_record> record_for(std::string_view label) const;

private:
    void restore(fw::window& window);
    void track_move(fw::window& window, fw::physical_position position);
    void track_resize(fw::window& window, fw::physical_size size);
    void save(fw::app_handle app);

    // Set while a saved record is applied, so that the moves and resizes the restore itself causes
    // (delivered on this same thread, before the restore returns) are not recorded. Set before
    // cache_lock_ is taken.
    bool restore_in_progress_ = false;
    mutable std::mutex cache_lock_;
    record_cache cache_;
    // Set by the clean-up before exit, which may run on the update task's thread.
    std::atomic<bool> released_ = false;
};

// Where the state file lives: the roaming data folder joined with the application identifier.
result<std::filesystem::path> window_state_folder(const fw::app_handle& app);

}  // namespace zuvo::state
