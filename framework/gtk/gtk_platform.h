#pragma once
// The real backend: GTK 3 windows and event loop, WebKitGTK web views, GIO and POSIX services.
#include <memory>
#include <thread>

#include "framework/gtk/gio_os.h"
#include "framework/platform.h"

// Forward declaration, so includers do not need the WebKit headers.
typedef struct _WebKitWebContext WebKitWebContext;

namespace zuvo::fw::gtk {

class gtk_platform : public platform {
public:
    gtk_platform();
    ~gtk_platform() override;

    result<void> create_event_loop() override;
    void run_event_loop(std::function<void()> first_turn) override;
    void quit() override;
    void show_fatal_errors(const std::string& product_name) override;
    void on_session_end(std::function<void()> handler) override;
    void post(std::function<void()> task) override;
    bool on_ui_thread() const override;
    result<std::unique_ptr<window>> create_window(const window_options& options, const app_config& config,
                                                  window_host& host) override;
    os_services& os() override { return os_; }
    process_services& process() override { return this_process(); }

private:
    result<WebKitWebContext*> web_context(const app_config& config);

    gio_os os_;
    std::thread::id ui_thread_;
    // Null until the first window is created; the destructor drops this reference.
    WebKitWebContext* context_ = nullptr;
    bool loop_running_ = false;
    // Never reset, so once set, a later run_event_loop returns without entering the loop.
    bool quit_requested_ = false;
};

std::unique_ptr<platform> make_platform();

}  // namespace zuvo::fw::gtk
