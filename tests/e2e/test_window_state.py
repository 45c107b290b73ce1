"""The window comes back where and as the user left it.

Each test drives the real window under openbox: a move is a drag of the title
bar or a request the window manager carries out, as is a resize; maximising
and restoring are the title bar's double click; what the window system shows
is read back with xwininfo/xprop. The state file is
<XDG_CONFIG_HOME>/com.zuvojourneys.app/.window-state.json: the outer (frame)
top-left corner and the inner size, in screen pixels.
"""

import json
import os
import signal
import threading

import pytest

from harness import page_tools, x_windows
from harness.page_tools import BLOCK_POINT, wait_pointer_reaches_page
from harness.desktops import XDesktop
from harness.waiting import wait_until

BUILT_IN_SIZE = (1320, 860)
MAXIMISED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
SETTLE_TIMEOUT_S = 15


def state_file(home):
    return home.config_home / "com.zuvojourneys.app" / ".window-state.json"


def record(width, height, x, y, prev_x=0, prev_y=0, maximized=False):
    return {"width": width, "height": height, "x": x, "y": y, "prev_x": prev_x, "prev_y": prev_y,
            "maximized": maximized, "visible": True, "decorated": True, "fullscreen": False}


def state_text(main_record):
    # The saved layout: two-space indentation, ": " after names, no line break at the end.
    return json.dumps({"main": main_record}, indent=2)


def write_state(home, text):
    path = state_file(home)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(text.encode("utf-8") if isinstance(text, str) else text)


def saved_record(home):
    """The main record of the state file, after checking the file has the saved layout."""
    text = state_file(home).read_text(encoding="utf-8")
    content = json.loads(text)
    assert text == state_text(content["main"]) and list(content) == ["main"], text
    return content["main"]


def placement(geometry):
    return (geometry.x, geometry.y, geometry.width, geometry.height)


def wait_geometry(run, window, wanted, what):
    """The window's geometry once `wanted(geometry, states)` holds."""
    def settled():
        geometry = run.geometry(window)
        return geometry if wanted(geometry, run.states(window)) else None
    try:
        return wait_until(settled, SETTLE_TIMEOUT_S, what)
    except TimeoutError as timeout:
        raise AssertionError(f"{timeout}; the window is at {run.geometry(window)}, "
                             f"states {run.states(window)}") from None


def wait_placement(run, window, expected):
    return wait_geometry(run, window, lambda g, states: placement(g) == expected and not states & MAXIMISED,
                         f"the window at {expected}")


def wait_maximised(run, window):
    # The state can be set a moment before the frame has moved into the monitor's corner.
    return wait_geometry(run, window, lambda g, states: MAXIMISED <= states and (g.x, g.y) == (0, 0),
                         "a maximised window")


def start_window(app):
    run = app.start()
    return run, run.wait_window()


def close_and_wait(run, window):
    run.close(window)
    try:
        code = run.wait()
    except TimeoutError as timeout:
        raise AssertionError(f"{timeout}; its windows: {run.window_ids()}; stderr: {run.stderr_text()}") from None
    assert code == 0, run.stderr_text()


def title_bar_point(geometry):
    """A point on the frame's title bar, away from its buttons."""
    return geometry.inner_x + geometry.width // 3, geometry.inner_y - max(geometry.frame[2] // 2, 1)


