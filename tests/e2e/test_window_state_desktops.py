"""The window stays where it was left on the X11 window managers people use.

openbox's frame window is exactly the visible frame; mutter and metacity wrap the visible frame
in invisible resize borders, so a position read from their frame window is not the point a
move places. Each case runs on each window manager; positions are those of the visible frame
(the inner area minus _NET_FRAME_EXTENTS), as a user sees them.
"""

import pytest

from test_window_state import (MAXIMISED, close_and_wait, record, request_move, saved_record, state_text, toggle_maximised,
                               wait_geometry, wait_maximised, wait_placement, write_state)

WINDOW_MANAGERS = ["openbox", "mutter-x11", "metacity"]
CYCLES = 3


def unmaximise(run, window, desktop_name):
    """As a user would: openbox restores on a double click of the title bar; mutter and metacity
    take Alt+F10, which does not depend on where their title bar is."""
    if desktop_name == "openbox":
        toggle_maximised(run, window)
    else:
        run.key(window, "alt+F10")


def start_on(launcher):
    run = launcher.start()
    return run, run.wait_window()


def visible_frame(run, window):
    geometry = run.geometry(window)
    return geometry.x, geometry.y


@pytest.mark.parametrize("desktop_name", WINDOW_MANAGERS)
def test_start_close_cycles_keep_the_saved_position_exactly(app_on, stub, home, desktop_name):
    _, launcher = app_on(desktop_name)
    # First start without a file: the window manager places the window, the program saves it.
    run, window = start_on(launcher)
    wait_geometry(run, window, lambda g, _: (g.width, g.height) == (1320, 860), "the built-in size")
    placed = visible_frame(run, window)
    close_and_wait(run, window)
    first = saved_record(home)
    assert (first["x"], first["y"]) == placed

    for cycle in range(CYCLES):
        run, window = start_on(launcher)
        wait_placement(run, window, placed + (1320, 860))
        close_and_wait(run, window)
        saved = saved_record(home)
        assert (saved["x"], saved["y"], saved["width"], saved["height"]) == placed + (1320, 860), f"cycle {cycle + 1}"


@pytest.mark.parametrize("desktop_name", WINDOW_MANAGERS)
def test_saved_position_is_where_the_visible_frame_goes(app_on, stub, home, desktop_name):
    # Low on the screen: the window fits there at its saved size, not at the size it is created with.
    write_state(home, state_text(record(1000, 700, 240, 330)))
    _, launcher = app_on(desktop_name)
    run, window = start_on(launcher)
    wait_placement(run, window, (240, 330, 1000, 700))
    request_move(run, window, 310, 170)
    wait_placement(run, window, (310, 170, 1000, 700))
    close_and_wait(run, window)
    saved = saved_record(home)
    assert (saved["x"], saved["y"], saved["width"], saved["height"]) == (310, 170, 1000, 700)


@pytest.mark.parametrize("desktop_name", WINDOW_MANAGERS)
def test_saved_maximised_window_starts_maximised_and_keeps_its_normal_place(app_on, stub, home, desktop_name):
    write_state(home, state_text(record(1000, 700, 0, 0, 300, 200, maximized=True)))
    _, launcher = app_on(desktop_name)
    for _ in range(2):
        run, window = start_on(launcher)
        wait_maximised(run, window)
        close_and_wait(run, window)
        saved = saved_record(home)
        assert saved["maximized"] is True
        assert (saved["width"], saved["height"], saved["prev_x"], saved["prev_y"]) == (1000, 700, 300, 200)
    since = len(stub.reports)
    run, window = start_on(launcher)
    wait_maximised(run, window)
    stub.wait_for_report("/dashboard", since=since)
    unmaximise(run, window, desktop_name)
    placed = wait_geometry(run, window, lambda g, states: not states & MAXIMISED and (g.width, g.height) == (1000, 700),
                           "the normal size")
    assert (placed.x, placed.y) == (300, 200)
