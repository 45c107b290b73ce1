#include "framework/win32/win32_window.h"

#include <shellscalingapi.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "framework/win32/com_callback.h"
#include "framework/win32/wide_text.h"
#include "framework/win32/window_placement.h"

namespace zuvo::fw::win32 {

namespace {

constexpr wchar_t window_class_name[] = L"ZuvoMainWindow";
// The program's icon: its resource script gives it the id that Windows looks up for an
// application's icon (IDI_APPLICATION).
constexpr int program_icon_resource = 32512;
// Posted to the window itself, so that the engine's loss is handled outside the engine's event.
constexpr UINT engine_lost_message = WM_APP + 2;
constexpr UINT standard_dpi = USER_DEFAULT_SCREEN_DPI;
constexpr DWORD decorated_style = WS_OVERLAPPEDWINDOW;
constexpr DWORD frame_style = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

result<void> gone() { return fail("the window has been closed"); }

int physical(double logical, UINT dpi) {
    return static_cast<int>(std::lround(logical * static_cast<double>(dpi) / standard_dpi));
}

LRESULT CALLBACK main_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    // WM_GETMINMAXINFO comes before WM_NCCREATE, with no object yet.
    auto* self = reinterpret_cast<win32_window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (!self || message == WM_NCCREATE) return ::DefWindowProcW(window, message, wparam, lparam);
    return self->handle_message(message, wparam, lparam);
}

result<void> register_window_class() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = main_window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = window_class_name;
    // The program's own icon where it has one (a test program has none: the system's).
    window_class.hIcon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(program_icon_resource), IMAGE_ICON,
                                                         0, 0, LR_DEFAULTSIZE | LR_SHARED));
    window_class.hIconSm = static_cast<HICON>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(program_icon_resource), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                     ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (!window_class.hIcon) window_class.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    if (!::RegisterClassExW(&window_class) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return fail("cannot register the window class: " + system_error_text(::GetLastError()));
    return {};
}

BOOL CALLBACK add_monitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
    auto& monitors = *reinterpret_cast<std::vector<monitor>*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(handle, &info)) return TRUE;
    UINT dpi_x = standard_dpi, dpi_y = standard_dpi;
    if (FAILED(::GetDpiForMonitor(handle, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) dpi_x = standard_dpi;
    const RECT& area = info.rcMonitor;
    monitors.push_back({{area.left, area.top},
                        {static_cast<std::uint32_t>(area.right - area.left),
                         static_cast<std::uint32_t>(area.bottom - area.top)},
                        static_cast<double>(dpi_x) / standard_dpi});
    return TRUE;
}

}  // namespace

win32_window::win32_window(const window_options& options, const app_config& config, window_host& host,
                           webview2_engine& engine, std::function<void(const std::string&)> report_failure)
    : options_(options),
      config_(config),
      host_(host),
      engine_(engine),
      report_failure_(std::move(report_failure)),
      self_(std::make_shared<win32_window*>(this)) {
    view_ = std::make_unique<webview2_view>(options_, config_, *this, host_, [this] {
        // Called from the engine's own event: the new engine comes from the window's queue.
        if (window_) ::PostMessageW(window_, engine_lost_message, 0, 0);
    });
}

win32_window::~win32_window() {
    *self_ = nullptr;
    destroying_ = true;
    close_engine();
    if (window_) ::DestroyWindow(window_);
}

result<void> win32_window::open() {
    if (auto registered = register_window_class(); !registered) return registered;
    // Hidden: the program shows it (once its first page has loaded, or its saved state says so).
    window_ = ::CreateWindowExW(0, window_class_name, widen(options_.title).c_str(), decorated_style, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), this);
    if (!window_) return fail("cannot create the window: " + system_error_text(::GetLastError()));
    // The built-in size is logical: scaled for the monitor the system placed the window on.
    const UINT at = dpi();
    const SIZE outer = outer_size_for_client(physical(options_.inner_size.width, at),
                                             physical(options_.inner_size.height, at), decorated_style, 0, at);
    ::SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (auto position = outer_position()) last_position_ = *position;
    if (auto size = inner_size()) last_size_ = *size;
    opened_ = true;
    return start_engine();
}

// ---- the engine ----

result<void> win32_window::start_engine() {
    std::weak_ptr<win32_window*> self = self_;
    return engine_.environment([self](result<com_ptr<ICoreWebView2Environment>> made) {
        auto held = self.lock();
        if (held && *held) (*held)->environment_ready(std::move(made));
    });
}

