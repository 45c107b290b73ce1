"""Self-tests of the end-to-end harness; none of them starts the program under test."""

import json
import os
import re
import socket
import ssl
import subprocess
import sys
import threading
import urllib.error
import urllib.parse
import urllib.request

import pytest

from harness import x_windows
from harness.busy_port import start_listening
from harness.program import ProgramLauncher
from harness.settings import E2ESettings, MissingSetting
from harness.waiting import wait_until
from planner_stub import JsError, PlannerStub

PROBE_WINDOW = """
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
window = Gtk.Window(title="harness probe")
window.set_default_size(640, 480)
entry = Gtk.Entry()
entry.connect("activate", lambda e: print(e.get_text(), flush=True))
window.add(entry)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""


def fetch(settings, url, method="GET", data=None, headers=None):
    """(status, body) of one request, trusting only the test certificate."""
    context = ssl.create_default_context(cafile=str(settings.cert))
    request = urllib.request.Request(url, data=data, method=method, headers=headers or {})
    try:
        with urllib.request.urlopen(request, context=context, timeout=10) as response:
            return response.status, response.read().decode("utf-8")
    except urllib.error.HTTPError as error:
        return error.code, error.read().decode("utf-8")


def post_json(settings, path, payload):
    data = json.dumps(payload).encode("utf-8")
    return fetch(settings, settings.origin + path, "POST", data, {"Content-Type": "application/json"})


def test_stub_serves_the_test_certificate_under_both_host_names(settings, stub):
    expected = ssl.PEM_cert_to_DER_cert(settings.cert.read_text())
    for origin in (settings.origin, settings.qa_origin):
        parts = urllib.parse.urlsplit(origin)
        served = ssl.get_server_certificate((parts.hostname, parts.port))
        assert ssl.PEM_cert_to_DER_cert(served) == expected, origin
        status, body = fetch(settings, origin + "/trips")
        assert status == 200, origin
        assert '<h1 id="path">/trips</h1>' in body


def test_planner_page_is_served_for_any_path_and_the_request_is_recorded(settings, stub):
    agent = "Mozilla/5.0 harness-check ZUVODesktop/0.0.1"
    status, body = fetch(settings, settings.origin + "/desktop/login/?a=1&b=%20", headers={"User-Agent": agent})
    assert status == 200
    assert "ZUVO planner" in body and 'id="field"' in body
    assert '<h1 id="path">/desktop/login/</h1>' in body
    [request] = stub.requests_to("/desktop/login/")
    assert request["method"] == "GET"
    assert request["query"] == "a=1&b=%20"
    assert request["headers"]["user-agent"] == agent


def test_desktop_login_offers_the_completion_link_with_the_state(settings, stub):
    state = "Ab-_09" * 7 + "z"
    status, body = fetch(settings, f"{settings.origin}/desktop/login?state={state}")
    assert status == 200
    assert f'href="zuvo-desktop://auth?token=demo-token&amp;state={state}"' in body
    assert 'id="field"' not in body  # the browser-side page is not a reporting planner page


def test_manifest_answers_the_status_the_test_chose(settings, stub):
    status, body = fetch(settings, settings.origin + "/manifest.webmanifest")
    assert status == 200
    assert json.loads(body)["start_url"] == "/dashboard"
    for chosen in (404, 500):
        stub.manifest_status = chosen
        assert fetch(settings, settings.origin + "/manifest.webmanifest")[0] == chosen
    assert len(stub.requests_to("/manifest.webmanifest")) == 3


def test_reports_are_matched_by_path_predicate_and_start_index(settings, stub):
    for number, path in enumerate(["/dashboard", "/plan", "/dashboard"]):
        assert post_json(settings, "/__report", {"page": f"p{number}", "path": path})[0] == 204
    assert stub.wait_for_report("/dashboard")["page"] == "p0"
    assert stub.wait_for_report("/dashboard", since=1)["page"] == "p2"
    assert stub.wait_for_report(predicate=lambda r: r["page"] == "p1")["path"] == "/plan"
    assert stub.last_report()["page"] == "p2"
    with pytest.raises(TimeoutError):
        stub.wait_for_report("/plan", since=2, timeout=0.3)


def answer_next_job(settings, page, outcome):
    """Plays the page's side of run_js: fetches the queued snippet and posts `outcome` for it."""
    def fetched():
        status, body = fetch(settings, f"{settings.origin}/__next?page={page}")
        return json.loads(body) if status == 200 else None
    job = wait_until(fetched, 10, "a queued snippet")
    assert post_json(settings, "/__result", {"id": job["id"], **outcome})[0] == 204
    return job


def run_js_in_thread(stub, js):
    outcome = {}

    def run():
        try:
            outcome["value"] = stub.run_js(js, timeout=10)
        except JsError as error:
            outcome["error"] = str(error)

    thread = threading.Thread(target=run)
    thread.start()
    return thread, outcome


