#pragma once
// The shared state behind every app_handle. Internal to the framework.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/task_pool.h"

namespace zuvo::fw {

class app_core : public window_host, public std::enable_shared_from_this<app_core> {
public:
    app_core(app_config config, std::unique_ptr<platform> backend, std::vector<std::string> arguments);

    app_handle handle() { return app_handle(shared_from_this()); }

    // window_host
    void window_event(window& source, const fw::window_event& event) override;
    void invoke(window& caller, const std::string& page_url, const std::string& command, const nlohmann::json& args,
                std::function<void(result<nlohmann::json>)> reply) override;

    result<window*> create_window(window_options options);
    window* get_window(std::string_view label) const;

    listener_id listen(std::string name, std::function<void(const app_event&)> listener);
    void unlisten(listener_id id);
    void emit(const std::string& name, const std::string& payload);

    void request_exit(int code, bool restart);
    void cleanup_before_exit();
    // Drops what holds handles back to the core, so that the core can be freed.
    void release_everything();
    void undo_cleanup_before_exit();
    run_outcome run();

    app_config config;
    std::unique_ptr<platform> backend;
    std::vector<std::string> arguments;
    std::vector<std::unique_ptr<component>> components;
    std::map<std::string, command_handler, std::less<>> commands;
    setup_hook setup;
    task_pool pool{2};

private:
    struct listener {
        listener_id id;
        std::string name;
        std::function<void(const app_event&)> callback;
    };

    void window_destroyed(window& source);

    std::vector<std::unique_ptr<window>> windows_;
    std::vector<listener> listeners_;
    listener_id next_listener_ = 1;
    // Read by the clean-up, which may run on a worker thread.
    std::atomic<bool> exiting_ = false;
    std::mutex release_lock_;
    bool released_ = false;  // guarded by release_lock_
    run_outcome outcome_;
};

}  // namespace zuvo::fw