void win32_window::environment_ready(result<com_ptr<ICoreWebView2Environment>> made) {
    if (!made) {
        report_failure_(made.message());
        return;
    }
    if (destroyed_) return;
    environment_ = *made;
    std::weak_ptr<win32_window*> self = self_;
    auto completed = make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
        [self](HRESULT code, ICoreWebView2Controller* controller) {
            auto held = self.lock();
            if (held && *held)
                (*held)->controller_ready(code, controller);
            else if (controller)
                controller->Close();  // the window went while the engine made its view
            return S_OK;
        });
    const HRESULT started = environment_->CreateCoreWebView2Controller(window_, completed.get());
    if (FAILED(started))
        report_failure_(engine_failure_text("cannot create the web view", started, config_.product_name));
}

void win32_window::controller_ready(HRESULT code, ICoreWebView2Controller* made) {
    if (FAILED(code) || !made) {
        report_failure_(
            engine_failure_text("cannot create the web view", FAILED(code) ? code : E_POINTER, config_.product_name));
        return;
    }
    if (destroyed_) {
        made->Close();
        return;
    }
    controller_ = com_ptr<ICoreWebView2Controller>::share(made);
    minimized_view_ = false;
    fit_controller();
    if (auto attached = view_->attach(environment_, controller_); !attached) report_failure_(attached.message());
}

void win32_window::close_engine() {
    if (!controller_) return;
    // The view lets go of its handlers before the controller they are on closes.
    view_->detach();
    controller_->Close();
    controller_.reset();
}

void win32_window::replace_lost_engine() {
    close_engine();
    environment_.reset();
    engine_.forget();
    if (auto started = start_engine(); !started) report_failure_(started.message());
}

void win32_window::fit_controller() {
    if (!controller_ || !window_) return;
    RECT client{};
    ::GetClientRect(window_, &client);
    controller_->put_Bounds(client);
    // A minimised window's view renders nothing; it is told, so the engine can rest.
    const bool minimized = ::IsIconic(window_) != FALSE;
    if (minimized != minimized_view_) {
        controller_->put_IsVisible(minimized ? FALSE : TRUE);
        minimized_view_ = minimized;
    }
}

// ---- messages ----

void win32_window::report_geometry() {
    // A minimised window sits far off the screen at a size of nothing: not its geometry. Neither
    // is the monitor's area a full-screen window covers.
    if (!opened_ || destroying_ || in_size_move_ || fullscreen_ || ::IsIconic(window_)) return;
    if (auto position = outer_position(); position && *position != last_position_) {
        last_position_ = *position;
        host_.window_event(*this, window_events::moved{*position});
    }
    if (auto size = inner_size(); size && *size != last_size_) {
        last_size_ = *size;
        host_.window_event(*this, window_events::resized{*size});
    }
}

LRESULT win32_window::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_SIZE:
            fit_controller();
            report_geometry();
            return 0;
        case WM_MOVE:
            if (controller_) controller_->NotifyParentWindowPositionChanged();
            report_geometry();
            return 0;
        // A move or resize by the user's drag is one change, told when the drag ends.
        case WM_ENTERSIZEMOVE:
            in_size_move_ = true;
            return 0;
        case WM_EXITSIZEMOVE:
            in_size_move_ = false;
            report_geometry();
            return 0;
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
            const UINT at = dpi();
            const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE));
            const SIZE smallest = outer_size_for_client(physical(options_.min_inner_size.width, at),
                                                        physical(options_.min_inner_size.height, at), style, 0, at);
            if (options_.min_inner_size.width > 0) limits->ptMinTrackSize.x = smallest.cx;
            if (options_.min_inner_size.height > 0) limits->ptMinTrackSize.y = smallest.cy;
            return 0;
        }
        case WM_DPICHANGED: {
            // Windows suggests the rectangle that keeps the window's logical size on the new monitor.
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                           suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_ACTIVATE:
            if (opened_ && !destroying_)
                host_.window_event(*this, window_events::focus_changed{LOWORD(wparam) != WA_INACTIVE});
            break;
        case WM_SETFOCUS:
            // The keyboard goes on to the page.
            if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
            return 0;
        case WM_CLOSE:
            // Nothing vetoes a close.
            if (!destroying_) host_.window_event(*this, window_events::close_requested{});
            ::DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            close_engine();
            destroyed_ = true;
            if (!destroying_) host_.window_event(*this, window_events::destroyed{});
            return 0;
        case WM_NCDESTROY:
            window_ = nullptr;
            break;
        case engine_lost_message:
            if (!destroyed_) replace_lost_engine();
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window_, message, wparam, lparam);
}

// ---- window operations ----

result<void> win32_window::alive() const {
    if (destroyed_ || !window_) return gone();
    return {};
}