def test_run_js_round_trip_through_the_current_page(settings, stub):
    post_json(settings, "/__report", {"page": "old", "path": "/dashboard"})
    post_json(settings, "/__report", {"page": "current", "path": "/plan"})
    assert fetch(settings, f"{settings.origin}/__next?page=current")[0] == 204

    thread, outcome = run_js_in_thread(stub, "document.title")
    job = answer_next_job(settings, "current", {"ok": True, "value": {"title": "x"}})
    thread.join()
    assert job["js"] == "document.title"
    assert outcome == {"value": {"title": "x"}}
    assert fetch(settings, f"{settings.origin}/__next?page=old")[0] == 204

    thread, outcome = run_js_in_thread(stub, "missing()")
    answer_next_job(settings, "current", {"ok": False, "error": "ReferenceError: missing"})
    thread.join()
    assert outcome == {"error": "ReferenceError: missing"}


def test_recording_default_handler_catches_what_gio_opens(home):
    addresses = ["https://localhost:47813/desktop/login?state=a-b_c", "mailto:team@example.com", "tel:+4930123"]
    env = {**os.environ, **home.env}
    for address in addresses:
        subprocess.run(["gio", "open", address], env=env, check=True, timeout=20)
    assert home.wait_opened(len(addresses)) == addresses


def test_displays_have_the_requested_size_and_a_window_manager(display, start_display):
    small = start_display(1280, 720)
    for name, size in ((display, "1920x1080"), (small, "1280x720")):
        assert f"dimensions:    {size} pixels" in x_windows.run_tool(name, "xdpyinfo")
        assert "window id" in x_windows.run_tool(name, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK")


def test_launcher_finds_measures_types_into_and_closes_a_window(display, home):
    pytest.importorskip("gi", reason="the probe window needs PyGObject")
    launcher = ProgramLauncher(sys.executable, display, home)
    try:
        probe = launcher.start("-c", PROBE_WINDOW)
        window = probe.wait_window(20)
        assert probe.window_ids() == [window]
        assert probe.title(window) == "harness probe"
        geometry = probe.geometry(window)
        assert (geometry.width, geometry.height) == (640, 480)
        assert geometry.frame[2] > 0, "openbox gives managed windows a title bar"
        # xwininfo's own summary line gives the frame's outer position.
        summary = x_windows.run_tool(display, "xwininfo", "-id", str(window))
        outer = re.search(r"-geometry \d+x\d+\+(-?\d+)\+(-?\d+)", summary)
        assert (geometry.x, geometry.y) == (int(outer[1]), int(outer[2]))
        probe.type_text(window, "zuvo")
        probe.key(window, "Return")
        wait_until(probe.stdout_text, 10, "the probe to echo the typed text")
        assert probe.stdout_text() == "zuvo\n"
        probe.close(window)
        assert probe.wait(10) == 0
    finally:
        launcher.stop_all()


def test_settings_come_from_the_build_file_and_a_set_variable_wins(tmp_path):
    written = tmp_path / "e2e-settings.json"
    written.write_text(json.dumps({"ZUVO_E2E_ORIGIN": "https://localhost:1234", "ZUVO_E2E_VERSION": "4.5.6"}))

    from_file = E2ESettings({"ZUVO_E2E_SETTINGS": str(written)})
    assert (from_file.origin_port, from_file.version) == (1234, "4.5.6")
    overridden = E2ESettings({"ZUVO_E2E_SETTINGS": str(written), "ZUVO_E2E_ORIGIN": "https://localhost:99"})
    assert overridden.origin_port == 99
    with pytest.raises(MissingSetting, match="ZUVO_E2E_CERT"):
        _ = from_file.cert
    with pytest.raises(MissingSetting, match=re.escape(str(tmp_path / "absent.json"))):
        _ = E2ESettings({"ZUVO_E2E_SETTINGS": str(tmp_path / "absent.json")}).origin


def test_a_port_another_program_listens_on_ends_the_run_naming_it_and_the_variable(settings):
    with socket.create_server(("127.0.0.1", 0)) as other_program:
        port = other_program.getsockname()[1]
        with pytest.raises(pytest.exit.Exception) as stopped:
            start_listening(PlannerStub(port, settings.cert, settings.cert_key), "the planner stub")
    assert f"loopback port {port}, which the planner stub" in str(stopped.value)
    assert "ZUVO_LOOPBACK_PORT=" in str(stopped.value)


def test_a_port_held_only_by_a_connection_is_waited_for(settings):
    # A connection whose own end uses the port (as an outgoing connection's may): no listener.
    with socket.create_server(("127.0.0.1", 0)) as peer, socket.socket() as client:
        client.bind(("127.0.0.1", 0))
        port = client.getsockname()[1]
        client.connect(peer.getsockname())
        accepted, _ = peer.accept()

        def close_connection():
            accepted.close()  # the peer closes first, so the client's end leaves no lingering state
            wait_until(lambda: client.recv(1) == b"", 10, "the close to arrive")
            client.close()

        closer = threading.Timer(1.0, close_connection)
        closer.start()
        stub = start_listening(PlannerStub(port, settings.cert, settings.cert_key), "the planner stub")
        closer.join()
    try:
        assert stub.port == port
    finally:
        stub.stop()
