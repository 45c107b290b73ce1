#pragma once
// The cheap copyable handle to the running application, through which code finds a window by
// label, emits and listens to application events, reads the configuration and starts background
// tasks. Windows may be gone: every lookup can answer null.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app_config.h"
#include "framework/os_services.h"
#include "framework/process_services.h"
#include "framework/window.h"
#include "support/result.h"

namespace zuvo::fw {

class component;
class app_core;

struct app_event {
    std::string name;
    std::string payload;  // JSON text
};

using listener_id = unsigned long;

class app_handle {
public:
    explicit app_handle(std::shared_ptr<app_core> core) : core_(std::move(core)) {}

    const app_config& config() const;
    os_services& os() const;
    process_services& process() const;

    // UI thread only. Null when no window has that label.
    window* get_window(std::string_view label) const;
    // UI thread only. The window's page scripts are the options' followed by every component's.
    result<window*> create_window(window_options options) const;

    // Listeners are called on the UI thread, directly within the emission.
    listener_id listen(std::string name, std::function<void(const app_event&)> listener) const;
    void unlisten(listener_id id) const;
    void emit(const std::string& name, const std::string& payload) const;

    // Safe from any thread.
    void post_to_ui(std::function<void()> task) const;
    void spawn_task(std::function<void()> task) const;

    // Ends the run loop the normal way (exit event, resources released) with `code`.
    void request_exit(int code) const;
    // Ends the run loop the normal way, then starts the program again with the same arguments.
    void request_restart() const;
    // Releases what the application and its windows hold, without an exit event.
    void cleanup_before_exit() const;
    // Takes back that clean-up when the exit it was for does not happen (an installer that would
    // not start): the components hold again what they let go. Does nothing once the run loop is
    // ending or when nothing was released.
    void undo_cleanup_before_exit() const;

    // The process's start arguments, program path first.
    const std::vector<std::string>& arguments() const;

    component* find_component(std::string_view name) const;

private:
    std::shared_ptr<app_core> core_;
};

}  // namespace zuvo::fw
