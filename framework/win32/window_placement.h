#pragma once
// Windows' own placement of a top-level window: the normal (restored) rectangle that a
// maximised, minimised or not yet shown window goes back to, which GetWindowPlacement and
// SetWindowPlacement hold in workspace coordinates (screen coordinates less the taskbar's share
// of the monitor's top-left corner), and the monitors that a rectangle may lie on.
#include <windows.h>

namespace zuvo::fw::win32 {

// The offset of workspace coordinates on the monitor that holds most of `screen_rect` (or the
// nearest one): its work area's top-left less the monitor's.
POINT workspace_offset(const RECT& screen_rect);

RECT workspace_to_screen(const RECT& workspace_rect, POINT offset);
RECT screen_to_workspace(const RECT& screen_rect, POINT offset);

// The window's normal rectangle in screen coordinates; false when Windows cannot tell.
bool normal_rect(HWND window, RECT& screen_rect);

// Makes `screen_rect` the window's normal rectangle, leaving it as it is (maximised, minimised,
// hidden or shown).
bool set_normal_rect(HWND window, const RECT& screen_rect);

// `screen_rect` itself when any part of it is on a present monitor; otherwise moved, with its
// size, to the top-left of the nearest monitor's work area.
RECT onto_present_monitor(const RECT& screen_rect);

// The outer size of a window of `style` whose client area is `width` x `height` at `dpi`.
SIZE outer_size_for_client(int width, int height, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace zuvo::fw::win32
