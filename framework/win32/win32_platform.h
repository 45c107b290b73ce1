#pragma once
// The real Windows backend: the UI thread's message loop in a single-threaded COM apartment,
// posting through a message-only window, the session's end, fatal errors in a message box, and
// main windows on the WebView2 engine.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "framework/platform.h"
#include "framework/win32/posted_tasks.h"
#include "framework/win32/session_end.h"
#include "framework/win32/webview2_environment.h"
#include "framework/win32/win32_os.h"

namespace zuvo::fw::win32 {

// What becomes of a window's engine set-up that fails after create_window has returned (the
// engine's completion reports it): the program's fatal set-up failure, with `reason`. Run from
// the message loop, outside every engine callback.
using engine_failure = std::function<void(const std::string& reason)>;

class win32_platform : public platform {
public:
    explicit win32_platform(engine_failure on_engine_failure);
    ~win32_platform() override;

    result<void> create_event_loop() override;
    void run_event_loop(std::function<void()> first_turn) override;
    void quit() override;
    void on_session_end(std::function<void()> handler) override;
    void show_fatal_errors(const std::string& product_name) override;
    void post(std::function<void()> task) override;
    bool on_ui_thread() const override;
    result<std::unique_ptr<window>> create_window(const window_options& options, const app_config& config,
                                                  window_host& host) override;
    os_services& os() override { return os_; }
    process_services& process() override { return this_process(); }

    // The session window, for tests that play the session's end.
    void* session_window() const { return session_end_.window(); }

private:
    win32_os os_;
    engine_failure on_engine_failure_;
    unsigned long ui_thread_ = 0;
    bool com_initialized_ = false;
    // quit() may come from another thread.
    std::atomic<bool> loop_running_ = false;
    std::atomic<bool> quit_requested_ = false;
    posted_tasks tasks_;
    session_end_window session_end_;
    webview2_engine engine_;
};

// The platform of the program: a late engine failure ends it with `on_engine_failure`.
std::unique_ptr<platform> make_platform(engine_failure on_engine_failure);

}  // namespace zuvo::fw::win32
