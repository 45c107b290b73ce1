#include "src/state/window_state_component.h"

#include <cstdint>
#include <system_error>
#include <type_traits>
#include <variant>
#include <vector>

#include "src/config/data_folders.h"
#include "src/state/state_file.h"
#include "support/file/link_target.h"
#include "support/file/replace_file.h"

namespace zuvo::state {
namespace {

// A window that cannot say whether it is minimised or maximised is taken to be neither, so the
// event is recorded rather than lost.
bool answered_yes(const result<bool>& answer) { return answer.ok() && *answer; }

// Updates the record from the window, stopping at the first query that fails. Size and position
// are only taken from a window in its normal state, so the record keeps the geometry the window
// returns to when it is un-maximised or un-minimised.
result<void> refresh_record(window_record& record, const fw::window& window) {
    auto maximized = window.is_maximized();
    if (!maximized) return maximized.failure();
    auto minimized = window.is_minimized();
    if (!minimized) return minimized.failure();
    record.maximized = *maximized;

    auto fullscreen = window.is_fullscreen();
    if (!fullscreen) return fullscreen.failure();
    record.fullscreen = *fullscreen;
    auto decorated = window.is_decorated();
    if (!decorated) return decorated.failure();
    record.decorated = *decorated;
    auto visible = window.is_visible();
    if (!visible) return visible.failure();
    record.visible = *visible;

    if (*maximized || *minimized) return {};
    auto size = window.inner_size();
    if (!size) return size.failure();
    if (size->width != 0 && size->height != 0) {
        record.width = size->width;
        record.height = size->height;
    }
    auto position = window.outer_position();
    if (!position) return position.failure();
    record.x = position->x;
    record.y = position->y;
    return {};
}

// The record of a window that has none yet: its state as created. prev_x/prev_y stay 0.
result<window_record> record_of_window(const fw::window& window) {
    auto size = window.inner_size();
    if (!size) return size.failure();
    auto position = window.outer_position();
    if (!position) return position.failure();
    auto maximized = window.is_maximized();
    if (!maximized) return maximized.failure();
    auto visible = window.is_visible();
    if (!visible) return visible.failure();
    auto decorated = window.is_decorated();
    if (!decorated) return decorated.failure();
    auto fullscreen = window.is_fullscreen();
    if (!fullscreen) return fullscreen.failure();

    window_record record;
    record.width = size->width;
    record.height = size->height;
    record.x = position->x;
    record.y = position->y;
    record.maximized = *maximized;
    record.visible = *visible;
    record.decorated = *decorated;
    record.fullscreen = *fullscreen;
    return record;
}

bool on_monitor(std::int64_t x, std::int64_t y, const fw::monitor& screen) {
    const std::int64_t left = screen.position.x;
    const std::int64_t top = screen.position.y;
    return left <= x && x < left + screen.size.width && top <= y && y < top + screen.size.height;
}

// True when a monitor holds any of the four corners of the rectangle. A rectangle that covers a
// monitor with all its corners outside does not count: only corners are tested. 64-bit sums, as
// a position near the 32-bit limit plus a size can pass it.
bool any_corner_on_a_monitor(fw::physical_position position, std::uint32_t width, std::uint32_t height,
                             const std::vector<fw::monitor>& monitors) {
    const std::int64_t left = position.x;
    const std::int64_t top = position.y;
    const std::int64_t right = left + width;
    const std::int64_t bottom = top + height;
    for (const auto& screen : monitors) {
        if (on_monitor(left, top, screen) || on_monitor(right, top, screen) || on_monitor(left, bottom, screen) ||
            on_monitor(right, bottom, screen))
            return true;
    }
    return false;
}

result<void> show_and_focus(fw::window& window) {
    if (auto shown = window.show(); !shown) return shown;
    return window.set_focus();
}

// Applies a saved record, stopping at the first window operation that fails.
result<void> apply_record(fw::window& window, const window_record& record) {
    if (auto done = window.set_decorations(record.decorated); !done) return done;

    // A maximised window sits in its monitor's corner; it goes back to where it was before, so
    // that un-maximising it later returns it there.
    const fw::physical_position position =
        record.maximized ? fw::physical_position{record.prev_x, record.prev_y} : fw::physical_position{record.x, record.y};
    auto monitors = window.available_monitors();
    if (!monitors) return monitors.failure();
    // A position on no attached monitor (one that has since been unplugged) is not applied.
    if (any_corner_on_a_monitor(position, record.width, record.height, *monitors)) {
        if (auto done = window.set_outer_position(position); !done) return done;
    }

    if (auto done = window.set_inner_size({record.width, record.height}); !done) return done;
    if (record.maximized) {
        if (auto done = window.maximize(); !done) return done;
    }
    if (auto done = window.set_fullscreen(record.fullscreen); !done) return done;
    if (record.visible) return show_and_focus(window);
    return {};
}

}  // namespace

result<std::filesystem::path> window_state_folder(const fw::app_handle& app) {
    return config::configuration_folder(app.os());
}

result<void> window_state_component::initialize(fw::app_handle app, const nlohmann::json* section) {
    if (auto shape = fw::require_map_section(section); !shape) return shape;
    auto folder = window_state_folder(app);
    if (!folder) return {};
    // A save killed before its rename leaves its temporary file; nothing else ever removes it.
    (void)files::remove_leftover_temporaries(files::write_through_links(*folder / state_file_name));
    auto loaded = read_state_file(*folder / state_file_name);
    // A missing or invalid file counts as no saved state; it is left as it is.
    if (!loaded) return {};
    std::lock_guard cache(cache_lock_);
    cache_ = std::move(*loaded);
    return {};
}

namespace {

class flag_guard {
public:
    explicit flag_guard(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~flag_guard() { flag_ = was_; }
    flag_guard(const flag_guard&) = delete;
    flag_guard& operator=(const flag_guard&) = delete;

private:
    bool& flag_;
    bool was_;
};

}  // namespace

void window_state_component::restore(fw::window& window) {
    const flag_guard restoring(restore_in_progress_);
    std::lock_guard cache(cache_lock_);
    const std::string& label = window.label();
    auto saved = cache_.find(label);
    if (saved != cache_.end() && !is_empty_record(saved->second)) {
        (void)apply_record(window, saved->second);
        return;
    }
    auto current = record_of_window(window);
    if (!current) return;
    cache_.insert_or_assign(label, *current);
    (void)show_and_focus(window);
}

void window_state_component::on_window_created(fw::app_handle, fw::window& created) {
    if (released_) return;
    restore(created);
    // From here on the window's events keep its record current.
    std::lock_guard cache(cache_lock_);
    cache_.try_emplace(created.label(), window_record{});
}

void window_state_component::track_move(fw::window& window, fw::physical_position position) {
    // Moves caused by a restore in progress are not recorded.
    if (restore_in_progress_) return;
    if (answered_yes(window.is_minimized())) return;
    std::lock_guard cache(cache_lock_);
    auto record = cache_.find(window.label());
    if (record == cache_.end()) return;
    record->second.prev_x = record->second.x;
    record->second.prev_y = record->second.y;
    record->second.x = position.x;
    record->second.y = position.y;
}

void window_state_component::track_resize(fw::window& window, fw::physical_size size) {
    if (restore_in_progress_) return;
    // A maximised window's size is the monitor's, not the one to come back to.
    if (answered_yes(window.is_minimized()) || answered_yes(window.is_maximized())) return;
    std::lock_guard cache(cache_lock_);
    auto record = cache_.find(window.label());
    if (record == cache_.end()) return;
    record->second.width = size.width;
    record->second.height = size.height;
}

void window_state_component::on_window_event(fw::app_handle, fw::window& source, const fw::window_event& event) {
    if (released_) return;
    std::visit(
        [&](const auto& happened) {
            using kind = std::decay_t<decltype(happened)>;
            if constexpr (std::is_same_v<kind, fw::window_events::moved>) {
                track_move(source, happened.position);
            } else if constexpr (std::is_same_v<kind, fw::window_events::resized>) {
                track_resize(source, happened.size);
            } else if constexpr (std::is_same_v<kind, fw::window_events::close_requested>) {
                std::lock_guard cache(cache_lock_);
                auto record = cache_.find(source.label());
                if (record != cache_.end()) (void)refresh_record(record->second, source);
            }
        },
        event);
}

void window_state_component::save(fw::app_handle app) {
    auto folder = window_state_folder(app);
    if (!folder) return;
    std::lock_guard cache(cache_lock_);
    for (auto& [label, record] : cache_) {
        const fw::window* open = app.get_window(label);
        // A window that cannot report its state would write a half-true record: write nothing.
        if (open && !refresh_record(record, *open)) return;
    }
    std::error_code failed;
    std::filesystem::create_directories(*folder, failed);
    if (failed) return;
    (void)write_state_file(*folder / state_file_name, cache_);
}

void window_state_component::on_exit(fw::app_handle app) {
    if (released_) return;
    save(app);
}

void window_state_component::release() { released_ = true; }

void window_state_component::resume(fw::app_handle) { released_ = false; }

std::optional<window_record> window_state_component::record_for(std::string_view label) const {
    std::lock_guard cache(cache_lock_);
    auto found = cache_.find(label);
    if (found == cache_.end()) return std::nullopt;
    return found->second;
}

}  // namespace zuvo::state
