#pragma once
// The real program (its components, set-up step, navigation policy and grants) on the Windows web
// view, attached to the stand-in engine: each window is a bare Win32 window holding a
// webview2_view on a controller of the stand-in. The main window's own behaviour (placement,
// sizes, close) belongs to the window's tests; here the window only records what the program asks.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/headless/headless_platform.h"
#include "framework/win32/com_callback.h"
#include "framework/win32/com_ptr.h"
#include "framework/win32/webview2_view.h"
#include "tests/helpers/temp_folder.h"
#include "tests/win32/standin/standin_control.h"
#include "src/startup/run_application.h"
#include "src/startup/setup.h"

namespace zuvo::testing {

using fw::win32::com_ptr;

// Makes an environment and a controller of the stand-in for `parent`, as the window does.
inline result<std::pair<com_ptr<ICoreWebView2Environment>, com_ptr<ICoreWebView2Controller>>> standin_engine_for(
    HWND parent) {
    using fw::win32::make_callback;
    com_ptr<ICoreWebView2Environment> environment;
    com_ptr<ICoreWebView2Controller> controller;
    HRESULT made = E_FAIL;
    HRESULT hr = CreateCoreWebView2EnvironmentWithOptions(
        nullptr, nullptr, nullptr,
        make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
            [&](HRESULT result, ICoreWebView2Environment* created) {
                made = result;
                environment = com_ptr<ICoreWebView2Environment>::share(created);
                return S_OK;
            })
            .get());
    standin::pump();
    if (FAILED(hr) || FAILED(made) || !environment) return fail("no stand-in environment");
    hr = environment->CreateCoreWebView2Controller(
        parent, make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                    IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                    [&](HRESULT result, ICoreWebView2Controller* created) {
                        made = result;
                        controller = com_ptr<ICoreWebView2Controller>::share(created);
                        return S_OK;
                    })
                    .get());
    standin::pump();
    if (FAILED(hr) || FAILED(made) || !controller) return fail("no stand-in controller");
    return std::pair{environment, controller};
}

inline HWND make_bare_window() {
    WNDCLASSW kind{};
    kind.lpfnWndProc = DefWindowProcW;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = L"ZuvoWebViewTestWindow";
    RegisterClassW(&kind);  // fails harmlessly once registered
    return CreateWindowExW(0, kind.lpszClassName, L"ZUVO", WS_OVERLAPPEDWINDOW, 0, 0, 1320, 860, nullptr, nullptr,
                           kind.hInstance, nullptr);
}

// A window that is nothing but its web view; the program's calls on it are recorded.
class standin_window final : public fw::window {
public:
    standin_window(const fw::window_options& options, const fw::app_config& config, fw::window_host& host)
        : options(options), label_(options.label), hwnd_(make_bare_window()),
          view_(options, config, *this, host, [this] { ++engines_lost; }) {}
    ~standin_window() override {
        view_.detach();
        if (engine_.second) engine_.second->Close();
        if (hwnd_) DestroyWindow(hwnd_);
    }

    // A new environment and controller, attached to the view: at creation, and as the window does
    // once its engine was lost (after that event, not inside it).
    result<void> open() {
        if (!hwnd_) return fail("no window");
        if (engine_.second) engine_.second->Close();
        auto engine = standin_engine_for(hwnd_);
        if (!engine) return engine.failure();
        engine_ = *engine;
        return view_.attach(engine_.first, engine_.second);
    }

    const std::string& label() const override { return label_; }
    fw::web_view& view() override { return view_; }
    fw::win32::webview2_view& web_view() { return view_; }