def drag_title_bar(run, window, dx, dy):
    """Moves the window the way a user does: the window manager follows a drag of its title bar.

    The button is released once the frame has followed the pointer all the way.
    """
    x_windows.activate(run.display, window)
    start = run.geometry(window)
    x, y = title_bar_point(start)
    x_windows.run_tool(run.display, "xdotool", "mousemove", str(x), str(y), "mousedown", "1")
    try:
        for step in range(1, 5):
            x_windows.run_tool(run.display, "xdotool", "mousemove", str(x + dx * step // 4), str(y + dy * step // 4),
                               "sleep", "0.05")
        return wait_geometry(run, window, lambda g, _: (g.x, g.y) == (start.x + dx, start.y + dy),
                             "the frame to follow the pointer")
    finally:
        x_windows.run_tool(run.display, "xdotool", "mouseup", "1")


def request_size(run, window, width, height):
    """Asks for a new inner size; the window manager carries it out."""
    x_windows.run_tool(run.display, "xdotool", "windowsize", str(window), str(width), str(height))


def request_move(run, window, x, y):
    """Asks for the frame's top-left corner at (x, y); the window manager carries it out."""
    x_windows.run_tool(run.display, "xdotool", "windowmove", str(window), str(x), str(y))


def toggle_maximised(run, window):
    """Double-clicks the title bar: openbox maximises a normal window and restores a maximised one."""
    x_windows.activate(run.display, window)
    x, y = title_bar_point(run.geometry(window))
    x_windows.run_tool(run.display, "xdotool", "mousemove", str(x), str(y), "click", "--repeat", "2",
                       "--delay", "80", "1")


def inside_screen(geometry, width, height):
    left, right, top, bottom = geometry.frame
    return (geometry.x >= 0 and geometry.y >= 0 and geometry.x + left + geometry.width + right <= width
            and geometry.y + top + geometry.height + bottom <= height)


def test_moved_and_resized_window_reopens_at_the_same_place_and_size(app, stub, home):
    run, window = start_window(app)
    wait_geometry(run, window, lambda g, _: (g.width, g.height) == BUILT_IN_SIZE, "the built-in size")

    request_size(run, window, 1012, 688)
    resized = wait_geometry(run, window, lambda g, _: (g.width, g.height) == (1012, 688), "the new size")
    drag_title_bar(run, window, 237, 151)
    left = wait_placement(run, window, (resized.x + 237, resized.y + 151, 1012, 688))
    close_and_wait(run, window)

    saved = saved_record(home)
    assert (saved["x"], saved["y"], saved["width"], saved["height"]) == placement(left)
    assert (saved["maximized"], saved["visible"], saved["decorated"], saved["fullscreen"]) == (False, True, True, False)

    run, window = start_window(app)
    wait_placement(run, window, placement(left))
    close_and_wait(run, window)
    assert saved_record(home) | {"prev_x": 0, "prev_y": 0} == saved | {"prev_x": 0, "prev_y": 0}


def test_window_closed_maximised_reopens_maximised_and_unmaximises_to_its_old_place(app, stub, home, tmp_path):
    run, window = start_window(app)
    request_size(run, window, 1000, 700)
    request_move(run, window, 300, 200)
    wait_placement(run, window, (300, 200, 1000, 700))
    toggle_maximised(run, window)
    wait_maximised(run, window)
    close_and_wait(run, window)

    saved = saved_record(home)
    assert saved["maximized"] is True
    # The normal size, and the place it had before maximising moved it to the corner.
    assert (saved["width"], saved["height"], saved["prev_x"], saved["prev_y"]) == (1000, 700, 300, 200)
    assert (saved["x"], saved["y"]) == (0, 0)

    # Closed again while still maximised: what it returns to is kept.
    run, window = start_window(app)
    wait_maximised(run, window)
    close_and_wait(run, window)
    assert saved_record(home) == saved

    run, window = start_window(app)
    maximised = wait_maximised(run, window)
    assert (maximised.x, maximised.y) == (0, 0)
    run.screenshot(tmp_path / "maximised.png")
    toggle_maximised(run, window)
    wait_placement(run, window, (300, 200, 1000, 700))
    run.screenshot(tmp_path / "unmaximised.png")
    close_and_wait(run, window)
    assert saved_record(home) | {"prev_x": 0, "prev_y": 0} == record(1000, 700, 300, 200)


@pytest.mark.parametrize("maximized", [False, True], ids=["normal", "maximised"])
def test_position_on_no_monitor_is_not_applied_but_the_rest_is(app, stub, home, maximized):
    write_state(home, state_text(record(1000, 700, 2500, 1500, 2600, 1400, maximized=maximized)))
    run, window = start_window(app)
    if maximized:
        wait_maximised(run, window)
        toggle_maximised(run, window)
    placed = wait_geometry(run, window, lambda g, states: (g.width, g.height) == (1000, 700) and not states & MAXIMISED,
                           "the saved size")
    assert inside_screen(placed, 1920, 1080), placed


def test_window_left_beyond_a_smaller_screen_gets_its_size_but_a_place_on_screen(app, stub, home, start_display):
    run, window = start_window(app)
    request_size(run, window, 900, 640)
    request_move(run, window, 1200, 300)
    wait_placement(run, window, (1200, 300, 900, 640))
    close_and_wait(run, window)

    small = start_display(1024, 768)
    run = app.start(display=small)
    window = run.wait_window()
    placed = wait_geometry(run, window, lambda g, _: (g.width, g.height) == (900, 640), "the saved size")
    assert inside_screen(placed, 1024, 768), placed


def test_window_whose_top_left_is_off_screen_but_another_corner_on_it_is_placed_there(app, stub, home):
    write_state(home, state_text(record(1000, 700, -300, -120)))
    run, window = start_window(app)
    wait_placement(run, window, (-300, -120, 1000, 700))


GOOD = record(1000, 700, 300, 200, 12, 34)
GOOD_TEXT = state_text(GOOD)
CORRUPT_FILES = [
    pytest.param(state_text({k: v for k, v in GOOD.items() if k != "fullscreen"}), id="missing-key"),
    pytest.param(GOOD_TEXT + "\n}", id="trailing-garbage"),
    pytest.param(state_text(GOOD | {"width": -1000}), id="negative-width"),
    pytest.param(state_text(GOOD | {"height": 700.5}), id="fractional-height"),
    pytest.param(GOOD_TEXT[:-1], id="truncated-before-last-brace"),
    pytest.param(GOOD_TEXT[:GOOD_TEXT.index('"fullscreen"')], id="truncated-at-a-line"),
    pytest.param(GOOD_TEXT[:GOOD_TEXT.index("700") + 1], id="truncated-in-a-number"),
]


@pytest.mark.parametrize("corrupt", CORRUPT_FILES)
def test_corrupt_state_file_is_ignored_kept_during_the_run_and_replaced_at_exit(app, stub, home, corrupt):
    write_state(home, corrupt)
    run, window = start_window(app)
    opened = wait_geometry(run, window, lambda g, _: (g.width, g.height) == BUILT_IN_SIZE, "the built-in size")
    assert (opened.x, opened.y) != (GOOD["x"], GOOD["y"])
    request_move(run, window, 150, 90)
    wait_placement(run, window, (150, 90) + BUILT_IN_SIZE)
    assert state_file(home).read_text(encoding="utf-8") == corrupt
    close_and_wait(run, window)

    saved = saved_record(home)
    assert (saved["x"], saved["y"], saved["width"], saved["height"]) == (150, 90) + BUILT_IN_SIZE
    assert not saved["maximized"]


def test_killed_program_leaves_the_previous_file_byte_for_byte(app, stub, home):
    # A valid file in another layout than the program writes: any rewrite would show.
    before = json.dumps({"main": record(1000, 700, 300, 200)}).encode("utf-8") + b"\n"
    write_state(home, before)
    run, window = start_window(app)
    wait_placement(run, window, (300, 200, 1000, 700))
    request_size(run, window, 900, 650)
    request_move(run, window, 420, 260)
    wait_placement(run, window, (420, 260, 900, 650))

    os.kill(run.pid, signal.SIGKILL)
    assert run.wait() == -signal.SIGKILL
    assert state_file(home).read_bytes() == before
    assert sorted(p.name for p in state_file(home).parent.iterdir()) == [".window-state.json"]


# The drag region's double press: the page sends the maximise toggle. Each step is waited for, so
# GTK gets a long double-click time instead of a person's timing.
DRAG_REGION_DOUBLE_CLICK_MS = 4000


def toggle_maximised_from_the_page(stub, run, window, point):
    """Double-presses the page's drag region at `point`; the page asks the window to toggle."""
    made = len(page_tools.recorded_calls(stub))
    page_tools.wait_pointer_reaches_page(stub, run, window, point)
    page_tools.xdotool(run, "mousedown", "1")
    page_tools.wait_recorded_calls(stub, made + 1)
    page_tools.xdotool(run, "mouseup", "1")
    page_tools.wait_pointer_reaches_page(stub, run, window, point)
    page_tools.xdotool(run, "mousedown", "1", "mouseup", "1")
    calls = page_tools.wait_recorded_calls(stub, made + 2)[made:]
    assert [call["cmd"] for call in calls] == ["plugin:window|start_dragging", "plugin:window|internal_toggle_maximize"]


def test_window_maximised_from_the_page_reopens_maximised_and_unmaximises_to_its_old_place(app, stub, home):
    settings_file = home.config_home / "gtk-3.0" / "settings.ini"
    settings_file.parent.mkdir(parents=True, exist_ok=True)
    settings_file.write_text(f"[Settings]\ngtk-double-click-time={DRAG_REGION_DOUBLE_CLICK_MS}\n", encoding="utf-8")
    run, window = start_window(app)
    stub.wait_for_report("/dashboard")
    request_size(run, window, 1000, 700)
    request_move(run, window, 300, 200)
    wait_placement(run, window, (300, 200, 1000, 700))
    page_tools.place_block(stub, "div", {"data-zuvo-drag-region": ""}, "drag here")
    page_tools.record_calls(stub)

    toggle_maximised_from_the_page(stub, run, window, page_tools.BLOCK_POINT)
    wait_maximised(run, window)
    close_and_wait(run, window)

    saved = saved_record(home)
    assert saved["maximized"] is True
    assert (saved["width"], saved["height"], saved["prev_x"], saved["prev_y"]) == (1000, 700, 300, 200)

    since = len(stub.reports)
    run, window = start_window(app)
    wait_maximised(run, window)
    stub.wait_for_report("/dashboard", since=since)
    page_tools.place_block(stub, "div", {"data-zuvo-drag-region": ""}, "drag here")
    page_tools.record_calls(stub)
    toggle_maximised_from_the_page(stub, run, window, page_tools.OTHER_BLOCK_POINTS[0])
    wait_placement(run, window, (300, 200, 1000, 700))
    close_and_wait(run, window)
    assert saved_record(home) | {"prev_x": 0, "prev_y": 0} == record(1000, 700, 300, 200)


def test_termination_request_saves_the_sessions_last_geometry(app, stub, home):
    # A logout sends SIGTERM: the window as the user left it is kept, as at a close.
    write_state(home, state_text(record(1000, 700, 300, 200)))
    run, window = start_window(app)
    wait_placement(run, window, (300, 200, 1000, 700))
    request_size(run, window, 900, 650)
    request_move(run, window, 420, 260)
    wait_placement(run, window, (420, 260, 900, 650))

    os.kill(run.pid, signal.SIGTERM)
    assert run.wait() == 0, run.stderr_text()
    saved = saved_record(home)
    assert (saved["x"], saved["y"], saved["width"], saved["height"]) == (420, 260, 900, 650)
    assert (saved["maximized"], saved["visible"], saved["decorated"], saved["fullscreen"]) == (False, True, True, False)


def test_lost_display_saves_the_sessions_last_geometry(app, stub, home):
    screen = XDesktop("openbox", 1600, 1000).start()
    try:
        run = app.start(display=screen.display)
        window = run.wait_window()
        request_size(run, window, 900, 650)
        request_move(run, window, 150, 120)
        wait_placement(run, window, (150, 120, 900, 650))
        # Pointer motion the page sees comes after the move in the program's event stream.
        wait_pointer_reaches_page(stub, run, window, BLOCK_POINT)
    finally:
        screen.stop()
    assert run.wait() == 0, run.stderr_text()
    saved = saved_record(home)
    assert (saved["x"], saved["y"], saved["width"], saved["height"]) == (150, 120, 900, 650)


class MemoryGuard:
    """Ends the program once its resident memory passes `bound_kib`, so that a read without bound
    fails the test rather than filling the machine; `peak_kib` is the highest seen."""

    def __init__(self, pid, bound_kib):
        self._pid = pid
        self._bound_kib = bound_kib
        self._stop = threading.Event()
        self.exceeded = False
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def _watch(self):
        while not self._stop.wait(0.02):
            try:
                if resident_kib(self._pid, "VmRSS:") > self._bound_kib:
                    self.exceeded = True
                    os.kill(self._pid, signal.SIGKILL)
                    return
            except (FileNotFoundError, ProcessLookupError):
                return

    def stop(self):
        self._stop.set()
        self._thread.join()


def resident_kib(pid, field):
    with open(f"/proc/{pid}/status", encoding="utf-8") as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1])
    raise AssertionError(f"no {field} for process {pid}")


