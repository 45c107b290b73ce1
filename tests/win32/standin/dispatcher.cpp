#include "tests/win32/standin/dispatcher.h"

#include <utility>

namespace standin {

namespace {
constexpr UINT run_task_message = WM_APP + 0x57;
constexpr UINT run_call_message = WM_APP + 0x58;
constexpr wchar_t window_class[] = L"ZuvoStandInEngineQueue";

struct cross_thread_call {
    const std::function<void()>* call;
    HANDLE done;
};
}  // namespace

void dispatcher::attach_to_this_thread() {
    if (thread_ != 0) return;
    WNDCLASSW kind{};
    kind.lpfnWndProc = procedure;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = window_class;
    RegisterClassW(&kind);  // fails harmlessly when already registered
    window_ = CreateWindowExW(0, window_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, kind.hInstance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    thread_ = GetCurrentThreadId();
}

void dispatcher::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    PostMessageW(window_, run_task_message, 0, 0);
}

bool dispatcher::has_tasks() {
    std::lock_guard lock(mutex_);
    return !tasks_.empty();
}

void dispatcher::run_next() {
    if (running_) return;  // serialized: it runs once the current handler has returned
    std::function<void()> task;
    {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
    }
    running_ = true;
    task();
    running_ = false;
    if (has_tasks()) PostMessageW(window_, run_task_message, 0, 0);
}

void dispatcher::pump() {
    if (!on_ui_thread()) return;
    for (;;) {
        MSG message;
        bool any = false;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
            any = true;
        }
        if (!has_tasks() || running_) return;
        if (!any) run_next();
    }
}

bool dispatcher::run_on_ui_thread(const std::function<void()>& call) {
    if (!window_) return false;
    cross_thread_call request{&call, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    if (!request.done) return false;
    const bool posted = PostMessageW(window_, run_call_message, 0, reinterpret_cast<LPARAM>(&request));
    if (posted) WaitForSingleObject(request.done, INFINITE);
    CloseHandle(request.done);
    return posted;
}

LRESULT CALLBACK dispatcher::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<dispatcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == run_task_message) {
        self->run_next();
        return 0;
    }
    if (self && message == run_call_message) {
        auto* request = reinterpret_cast<cross_thread_call*>(lparam);
        (*request->call)();
        SetEvent(request->done);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace standin
