#include "framework/win32/window_placement.h"

namespace zuvo::fw::win32 {

POINT workspace_offset(const RECT& screen_rect) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(::MonitorFromRect(&screen_rect, MONITOR_DEFAULTTONEAREST), &info)) return {0, 0};
    return {info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top};
}

RECT workspace_to_screen(const RECT& workspace_rect, POINT offset) {
    return {workspace_rect.left + offset.x, workspace_rect.top + offset.y, workspace_rect.right + offset.x,
            workspace_rect.bottom + offset.y};
}

RECT screen_to_workspace(const RECT& screen_rect, POINT offset) {
    return {screen_rect.left - offset.x, screen_rect.top - offset.y, screen_rect.right - offset.x,
            screen_rect.bottom - offset.y};
}

bool normal_rect(HWND window, RECT& screen_rect) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!::GetWindowPlacement(window, &placement)) return false;
    // A tool window's placement is in screen coordinates already.
    if (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) {
        screen_rect = placement.rcNormalPosition;
        return true;
    }
    // The offset is the monitor's the rectangle is on; workspace and screen rectangles of one
    // window differ by no more than a taskbar, so either finds the same monitor.
    screen_rect = workspace_to_screen(placement.rcNormalPosition, workspace_offset(placement.rcNormalPosition));
    return true;
}

bool set_normal_rect(HWND window, const RECT& screen_rect) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!::GetWindowPlacement(window, &placement)) return false;
    placement.rcNormalPosition = (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)
                                     ? screen_rect
                                     : screen_to_workspace(screen_rect, workspace_offset(screen_rect));
    // The state stays: a hidden window stays hidden, a maximised one maximised.
    if (!::IsWindowVisible(window))
        placement.showCmd = SW_HIDE;
    else if (::IsIconic(window))
        placement.showCmd = SW_SHOWMINNOACTIVE;
    else if (::IsZoomed(window))
        placement.showCmd = SW_SHOWMAXIMIZED;
    else
        placement.showCmd = SW_SHOWNOACTIVATE;
    placement.flags &= WPF_RESTORETOMAXIMIZED;
    return ::SetWindowPlacement(window, &placement) != FALSE;
}

RECT onto_present_monitor(const RECT& screen_rect) {
    if (::MonitorFromRect(&screen_rect, MONITOR_DEFAULTTONULL)) return screen_rect;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(::MonitorFromRect(&screen_rect, MONITOR_DEFAULTTONEAREST), &info)) return screen_rect;
    const LONG width = screen_rect.right - screen_rect.left;
    const LONG height = screen_rect.bottom - screen_rect.top;
    return {info.rcWork.left, info.rcWork.top, info.rcWork.left + width, info.rcWork.top + height};
}

SIZE outer_size_for_client(int width, int height, DWORD style, DWORD ex_style, UINT dpi) {
    RECT frame{0, 0, width, height};
    ::AdjustWindowRectExForDpi(&frame, style, FALSE, ex_style, dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace zuvo::fw::win32