def make_fifo(path):
    os.mkfifo(path)


def link_to_dev_zero(path):
    path.symlink_to("/dev/zero")


def make_huge_file(path):
    # 1 GiB, sparse: no disk space, but every byte of it reads as a NUL.
    with open(path, "wb") as huge:
        huge.truncate(1 << 30)


ODD_STATE_FILES = [
    pytest.param(make_fifo, id="fifo"),
    pytest.param(link_to_dev_zero, id="link-to-dev-zero"),
    pytest.param(make_huge_file, id="one-gib-file"),
]
# The window's process holds far less than the odd file; a read of it would show.
PEAK_BOUND_KIB = 600 * 1024


@pytest.mark.parametrize("make_odd_file", ODD_STATE_FILES)
def test_a_state_file_that_is_no_small_regular_file_is_ignored_without_blocking_or_filling_memory(
        app, stub, home, make_odd_file):
    path = state_file(home)
    path.parent.mkdir(parents=True, exist_ok=True)
    make_odd_file(path)
    run = app.start()
    guard = MemoryGuard(run.pid, PEAK_BOUND_KIB)
    try:
        window = run.wait_window()
        opened = wait_geometry(run, window, lambda g, _: (g.width, g.height) == BUILT_IN_SIZE, "the built-in size")
        stub.wait_for_report("/dashboard")
    finally:
        guard.stop()
    assert not guard.exceeded
    assert resident_kib(run.pid, "VmHWM:") < PEAK_BOUND_KIB

    # A later start hands its link over to this one, which takes it.
    since = len(stub.reports)
    second = app.start("zuvo-desktop://open?path=/trips")
    assert second.wait() == 0, second.stderr_text()
    stub.wait_for_report("/trips", since=since)
    close_and_wait(run, window)
    saved = saved_record(home)
    assert (saved["x"], saved["y"], saved["width"], saved["height"]) == placement(opened)
    assert os.path.exists("/dev/zero") and not os.path.isfile("/dev/zero")


