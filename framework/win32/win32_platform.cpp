#include "framework/win32/win32_platform.h"

#include <windows.h>

#include <objbase.h>

#include "framework/win32/fatal_message_box.h"
#include "framework/win32/win32_window.h"

namespace zuvo::fw::win32 {

win32_platform::win32_platform(engine_failure on_engine_failure)
    : on_engine_failure_(std::move(on_engine_failure)) {}

win32_platform::~win32_platform() {
    forget_posted_tasks(&tasks_);
    session_end_.stop();
    // The engine's objects, and those that tasks never run still hold, go while the apartment
    // they were made in is still there.
    tasks_.stop_running();
    engine_.forget();
    if (com_initialized_) ::CoUninitialize();
}

result<void> win32_platform::create_event_loop() {
    // The engine's objects live in a single-threaded apartment: this thread's, which pumps
    // their messages. S_FALSE: the thread already was one.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com)) return fail("this thread cannot become a single-threaded COM apartment");
    com_initialized_ = true;
    ui_thread_ = ::GetCurrentThreadId();
    return tasks_.open();
}

void win32_platform::run_event_loop(std::function<void()> first_turn) {
    post(std::move(first_turn));
    if (quit_requested_) return;
    loop_running_ = true;
    // Until its WM_QUIT, which is taken out of the thread's queue with it: one left there would
    // end the next loop on this thread at once.
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    loop_running_ = false;
    session_end_.stop();
}

void win32_platform::quit() {
    // Before the loop runs, it does not start; once it runs, its WM_QUIT ends it (a message loop
    // nested in it ends first and passes the WM_QUIT on, as Windows' own loops do).
    if (quit_requested_.exchange(true) || !loop_running_) return;
    if (on_ui_thread())
        ::PostQuitMessage(0);
    else
        post([] { ::PostQuitMessage(0); });
}

void win32_platform::on_session_end(std::function<void()> handler) {
    // Without the window the session's end ends the process as Windows does by default.
    (void)session_end_.watch(std::move(handler));
}

void win32_platform::show_fatal_errors(const std::string& product_name) {
    show_fatal_errors_in_message_boxes(product_name, &tasks_);
}

void win32_platform::post(std::function<void()> task) { tasks_.post(std::move(task)); }

bool win32_platform::on_ui_thread() const { return ::GetCurrentThreadId() == ui_thread_; }

result<std::unique_ptr<window>> win32_platform::create_window(const window_options& options, const app_config& config,
                                                              window_host& host) {
    if (!on_ui_thread()) return fail("windows are made on the UI thread");
    if (auto ready = engine_.prepare(config); !ready) return ready.failure();
    // A failure met later, in an engine completion, is carried out from the queue.
    auto report = [this](const std::string& reason) {
        post([this, reason] {
            if (on_engine_failure_) on_engine_failure_(reason);
        });
    };
    auto made = std::make_unique<win32_window>(options, config, host, engine_, std::move(report));
    if (auto opened = made->open(); !opened) return opened.failure();
    return std::unique_ptr<window>(std::move(made));
}

std::unique_ptr<platform> make_platform(engine_failure on_engine_failure) {
    return std::make_unique<win32_platform>(std::move(on_engine_failure));
}

}  // namespace zuvo::fw::win32