    result<void> show() override {
        visible = true;
        return note("show");
    }
    result<void> hide() override {
        visible = false;
        return note("hide");
    }
    result<void> set_focus() override { return note("set_focus"); }
    result<void> set_focus_for_launch(const std::string&) override { return note("set_focus_for_launch"); }
    result<void> minimize() override { return note("minimize"); }
    result<void> unminimize() override { return note("unminimize"); }
    result<void> maximize() override {
        maximized = true;
        return note("maximize");
    }
    result<void> unmaximize() override {
        maximized = false;
        return note("unmaximize");
    }
    result<void> set_fullscreen(bool) override { return note("set_fullscreen"); }
    result<void> set_decorations(bool) override { return note("set_decorations"); }
    result<void> close() override { return note("close"); }
    result<void> start_dragging() override { return note("start_dragging"); }
    result<bool> is_minimized() const override { return false; }
    result<bool> is_maximized() const override { return maximized; }
    result<bool> is_fullscreen() const override { return false; }
    result<bool> is_decorated() const override { return true; }
    result<bool> is_visible() const override { return visible; }
    result<fw::physical_size> inner_size() const override { return fw::physical_size{1320, 860}; }
    result<void> set_inner_size(fw::physical_size) override { return note("set_inner_size"); }
    result<fw::physical_position> outer_position() const override { return fw::physical_position{0, 0}; }
    result<void> set_outer_position(fw::physical_position) override { return note("set_outer_position"); }
    result<double> scale_factor() const override { return 1.0; }
    result<std::vector<fw::monitor>> available_monitors() const override {
        return std::vector<fw::monitor>{{{0, 0}, {1920, 1080}, 1.0}};
    }

    const fw::window_options options;  // as the program made the window
    std::vector<std::string> calls;
    bool visible = false;
    bool maximized = false;
    int engines_lost = 0;

private:
    result<void> note(const char* call) {
        calls.push_back(call);
        return {};
    }

    std::string label_;
    HWND hwnd_;
    std::pair<com_ptr<ICoreWebView2Environment>, com_ptr<ICoreWebView2Controller>> engine_;
    fw::win32::webview2_view view_;
};

// The headless backend's loop, desktop services and process services, with stand-in windows.
class standin_platform final : public fw::headless::headless_platform {
public:
    using headless_platform::headless_platform;
    result<std::unique_ptr<fw::window>> create_window(const fw::window_options& options, const fw::app_config& config,
                                                      fw::window_host& host) override {
        auto made = std::make_unique<standin_window>(options, config, host);
        if (auto opened = made->open(); !opened) return opened.failure();
        windows.push_back(made.get());
        return std::unique_ptr<fw::window>(std::move(made));
    }
    std::vector<standin_window*> windows;
};

// The program built and set up on the stand-in, its first page loaded.
struct standin_program {
    temp_folder root;
    standin_platform* backend = nullptr;
    std::optional<fw::application> app;

    explicit standin_program(bool pump_first_page = true) {
        EXPECT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        standin::reset();
        auto platform = std::make_unique<standin_platform>(root.path());
        backend = platform.get();
        auto configuration = config::assemble_configuration();
        EXPECT_TRUE(configuration.ok()) << configuration.message();
        if (!configuration) return;
        auto framework = lib::framework_config(*configuration, platform->os());
        auto built = lib::make_builder().build(std::move(framework), std::move(platform), {"C:\\zuvo\\zuvo-desktop.exe"});
        EXPECT_TRUE(built.ok()) << built.message();
        if (!built) return;
        app.emplace(std::move(*built));
        auto set_up = lib::setup(app->handle());
        EXPECT_TRUE(set_up.ok()) << set_up.message();
        if (pump_first_page) standin::pump();
    }
    ~standin_program() {
        app.reset();
        standin::pump();
        CoUninitialize();
    }

    standin_window& main() const { return *backend->windows.at(0); }
    std::vector<std::string>& opened() const { return backend->os_.opened; }
    fw::app_handle handle() const { return app->handle(); }
};

// The page a test starts from: shown in the main frame, as a page of the window's would be.
inline void show_page(const std::string& url) {
    const auto shown = standin::raise_navigation(url, 0, false);
    EXPECT_FALSE(shown.cancelled) << url;
    EXPECT_EQ(standin::current_source(), url);
}

}  // namespace zuvo::testing
