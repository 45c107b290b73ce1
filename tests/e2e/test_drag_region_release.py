"""A drag region's move ends with its button: a quick click (press and release back to back, as a
touchpad tap sends them) and a page's start-dragging call with no button held leave the window
where it is, the pointer with the page and the keys with the window, on each window manager."""

import pytest

from harness.page_tools import (BLOCK_POINT, OTHER_BLOCK_POINTS, call_command, place_block, point_at, record_calls,
                                screen_point, wait_pointer_reaches_page, wait_recorded_calls, xdotool)

START_DRAGGING = "plugin:window|start_dragging"
WINDOW_MANAGERS = ["openbox", "metacity"]
AWAY = (160, 110)


def quick_click(stub, run, window):
    wait_pointer_reaches_page(stub, run, window, BLOCK_POINT)
    xdotool(run, "click", "1")
    assert wait_recorded_calls(stub, 1) == [{"cmd": START_DRAGGING, "args": {}, "ok": True, "value": None}]


def call_with_no_button_held(stub, run, window):
    point_at(run, window, *BLOCK_POINT)
    assert call_command(stub, START_DRAGGING) == {"ok": True, "value": None}


def outer_position(run, window):
    geometry = run.geometry(window)
    return geometry.x, geometry.y


@pytest.mark.parametrize("gesture", [quick_click, call_with_no_button_held], ids=["quick-click", "no-button-held"])
@pytest.mark.parametrize("desktop_name", WINDOW_MANAGERS)
def test_a_drag_without_a_held_button_leaves_the_window_in_place(app_on, stub, desktop_name, gesture):
    _, launcher = app_on(desktop_name)
    run = launcher.start()
    window = run.wait_window()
    stub.wait_for_report("/dashboard")
    place_block(stub, "div", {"data-zuvo-drag-region": ""}, "drag here")
    record_calls(stub)
    before = outer_position(run, window)

    gesture(stub, run, window)

    # The pointer travels as in a drag; a window glued to it would travel along.
    x, y = screen_point(run, window, *BLOCK_POINT)
    for step in range(1, 6):
        xdotool(run, "mousemove", str(x + AWAY[0] * step // 5), str(y + AWAY[1] * step // 5))
    # Motion reaches the page only when no window manager's move holds the pointer.
    wait_pointer_reaches_page(stub, run, window, OTHER_BLOCK_POINTS[2])
    assert outer_position(run, window) == before
    since = len(stub.reports)
    run.key(window, "ctrl+2")
    stub.wait_for_report("/trips", since=since)
