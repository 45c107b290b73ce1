/*
 * Creates a window whose procedure passes each WM_COPYDATA to a stored callback. The callback
 * travels in a heap block: creation passes it as the window's creation parameter, WM_CREATE stores
 * it in the user data, WM_COPYDATA calls it and WM_DESTROY frees it. Creation, delivery and
 * destruction share one thread, whose message retrieval lets messages sent by other processes in.
 */
#include "framework/win32/message_window.h"

#include <windows.h>

#include <memory>

#include "framework/win32/wide_text.h"

namespace zuvo::fw::win32 {

namespace {

// The creation block: stored as the window's user data at WM_CREATE, freed at WM_DESTROY.
struct creation_block {
    message_delivery deliver;
};

LRESULT CALLBACK message_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE: {
            const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
            // Zero lets creation continue; -1 would make CreateWindowExW fail.
            return 0;
        }
        case WM_COPYDATA: {
            auto* block = reinterpret_cast<creation_block*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
            // The block is null before WM_CREATE and after WM_DESTROY; a message arriving then is
            // answered but not delivered.
            if (block && data) {
                // The view points into memory that is valid only while this message is handled, so
                // a callback that keeps the bytes has to copy them.
                const std::string_view payload =
                    data->lpData ? std::string_view(static_cast<const char*>(data->lpData), data->cbData)
                                 : std::string_view();
                // dwData is pointer-wide and goes on whole: 0x1'00000607 must not pass for 1543.
                block->deliver(static_cast<std::uint64_t>(data->dwData), payload);
            }
            return TRUE;
        }
        case WM_DESTROY: {
            // Reading and clearing in one step means that a later message finds null instead of a
            // freed block.
            auto* block = reinterpret_cast<creation_block*>(::SetWindowLongPtrW(window, GWLP_USERDATA, 0));
            delete block;
            return 0;
        }
        default:
            return ::DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

result<void*> create_message_window(const std::wstring& class_name, const std::wstring& title,
                                    message_delivery deliver) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = message_window_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = class_name.c_str();
    // An existing class is accepted, so the window can be created again after being destroyed in
    // the same process, as the class is not unregistered with it.
    if (!::RegisterClassExW(&window_class) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return fail("cannot register the message window class: " + system_error_text(::GetLastError()));

    auto block = std::make_unique<creation_block>(creation_block{std::move(deliver)});
    // The null parent makes this a top-level window, the kind that the sender's FindWindowW
    // searches.
    const HWND window = ::CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT,
                                          class_name.c_str(), title.c_str(), 0, 0, 0, 0, 0, nullptr, nullptr,
                                          instance, block.get());
    // WM_CREATE always succeeds, so a failed creation never reached it and the block is still ours.
    if (!window) return fail("cannot create the message window: " + system_error_text(::GetLastError()));
    // From here WM_DESTROY frees the block; keeping it in the unique_ptr too would delete it
    // twice.
    block.release();
    ::SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(WS_POPUP | WS_VISIBLE));
    return static_cast<void*>(window);
}

// Null is accepted. DestroyWindow sends WM_DESTROY before it returns, so the callback is gone by
// then.
void destroy_message_window(void* window) {
    if (window) ::DestroyWindow(static_cast<HWND>(window));
}

}  // namespace zuvo::fw::win32