UINT win32_window::dpi() const {
    const UINT found = window_ ? ::GetDpiForWindow(window_) : 0;
    return found ? found : standard_dpi;
}

result<void> win32_window::show() {
    if (auto a = alive(); !a) return a;
    if (::IsWindowVisible(window_)) return {};
    ::ShowWindow(window_, maximize_when_shown_ ? SW_SHOWMAXIMIZED : SW_SHOW);
    maximize_when_shown_ = false;
    return {};
}

result<void> win32_window::hide() {
    if (auto a = alive(); !a) return a;
    ::ShowWindow(window_, SW_HIDE);
    return {};
}

result<void> win32_window::set_focus() {
    if (auto a = alive(); !a) return a;
    // Windows grants the foreground to the process that has it or was let take it (a second
    // copy lets the running one with AllowSetForegroundWindow); otherwise the taskbar button
    // flashes instead, which is Windows' answer, not a failure.
    ::SetForegroundWindow(window_);
    ::SetFocus(window_);
    return {};
}

result<void> win32_window::set_focus_for_launch(const std::string&) { return set_focus(); }

result<void> win32_window::minimize() {
    if (auto a = alive(); !a) return a;
    ::ShowWindow(window_, SW_MINIMIZE);
    return {};
}

result<void> win32_window::unminimize() {
    if (auto a = alive(); !a) return a;
    if (::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
    return {};
}

result<void> win32_window::maximize() {
    if (auto a = alive(); !a) return a;
    if (!::IsWindowVisible(window_)) {
        maximize_when_shown_ = true;
        return {};
    }
    if (!::IsZoomed(window_)) ::ShowWindow(window_, SW_MAXIMIZE);
    return {};
}

result<void> win32_window::unmaximize() {
    if (auto a = alive(); !a) return a;
    maximize_when_shown_ = false;
    if (::IsZoomed(window_)) ::ShowWindow(window_, SW_RESTORE);
    return {};
}

result<void> win32_window::set_fullscreen(bool on) {
    if (auto a = alive(); !a) return a;
    if (on == fullscreen_) return {};
    if (on) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        placement_before_fullscreen_.length = sizeof placement_before_fullscreen_;
        if (!::GetWindowPlacement(window_, &placement_before_fullscreen_) ||
            !::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &info))
            return fail("cannot read the window's placement: " + system_error_text(::GetLastError()));
        style_before_fullscreen_ = ::GetWindowLongPtrW(window_, GWL_STYLE);
        fullscreen_ = true;
        ::SetWindowLongPtrW(window_, GWL_STYLE, (style_before_fullscreen_ & ~frame_style) | WS_POPUP);
        const RECT& area = info.rcMonitor;
        ::SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                       SWP_NOOWNERZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
        return {};
    }
    ::SetWindowLongPtrW(window_, GWL_STYLE, style_before_fullscreen_);
    if (!::IsWindowVisible(window_)) placement_before_fullscreen_.showCmd = SW_HIDE;
    ::SetWindowPlacement(window_, &placement_before_fullscreen_);
    ::SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
    fullscreen_ = false;
    report_geometry();
    return {};
}

result<void> win32_window::set_decorations(bool on) {
    if (auto a = alive(); !a) return a;
    if (on == decorated_) return {};
    decorated_ = on;
    auto change = [on](LONG_PTR style) { return on ? ((style & ~WS_POPUP) | frame_style) : ((style & ~frame_style) | WS_POPUP); };
    // A full-screen window has no frame either way: the style it goes back to changes.
    if (fullscreen_) {
        style_before_fullscreen_ = change(style_before_fullscreen_);
        return {};
    }
    ::SetWindowLongPtrW(window_, GWL_STYLE, change(::GetWindowLongPtrW(window_, GWL_STYLE)));
    ::SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
    return {};
}

result<void> win32_window::close() {
    if (auto a = alive(); !a) return a;
    // As the close button does, from the message loop: the caller may be inside an engine event.
    ::PostMessageW(window_, WM_CLOSE, 0, 0);
    return {};
}

result<void> win32_window::start_dragging() {
    if (auto a = alive(); !a) return a;
    // The primary button, wherever the user's settings put it; with it up there is nothing to drag.
    const int primary = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    if (!(::GetAsyncKeyState(primary) & 0x8000)) return {};
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::ReleaseCapture();
    // Posted: the system's move loop runs from the message loop, not inside the page's call.
    ::PostMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
    return {};
}

result<bool> win32_window::is_minimized() const {
    if (auto a = alive(); !a) return a.failure();
    return ::IsIconic(window_) != FALSE;
}

