#include "framework/win32/session_end.h"

#include <windows.h>

#include <utility>

#include "framework/win32/wide_text.h"

namespace zuvo::fw::win32 {

namespace {

constexpr wchar_t window_class_name[] = L"ZuvoSessionEnd";

LRESULT CALLBACK session_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_NCCREATE: {
            const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
            break;
        }
        case WM_QUERYENDSESSION:
            return TRUE;  // nothing here would keep the session from ending
        case WM_ENDSESSION:
            if (auto* watch = reinterpret_cast<session_end_window*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
                watch->session_ending(wparam != FALSE);
            return 0;
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            break;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

session_end_window::~session_end_window() { stop(); }

result<void> session_end_window::watch(std::function<void()> handler) {
    handler_ = std::move(handler);
    if (window_) return {};
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = session_window_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = window_class_name;
    if (!::RegisterClassExW(&window_class) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return fail("cannot register the session window class: " + system_error_text(::GetLastError()));
    // Never shown, no taskbar button.
    const HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, window_class_name, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                          nullptr, instance, this);
    if (!window) return fail("cannot create the session window: " + system_error_text(::GetLastError()));
    window_ = window;
    return {};
}

void session_end_window::stop() {
    handler_ = nullptr;
    if (auto* window = static_cast<HWND>(std::exchange(window_, nullptr))) ::DestroyWindow(window);
}

void session_end_window::session_ending(bool ending) {
    // FALSE: another program refused, the session goes on.
    if (!ending || !handler_) return;
    auto handler = std::exchange(handler_, nullptr);
    handler();
}

}  // namespace zuvo::fw::win32
