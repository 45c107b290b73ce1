"""The stand-in engine out of process: a program with a real window that loads the stand-in as
the program loads its loader (win32_standin_host.exe, whose navigation handler refuses URLs
holding "refused") is driven through the stand-in's loopback control, and its window and a
message box are found and answered by the window tool, under Wine's null graphics driver."""

import os
import subprocess
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "setup"))

from standin_client import StandIn, StandInError, windows_path  # noqa: E402
from window_tool import WindowTool  # noqa: E402

SOURCE = HERE.parents[2]
BUILD = Path(os.environ["ZUVO_WIN32_BUILD_DIR"])
WINE_RUN = SOURCE / "tools" / "wine-run.sh"
HOST = BUILD / "standin" / "win32_standin_host.exe"
TITLE = "Stand-in host"
FIRST_URL = "https://planner.example/trips"


def run(program, *arguments, timeout=120, env=None):
    finished = subprocess.run(["bash", str(WINE_RUN), str(program), *map(str, arguments)], capture_output=True,
                              timeout=timeout, stdin=subprocess.DEVNULL, env=env)
    return finished.returncode, finished.stdout.decode(errors="replace"), finished.stderr.decode(errors="replace")


@pytest.fixture
def tool():
    return WindowTool(BUILD / "win32_window_tool.exe", run)


@pytest.fixture
def host(tmp_path):
    """The host program running, with its control connected; ended if a test leaves it running."""
    port_file = tmp_path / "control-port"
    env = dict(os.environ, ZUVO_STANDIN_CONTROL=windows_path(port_file))
    process = subprocess.Popen(["bash", str(WINE_RUN), str(HOST), TITLE, FIRST_URL], env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        with StandIn.connect(port_file, running=lambda: process.poll() is None) as engine:
            yield process, engine
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def test_a_program_drives_the_stand_in_and_closes_with_its_window(host, tool):
    process, engine = host
    engine.pump()
    assert engine.navigations_asked() == [{"url": FIRST_URL, "reload": False}]
    assert engine.current_source() == FIRST_URL
    window = tool.wait_window(TITLE)
    assert window is not None and window["visible"]
    assert engine.parent_window() == window["window"]

    refused = engine.raise_navigation(url="https://refused.example/", frame_id=0, user_initiated=True)
    assert refused == {"cancelled": True, "completed": True, "success": False, "status": 14}
    allowed = engine.raise_navigation(url="https://planner.example/next", user_initiated=False)
    assert allowed == {"cancelled": False, "completed": True, "success": True, "status": 0}
    assert engine.current_source() == "https://planner.example/next"
    assert engine.navigations_asked() == [{"url": FIRST_URL, "reload": False}], "raised ones are not asked for"

    assert tool.close(window["window"])["posted"]
    assert process.wait(timeout=60) == 0


def test_the_control_answers_bad_calls_with_an_error_and_stays_usable(host):
    _, engine = host
    assert "error" in engine.send_raw("not json")
    assert "error" in engine.send_raw('["raise_navigation"]')
    assert engine.send_raw('{"call": "no_such_call"}') == {"error": "no such call: no_such_call"}
    with pytest.raises(StandInError, match="bad arguments"):
        engine.raise_navigation(frame_id=0)  # no url
    assert engine.current_source() == FIRST_URL


def test_the_window_tool_reads_a_message_box_and_presses_ok(tool):
    text = "No runtime: get it from the download page. Ünïcode ✓"
    shown = subprocess.Popen(["bash", str(WINE_RUN), str(tool.tool), "show-message-box", "A box of the test", text],
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        box = tool.message_box("A box of the test")
        assert box is not None, "no message box"
        assert box["text"] == text
        assert box["buttons"] == ["OK"] and box["pressed"]
        out, _ = shown.communicate(timeout=60)
        assert out.decode().strip() == '{"answer":1}', "the box was answered with OK"
    finally:
        if shown.poll() is None:
            shown.kill()
            shown.wait()
    assert tool.message_box("A box of the test", timeout_ms=500) is None
