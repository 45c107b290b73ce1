#pragma once
// A backend: the event loop, window creation and the operating-system services of one platform.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/app_config.h"
#include "framework/os_services.h"
#include "framework/process_services.h"
#include "framework/window.h"
#include "support/result.h"

namespace zuvo::fw {

// What a backend reports back to the application about the windows it made.
class window_host {
public:
    virtual ~window_host() = default;
    virtual void window_event(window& source, const window_event& event) = 0;
    // A page's command call, answered through `reply` (on the UI thread) with a JSON value or an
    // error text.
    virtual void invoke(window& caller, const std::string& page_url, const std::string& command,
                        const nlohmann::json& args, std::function<void(result<nlohmann::json>)> reply) = 0;
};

class platform {
public:
    virtual ~platform() = default;

    // Creates the event loop on the calling thread, which becomes the UI thread.
    virtual result<void> create_event_loop() = 0;
    // Runs the loop; `first_turn` is called once when it has started. Returns when `quit` is called.
    virtual void run_event_loop(std::function<void()> first_turn) = 0;
    virtual void quit() = 0;
    // Where the desktop session can end the program from outside (a lost display connection, a
    // termination request), the backend calls `handler` on the UI thread instead of letting the
    // process die, and the application ends its run loop the normal way.
    virtual void on_session_end(std::function<void()> handler) { (void)handler; }
    // Called once the event loop exists: from then on a fatal error on the UI thread is shown
    // to the user, under the title `product_name`, before the process ends (where the backend
    // can show anything).
    virtual void show_fatal_errors(const std::string& product_name) { (void)product_name; }
    // Runs `task` on the UI thread; safe from any thread.
    virtual void post(std::function<void()> task) = 0;
    virtual bool on_ui_thread() const = 0;

    virtual result<std::unique_ptr<window>> create_window(const window_options& options, const app_config& config,
                                                          window_host& host) = 0;
    virtual os_services& os() = 0;
    virtual process_services& process() = 0;
    // Backends for tests may keep background tasks instead of running them on the pool.
    virtual bool keeps_background_tasks() const { return false; }
    virtual void keep_background_task(std::function<void()>) {}
};

}  // namespace zuvo::fw
