"""Looking at and driving X windows with xdotool, xwininfo, xprop and ImageMagick."""

import os
import re
import subprocess
from dataclasses import dataclass

TOOL_TIMEOUT_S = 20


@dataclass(frozen=True)
class WindowGeometry:
    """Where a managed window is, in screen pixels.

    `width` and `height` are the inner (client) area. `inner_x`/`inner_y` are
    the screen position of that inner area ("Absolute upper-left" of
    `xwininfo -id`). `x`/`y` are the outer position, the top-left corner of
    the window manager's frame: the inner position minus the left and top
    frame extents that openbox publishes in _NET_FRAME_EXTENTS. `frame` holds
    those extents as (left, right, top, bottom); all zero without a frame.
    """

    x: int
    y: int
    width: int
    height: int
    inner_x: int
    inner_y: int
    frame: tuple


def run_tool(display, *command, check=True):
    """Runs one X tool against `display`; returns its standard output."""
    result = subprocess.run(list(command), env=_env(display), capture_output=True, text=True,
                            timeout=TOOL_TIMEOUT_S)
    if check and result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


def visible_windows_of(display, pid):
    """Ids of the visible windows whose _NET_WM_PID is `pid`, oldest first."""
    return _search(display, "--onlyvisible", "--pid", str(pid))


def visible_windows_named(display, name_pattern):
    """Ids of the visible windows whose title matches the regular expression."""
    return _search(display, "--onlyvisible", "--name", name_pattern)


def window_geometry(display, window_id):
    info = run_tool(display, "xwininfo", "-id", str(window_id))
    inner_x = _field(info, r"Absolute upper-left X:\s+(-?\d+)")
    inner_y = _field(info, r"Absolute upper-left Y:\s+(-?\d+)")
    left, right, top, bottom = frame_extents(display, window_id)
    return WindowGeometry(
        x=inner_x - left, y=inner_y - top,
        width=_field(info, r"Width:\s+(\d+)"), height=_field(info, r"Height:\s+(\d+)"),
        inner_x=inner_x, inner_y=inner_y, frame=(left, right, top, bottom))


def frame_extents(display, window_id):
    """(left, right, top, bottom) of the window manager's frame; zeros when it has none."""
    text = run_tool(display, "xprop", "-id", str(window_id), "_NET_FRAME_EXTENTS")
    numbers = re.findall(r"-?\d+", text.partition("=")[2])
    return tuple(int(n) for n in numbers) if len(numbers) == 4 else (0, 0, 0, 0)


def window_states(display, window_id):
    """The window's _NET_WM_STATE atoms, e.g. {"_NET_WM_STATE_FULLSCREEN"}."""
    text = run_tool(display, "xprop", "-id", str(window_id), "_NET_WM_STATE")
    return set(re.findall(r"_NET_WM_STATE_[A-Z_]+", text.partition("=")[2]))


def window_title(display, window_id):
    return run_tool(display, "xdotool", "getwindowname", str(window_id)).rstrip("\n")


def activate(display, window_id):
    """Raises and focuses the window, waiting until the window manager has done it.

    Keys are typed through XTEST into the focused window: GTK ignores the
    synthetic events that `xdotool key --window` would send instead.
    """
    run_tool(display, "xdotool", "windowactivate", "--sync", str(window_id))


def press_keys(display, window_id, *keys):
    """Presses each key combination (xdotool names, e.g. "ctrl+n") in the window."""
    activate(display, window_id)
    run_tool(display, "xdotool", "key", "--clearmodifiers", "--delay", "50", *keys)


def request_close(display, window_id):
    """Asks the window to close as a user would: openbox's Alt+F4 sends WM_DELETE_WINDOW.

    `xdotool windowclose` would destroy the window instead, which no user can do.
    """
    press_keys(display, window_id, "alt+F4")


def type_text(display, window_id, text):
    activate(display, window_id)
    run_tool(display, "xdotool", "type", "--clearmodifiers", "--delay", "30", text)


def click(display, window_id, x, y, button=1):
    """Clicks at (x, y) relative to the window's inner area."""
    activate(display, window_id)
    run_tool(display, "xdotool", "mousemove", "--window", str(window_id), str(x), str(y), "click", str(button))


def screenshot(display, path):
    """Saves the whole screen as an image file (type from the file name)."""
    run_tool(display, "import", "-window", "root", str(path))


def _search(display, *criteria):
    # xdotool exits with 1 when nothing matches, which is an answer, not an error.
    output = run_tool(display, "xdotool", "search", *criteria, check=False)
    return [int(line) for line in output.split()]


def _field(text, pattern):
    match = re.search(pattern, text)
    if match is None:
        raise RuntimeError(f"xwininfo output has no {pattern!r}: {text}")
    return int(match.group(1))


def _env(display):
    return {**os.environ, "DISPLAY": display}