def test_a_state_file_that_is_a_link_is_read_and_written_through_the_link(app, stub, home, tmp_path):
    dotfiles = tmp_path / "dotfiles"
    dotfiles.mkdir()
    kept = dotfiles / "window-state.json"
    kept.write_text(state_text(record(1000, 700, 300, 200)), encoding="utf-8")
    link = state_file(home)
    link.parent.mkdir(parents=True, exist_ok=True)
    link.symlink_to(os.path.relpath(kept, link.parent))
    run, window = start_window(app)
    wait_placement(run, window, (300, 200, 1000, 700))
    request_move(run, window, 420, 260)
    wait_placement(run, window, (420, 260, 1000, 700))
    close_and_wait(run, window)

    assert link.is_symlink() and link.resolve() == kept.resolve()
    saved = saved_record(home)
    assert (saved["x"], saved["y"], saved["width"], saved["height"]) == (420, 260, 1000, 700)
    assert sorted(p.name for p in dotfiles.iterdir()) == ["window-state.json"]
    assert sorted(p.name for p in link.parent.iterdir()) == [".window-state.json"]


def test_relative_xdg_folders_are_ignored_so_the_state_does_not_depend_on_the_working_folder(app, stub, home):
    # The program's working folder is the home; relative values would land below it.
    relative = {"XDG_CONFIG_HOME": "relative-config", "XDG_DATA_HOME": "relative-data",
                "XDG_CACHE_HOME": "relative-cache", "XDG_RUNTIME_DIR": "relative-run"}
    default_state = home.root / ".config" / "com.zuvojourneys.app" / ".window-state.json"
    run = app.start(env_extra=relative)
    window = run.wait_window()
    stub.wait_for_report("/dashboard")
    request_move(run, window, 320, 210)
    placed = wait_placement(run, window, (320, 210) + BUILT_IN_SIZE)
    close_and_wait(run, window)

    assert [name for name in relative.values() if (home.root / name).exists()] == []
    content = json.loads(default_state.read_text(encoding="utf-8"))
    assert (content["main"]["x"], content["main"]["y"]) == (placed.x, placed.y)
    # The web data and the registration went to the default folders too.
    assert (home.root / ".local" / "share" / "com.zuvojourneys.app").is_dir()
    assert (home.root / ".local" / "share" / "applications" / "com.zuvojourneys.app.desktop").is_file()
