// A small program with a real window and a web view from the stand-in engine, loaded from its
// own folder as the program loads its loader: for the tests of the stand-in's out-of-process
// control and of the window tool. Its navigation handler refuses every URL that holds
// "refused"; it navigates to its first argument, and ends with exit code 0 when its window is
// closed.
#include <windows.h>

#include <string>

#include "framework/win32/com_callback.h"
#include "framework/win32/webview2_sdk.h"

namespace {

using zuvo::fw::win32::com_ptr;
using zuvo::fw::win32::make_callback;
using create_environment = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

com_ptr<ICoreWebView2Controller> controller;

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CLOSE) {
        if (controller) controller->Close();
        controller.reset();
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    if (count != 3) return 2;
    const std::wstring title = arguments[1], first_url = arguments[2];
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring loader_path = own;
    loader_path = loader_path.substr(0, loader_path.find_last_of(L'\\') + 1) + L"WebView2Loader.dll";
    HMODULE loader = LoadLibraryExW(loader_path.c_str(), nullptr, 0);
    if (!loader) return 4;
    auto create = reinterpret_cast<create_environment>(
        reinterpret_cast<void*>(GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
    if (!create) return 5;

    WNDCLASSW kind{};
    kind.lpfnWndProc = procedure;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = L"ZuvoStandInHost";
    RegisterClassW(&kind);
    HWND window = CreateWindowExW(0, kind.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW, 100, 100, 800, 600, nullptr,
                                  nullptr, kind.hInstance, nullptr);
    if (!window) return 6;
    ShowWindow(window, SW_SHOW);

    const HRESULT started = create(
        nullptr, nullptr, nullptr,
        make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
            [window, first_url](HRESULT result, ICoreWebView2Environment* environment) {
                if (FAILED(result)) return result;
                return environment->CreateCoreWebView2Controller(
                    window, make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                                IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                [window, first_url](HRESULT made, ICoreWebView2Controller* created) {
                                    if (FAILED(made)) return made;
                                    controller = com_ptr<ICoreWebView2Controller>::share(created);
                                    RECT bounds;
                                    GetClientRect(window, &bounds);
                                    controller->put_Bounds(bounds);
                                    com_ptr<ICoreWebView2> core;
                                    controller->get_CoreWebView2(core.put());
                                    EventRegistrationToken token;
                                    core->add_NavigationStarting(
                                        make_callback<ICoreWebView2NavigationStartingEventHandler>(
                                            IID_ICoreWebView2NavigationStartingEventHandler,
                                            [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                                LPWSTR uri = nullptr;
                                                args->get_Uri(&uri);
                                                if (uri && std::wstring(uri).find(L"refused") != std::wstring::npos)
                                                    args->put_Cancel(TRUE);
                                                CoTaskMemFree(uri);
                                                return S_OK;
                                            })
                                            .get(),
                                        &token);
                                    return core->Navigate(first_url.c_str());
                                })
                                .get());
            })
            .get());
    if (FAILED(started)) return 7;

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