result<bool> win32_window::is_maximized() const {
    if (auto a = alive(); !a) return a.failure();
    return ::IsZoomed(window_) != FALSE || (maximize_when_shown_ && !::IsWindowVisible(window_));
}

result<bool> win32_window::is_fullscreen() const {
    if (auto a = alive(); !a) return a.failure();
    return fullscreen_;
}

result<bool> win32_window::is_decorated() const {
    if (auto a = alive(); !a) return a.failure();
    return decorated_;
}

result<bool> win32_window::is_visible() const {
    if (auto a = alive(); !a) return a.failure();
    return ::IsWindowVisible(window_) != FALSE;
}

// Maximised (or to be), minimised or full screen, the window keeps the rectangle it returns to
// aside: sizes and places asked for then are for that rectangle.
bool win32_window::normal_state_is_set_aside() const {
    return ::IsZoomed(window_) || ::IsIconic(window_) || maximize_when_shown_;
}

RECT win32_window::geometry_returned_to() const {
    RECT outer{};
    if (fullscreen_) {
        const POINT offset = workspace_offset(placement_before_fullscreen_.rcNormalPosition);
        return workspace_to_screen(placement_before_fullscreen_.rcNormalPosition, offset);
    }
    if (normal_state_is_set_aside() && normal_rect(window_, outer)) return outer;
    ::GetWindowRect(window_, &outer);
    return outer;
}

result<void> win32_window::place_normal_rect(const RECT& screen_rect) {
    const RECT placed = onto_present_monitor(screen_rect);
    if (fullscreen_) {
        placement_before_fullscreen_.rcNormalPosition =
            screen_to_workspace(placed, workspace_offset(placed));
        return {};
    }
    if (normal_state_is_set_aside()) {
        if (!set_normal_rect(window_, placed))
            return fail("cannot place the window: " + system_error_text(::GetLastError()));
        return {};
    }
    if (!::SetWindowPos(window_, nullptr, placed.left, placed.top, placed.right - placed.left,
                        placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER))
        return fail("cannot place the window: " + system_error_text(::GetLastError()));
    return {};
}

result<physical_size> win32_window::inner_size() const {
    if (auto a = alive(); !a) return a.failure();
    if (fullscreen_) {
        // The client area of the rectangle it returns to, less the frame it has then.
        const RECT outer = geometry_returned_to();
        const SIZE frame = outer_size_for_client(0, 0, static_cast<DWORD>(style_before_fullscreen_), 0, dpi());
        return physical_size{static_cast<std::uint32_t>(std::max<LONG>(0, outer.right - outer.left - frame.cx)),
                             static_cast<std::uint32_t>(std::max<LONG>(0, outer.bottom - outer.top - frame.cy))};
    }
    RECT client{};
    if (!::GetClientRect(window_, &client)) return fail("cannot read the window's size: " + system_error_text(::GetLastError()));
    return physical_size{static_cast<std::uint32_t>(client.right), static_cast<std::uint32_t>(client.bottom)};
}

result<void> win32_window::set_inner_size(physical_size size) {
    if (auto a = alive(); !a) return a;
    const auto style = static_cast<DWORD>(fullscreen_ ? style_before_fullscreen_ : ::GetWindowLongPtrW(window_, GWL_STYLE));
    const SIZE outer = outer_size_for_client(static_cast<int>(size.width), static_cast<int>(size.height), style, 0, dpi());
    RECT rect = geometry_returned_to();
    rect.right = rect.left + outer.cx;
    rect.bottom = rect.top + outer.cy;
    return place_normal_rect(rect);
}

result<physical_position> win32_window::outer_position() const {
    if (auto a = alive(); !a) return a.failure();
    if (fullscreen_) {
        const RECT outer = geometry_returned_to();
        return physical_position{outer.left, outer.top};
    }
    RECT outer{};
    if (!::GetWindowRect(window_, &outer)) return fail("cannot read the window's place: " + system_error_text(::GetLastError()));
    return physical_position{outer.left, outer.top};
}

result<void> win32_window::set_outer_position(physical_position position) {
    if (auto a = alive(); !a) return a;
    RECT rect = geometry_returned_to();
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    rect = {position.x, position.y, position.x + width, position.y + height};
    return place_normal_rect(rect);
}

result<double> win32_window::scale_factor() const {
    if (auto a = alive(); !a) return a.failure();
    return static_cast<double>(dpi()) / standard_dpi;
}

result<std::vector<monitor>> win32_window::available_monitors() const {
    if (auto a = alive(); !a) return a.failure();
    std::vector<monitor> monitors;
    if (!::EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors)))
        return fail("cannot list the monitors");
    return monitors;
}

}  // namespace zuvo::fw::win32
