"""The installed program's window under Wine, in a fresh prefix: the setup program installs the
program with the SDK's own WebView2Loader.dll beside it. With the stand-in engine put in the
loader's place, the program opens its window, asks for the start-up page from the local asset
host, takes a navigation to the planner through its policy, and a close ends it with exit code 0
and the window state written. With no loader file it says the installation is broken; with the
SDK's loader and no WebView2 Runtime (there is none under Wine) it says the runtime is missing."""

import base64
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

from wine_prefix import wait_for, wine  # noqa: F401 (wine: the prefix fixture)
from window_tool import WindowTool

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "standin"))
from standin_client import StandIn  # noqa: E402

SOURCE = HERE.parents[2]
BUILD = Path(os.environ["ZUVO_WIN32_BUILD_DIR"])
INSTALLER = Path(os.environ["ZUVO_WIN32_INSTALLER"])
STANDIN = Path(os.environ["ZUVO_WIN32_STANDIN"])
SDK_LOADER = Path(os.environ["ZUVO_WIN32_SDK_LOADER"])
PLANNER = os.environ["ZUVO_WIN32_DESKTOP_ORIGIN"]
START_PAGE = Path(os.environ["ZUVO_WIN32_FRONTEND_FOLDER"]) / "index.html"
PRODUCT = "ZUVO"
LOADER = "WebView2Loader.dll"
START_URL = "http://shell.localhost/index.html"
FAIL_FAST_CODE = 0xC0000409 & 0xFF


class Installed:
    def __init__(self, wine):
        self.wine = wine
        self.folder = wine.variable("LOCALAPPDATA") + "\\" + PRODUCT
        self.program = self.folder + "\\zuvo-desktop.exe"
        self.loader_file = wine.unix_path(self.folder) / LOADER
        self.state_file = wine.unix_path(wine.variable("APPDATA") + r"\com.zuvojourneys.app\.window-state.json")

    def put_loader(self, source):
        """The loader file from `source`, or none at all."""
        self.loader_file.unlink(missing_ok=True)
        if source is not None:
            shutil.copyfile(source, self.loader_file)

    def start(self, env=None):
        return subprocess.Popen(["wine", self.program], env=env or self.wine.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


@pytest.fixture(scope="module")
def installed(wine):
    code, out, err = wine.wine(INSTALLER, "/S")
    assert code == 0, out + err
    place = Installed(wine)
    assert place.loader_file.read_bytes() == SDK_LOADER.read_bytes(), "the setup program installs the SDK's loader"
    return place


@pytest.fixture(scope="module")
def tool(wine):
    return WindowTool(BUILD / "win32_window_tool.exe", wine.wine)


@pytest.fixture
def running():
    """Programs a test started: ended, and waited for, if the test leaves them running."""
    started = []
    yield started
    for process in started:
        if process.poll() is None:
            process.kill()
        process.communicate()


def test_with_the_stand_in_engine_the_installed_program_opens_its_window_and_closes_with_code_0(
        wine, installed, tool, running, tmp_path):
    installed.put_loader(STANDIN)
    installed.state_file.unlink(missing_ok=True)
    port_file = tmp_path / "control-port"
    program = installed.start(env=dict(wine.env, ZUVO_STANDIN_CONTROL=wine.windows_path(port_file)))
    running.append(program)
    with StandIn.connect(port_file, running=lambda: program.poll() is None) as engine:
        asked = wait_for(lambda: engine.navigations_asked(), timeout=60)
        assert asked and asked[0] == {"url": START_URL, "reload": False}, "the first page asked for"
        served = engine.served(url=START_URL)
        assert served["answered"] and served["status"] == 200, served
        assert served["content_type"].startswith("text/html"), served
        assert base64.b64decode(served["body_base64"]) == START_PAGE.read_bytes(), "served from the asset table"

        window = tool.wait_window(PRODUCT)
        assert window is not None, "the window did not open"
        assert engine.parent_window() == window["window"], "the web view is in the program's window"

        planner = engine.raise_navigation(url=PLANNER + "/", frame_id=0, user_initiated=False)
        assert planner == {"cancelled": False, "completed": True, "success": True, "status": 0}
        assert engine.current_source() == PLANNER + "/"

        assert tool.close(window["window"])["posted"]
        assert program.wait(timeout=60) == 0
    state = json.loads(installed.state_file.read_text(encoding="utf-8"))
    assert len(state) == 1, f"the main window's state is written: {state}"
    record = next(iter(state.values()))
    assert record["width"] > 0 and record["height"] > 0 and not record["maximized"], record


def broken_installation(installed):
    return (f"Failed to setup app: The installation of {PRODUCT} is broken: {installed.folder}\\{LOADER} is missing or "
            f"cannot be loaded. Reinstall {PRODUCT} to repair it.")


def missing_runtime(installed):
    return (f"Failed to setup app: {PRODUCT} needs the Microsoft Edge WebView2 Runtime, which is not installed on this "
            "computer. Download the Evergreen Runtime from Microsoft's page "
            f"https://developer.microsoft.com/microsoft-edge/webview2/, install it, then start {PRODUCT} again.")


@pytest.mark.parametrize("loader, message", [
    pytest.param(None, broken_installation, id="no-loader"),
    pytest.param(SDK_LOADER, missing_runtime, id="no-runtime"),
])
def test_without_a_working_engine_the_installed_program_says_why_and_ends_as_a_failed_setup(
        installed, tool, running, loader, message):
    installed.put_loader(loader)
    program = installed.start()
    running.append(program)
    box = tool.message_box(PRODUCT)
    assert box is not None, "no message box"
    assert box["text"] == message(installed)
    assert box["buttons"] == ["OK"] and box["pressed"]
    _, err = program.communicate(timeout=60)
    assert program.returncode == FAIL_FAST_CODE
    assert err.decode(errors="replace").startswith(message(installed)), err
    assert tool.message_box(PRODUCT, timeout_ms=500) is None, "one message"
