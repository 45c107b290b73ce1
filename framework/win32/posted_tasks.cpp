#include "framework/win32/posted_tasks.h"

#include <windows.h>

#include "framework/win32/wide_text.h"

namespace zuvo::fw::win32 {

namespace {

constexpr UINT run_posted_message = WM_APP + 1;
constexpr wchar_t window_class_name[] = L"ZuvoPostedTasks";

LRESULT CALLBACK task_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    } else if (message == run_posted_message) {
        if (auto* tasks = reinterpret_cast<posted_tasks*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) tasks->run_queued();
        return 0;
    } else if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

posted_tasks::~posted_tasks() {
    if (window_) ::DestroyWindow(static_cast<HWND>(window_));
}

result<void> posted_tasks::open() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = task_window_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = window_class_name;
    if (!::RegisterClassExW(&window_class) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return fail("cannot register the task window class: " + system_error_text(::GetLastError()));
    const HWND window = ::CreateWindowExW(0, window_class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
    if (!window) return fail("cannot create the task window: " + system_error_text(::GetLastError()));
    std::lock_guard guard(lock_);
    window_ = window;
    // Tasks posted before the window existed wake it now.
    if (!queued_.empty() && !wake_posted_) wake_posted_ = ::PostMessageW(window, run_posted_message, 0, 0) != FALSE;
    return {};
}

void posted_tasks::post(std::function<void()> task) {
    std::lock_guard guard(lock_);
    if (stopped_) return;
    queued_.push_back(std::move(task));
    if (wake_posted_ || !window_) return;
    wake_posted_ = ::PostMessageW(static_cast<HWND>(window_), run_posted_message, 0, 0) != FALSE;
}

void posted_tasks::stop_running() {
    std::vector<std::function<void()>> dropped;
    std::lock_guard guard(lock_);
    stopped_ = true;
    // Freed after the lock is let go (declared first): what a task holds may post as it goes.
    dropped.swap(queued_);
}

void posted_tasks::run_queued() {
    std::vector<std::function<void()>> now;
    {
        std::lock_guard guard(lock_);
        wake_posted_ = false;
        if (stopped_) return;
        now.swap(queued_);
    }
    // A task may post more (they wake the window again) or run a message loop of its own (which
    // may come back here with the newer tasks): this batch is already out of the queue.
    for (auto& task : now) {
        {
            std::lock_guard guard(lock_);
            if (stopped_) return;
        }
        task();
    }
}

}  // namespace zuvo::fw::win32
