#pragma once
// The main window on Windows: a top-level HWND that holds the WebView2 controller, with the page
// side (webview2_view) attached once the engine has made the controller. The window exists, and
// takes navigations (queued by the view), from create_window on; the engine comes
// asynchronously, and a failure of it is reported as the fatal set-up failure.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "framework/platform.h"
#include "framework/win32/com_ptr.h"
#include "framework/win32/webview2_environment.h"
#include "framework/win32/webview2_sdk.h"
#include "framework/win32/webview2_view.h"

namespace zuvo::fw::win32 {

class win32_window final : public window {
public:
    win32_window(const window_options& options, const app_config& config, window_host& host,
                 webview2_engine& engine, std::function<void(const std::string& reason)> report_failure);
    ~win32_window() override;
    win32_window(const win32_window&) = delete;
    win32_window& operator=(const win32_window&) = delete;

    // Creates the window, hidden, at its built-in size, and asks the engine for its web view.
    result<void> open();

    const std::string& label() const override { return options_.label; }
    web_view& view() override { return *view_; }
    result<void> show() override;
    result<void> hide() override;
    result<void> set_focus() override;
    result<void> set_focus_for_launch(const std::string& activation_token) override;
    result<void> minimize() override;
    result<void> unminimize() override;
    result<void> maximize() override;
    result<void> unmaximize() override;
    result<void> set_fullscreen(bool on) override;
    result<void> set_decorations(bool on) override;
    result<void> close() override;
    result<void> start_dragging() override;
    result<bool> is_minimized() const override;
    result<bool> is_maximized() const override;
    result<bool> is_fullscreen() const override;
    result<bool> is_decorated() const override;
    result<bool> is_visible() const override;
    result<physical_size> inner_size() const override;
    result<void> set_inner_size(physical_size size) override;
    result<physical_position> outer_position() const override;
    result<void> set_outer_position(physical_position position) override;
    result<double> scale_factor() const override;
    result<std::vector<monitor>> available_monitors() const override;

    HWND handle() const { return window_; }
    // The window procedure's work, once the window knows its object.
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);

private:
    result<void> alive() const;
    result<void> start_engine();
    void environment_ready(result<com_ptr<ICoreWebView2Environment>> made);
    void controller_ready(HRESULT code, ICoreWebView2Controller* made);
    void replace_lost_engine();
    void close_engine();
    void fit_controller();
    void report_geometry();
    UINT dpi() const;
    bool normal_state_is_set_aside() const;
    result<void> place_normal_rect(const RECT& screen_rect);
    RECT geometry_returned_to() const;

    window_options options_;
    const app_config& config_;
    window_host& host_;
    webview2_engine& engine_;
    std::function<void(const std::string&)> report_failure_;
    std::unique_ptr<webview2_view> view_;
    com_ptr<ICoreWebView2Environment> environment_;
    com_ptr<ICoreWebView2Controller> controller_;
    HWND window_ = nullptr;
    bool opened_ = false;     // events are raised from the end of open() on
    bool destroying_ = false; // the window object is going: its end raises no event
    bool destroyed_ = false;
    bool in_size_move_ = false;
    bool minimized_view_ = false;
    // Maximised while hidden: Windows can only maximise a window by showing it, so the window
    // is maximised when it is shown.
    bool maximize_when_shown_ = false;
    bool decorated_ = true;
    bool fullscreen_ = false;
    LONG_PTR style_before_fullscreen_ = 0;
    WINDOWPLACEMENT placement_before_fullscreen_{};
    physical_position last_position_{INT32_MIN, INT32_MIN};
    physical_size last_size_;
    // Completions of the engine that come after the window is gone find this reset.
    std::shared_ptr<win32_window*> self_;
};

}  // namespace zuvo::fw::win32
