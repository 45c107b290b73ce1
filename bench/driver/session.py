"""What the start-up, memory and hand-over benchmarks share.

A benchmark session is a private X screen (Xvfb + openbox), the planner stub
on the build's planner port, the update host on the port after the next one
(answering every check with a release that is not newer), and a private home
with its own session bus for each program measured, all from the end-to-end
harness. The stub and the update host stamp every request and every page report
with its arrival time on time.monotonic() (CLOCK_MONOTONIC, the clock the
minimal web view prints), and the stub also the moment it accepts each
connection, so marks in a program's timeline can be read without changing the
program. The stub answers HTTP/1.0 and closes every connection, as in the
end-to-end tests; with keep_alive it answers HTTP/1.1 and keeps connections
open, as a real web server does.

Build folders may be given relative to the current folder (the repository's
root, as the README runs them).
"""

import argparse
import contextlib
import json
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
sys.path.insert(0, str(REPO / "tools" / "planner-stub"))

from harness.private_home import PrivateHome  # noqa: E402
from harness.program import ProgramLauncher  # noqa: E402
from harness.waiting import wait_until  # noqa: E402
from harness.desktops import XDesktop  # noqa: E402
import planner_stub  # noqa: E402
from planner_stub import PlannerStub  # noqa: E402
from update_host import UpdateHost, json_answer  # noqa: E402

MINIMAL_IN_BUILD = Path("bench/minimal-webview/minimal_webview")
FAIR_IN_BUILD = Path("bench/minimal-webview/fair_webview")
LOAD_FINISHED_LINE = re.compile(r"^load-finished (\d+\.\d+)$", re.MULTILINE)
MARK_TIMEOUT_S = 60


def _version_of_source(cache):
    """The version the build was made with, read from its source tree's identity header."""
    source = re.search(r"^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$", cache, re.MULTILINE)
    identity = Path(source.group(1)) / "src" / "config" / "identity.h" if source else None
    found = re.search(r'version_text = "([^"]+)"', identity.read_text(encoding="utf-8")) if identity else None
    if found is None:
        sys.exit("cannot read the build's version from its source tree's src/config/identity.h")
    return found.group(1)


class BuildTree:
    """A loopback build configured with -DZUVO_BENCH=ON: its programs, planner port and certificate."""

    def __init__(self, folder, program_only=False):
        self.folder = Path(folder).resolve()
        self.program = self.folder / "zuvo-desktop"
        self.minimal = self.folder / MINIMAL_IN_BUILD
        self.fair = self.folder / FAIR_IN_BUILD
        self.cert = self.folder / "keys" / "cert.pem"
        self.cert_key = self.folder / "keys" / "key.pem"
        cache = (self.folder / "CMakeCache.txt").read_text(encoding="utf-8")
        origin = re.search(r"^ZUVO_DESKTOP_ORIGIN:STRING=https://(?:localhost|127\.0\.0\.1):(\d+)$", cache,
                           re.MULTILINE)
        if origin is None:
            sys.exit(f"{self.folder} is not a loopback build; configure it with tools/configure-loopback-build.sh")
        self.origin_port = int(origin.group(1))
        self.origin = f"https://localhost:{self.origin_port}"
        self.version = _version_of_source(cache)
        self.update_port = self.origin_port + 2
        needs = (self.program, self.cert) if program_only else (self.program, self.minimal, self.fair, self.cert,
                                                                self.cert_key)
        for needed in needs:
            if not needed.exists():
                sys.exit(f"{needed} is missing; build the targets zuvo-desktop, minimal_webview and fair_webview")

    def check_reference(self, other):
        """`other` (a build of another commit) must serve the same stub: same port, same certificate."""
        if other.origin_port != self.origin_port or other.cert.read_bytes() != self.cert.read_bytes():
            sys.exit(f"{other.folder} must use planner port {self.origin_port} and the keys of {self.folder}: "
                     f"copy {self.folder / 'keys'} into it before configuring it with the same ZUVO_LOOPBACK_PORT")


_serving = threading.local()  # the client port of the connection a stub thread is serving


class _TimedHandler(planner_stub._Handler):
    def _serve(self):
        _serving.port = self.client_address[1]
        super()._serve()


class _KeepAliveHandler(_TimedHandler):
    protocol_version = "HTTP/1.1"


class TimedStub(PlannerStub):
    """The planner stub, with `request_times` and `report_times` beside `requests` and `reports`,
    and `connection_times`: for each request, when the stub accepted the connection it came on."""

    def __init__(self, *args, keep_alive=False, **kwargs):
        super().__init__(*args, **kwargs)
        self.keep_alive = keep_alive
        # No test sends snippets here, and a page polling the stub every 100 ms would load the
        # engine with a new TLS connection for each poll (with the closing stub) during the marks.
        self.takes_snippets = False
        self.request_times = []
        self.report_times = []
        self.connection_times = []
        self._accepted = {}  # client port -> time the connection was accepted

    def _make_server(self, context):
        handler = _KeepAliveHandler if self.keep_alive else _TimedHandler
        server = planner_stub._TlsServer((self.host, self.port), handler, context, self)
        accept = server.get_request

        def timed_accept():
            connection, address = accept()
            with self._changed:
                self._accepted[address[1]] = time.monotonic()
            return connection, address
        server.get_request = timed_accept
        return server

    def _record_request(self, request):
        arrived = time.monotonic()
        with self._changed:
            self.request_times.append(arrived)
            self.connection_times.append(self._accepted.get(getattr(_serving, "port", None), arrived))
            super()._record_request(request)
            self._changed.notify_all()

    def _add_report(self, report):
        arrived = time.monotonic()
        with self._changed:
            self.report_times.append(arrived)
            super()._add_report(report)

    def request_time(self, path, since=0, timeout=MARK_TIMEOUT_S):
        """Arrival time of the first request for `path` at index `since` or later."""
        def find():
            for index in range(since, len(self.requests)):
                if self.requests[index]["path"] == path:
                    return self.request_times[index]
            return None
        return self._wait(find, timeout, f"a request for {path}")

    def connection_time(self, path, since=0, timeout=MARK_TIMEOUT_S):
        """When the connection that carried the first request for `path` (at index `since` or later)
        was accepted."""
        self.request_time(path, since, timeout)
        with self._changed:
            return next(self.connection_times[index] for index in range(since, len(self.requests))
                        if self.requests[index]["path"] == path)

    def report_time(self, path, since=0, timeout=MARK_TIMEOUT_S):
        """Arrival time of the first report of a page at `path`, at index `since` or later."""
        def find():
            for index in range(since, len(self.reports)):
                if self.reports[index].get("path") == path:
                    return self.report_times[index]
            return None
        return self._wait(find, timeout, f"a report from {path}")

    def _wait(self, find, timeout, what):
        with self._changed:
            found = self._changed.wait_for(find, timeout)
        if found is None:
            raise TimeoutError(f"no {what} within {timeout} s")
        return found


class TimedUpdateHost(UpdateHost):
    """The update host, with `request_times` beside `requests`."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.request_times = []

    def _record(self, request):
        arrived = time.monotonic()
        with self._changed:
            self.request_times.append(arrived)
        super()._record(request)


class Session:
    """Screen, stub, update host and one launcher per measured program; use as a context manager.

    `cpus` (e.g. "0,1") pins every measured program, and the helpers it starts, to those CPUs.
    """

    def __init__(self, build, cpus=None, keep_alive=False):
        self.build = build
        self.cpus = cpus
        self.keep_alive = keep_alive
        self._stack = contextlib.ExitStack()
        self.display = None
        self.stub = None
        self.update_host = None

    def __enter__(self):
        self.display = self._stack.enter_context(XDesktop("openbox", 1920, 1080)).display
        self.stub = self._stack.enter_context(TimedStub(self.build.origin_port, self.build.cert, self.build.cert_key,
                                                        keep_alive=self.keep_alive))
        self.update_host = self._stack.enter_context(
            TimedUpdateHost(self.build.update_port, self.build.cert, self.build.cert_key))
        # A live check that finds no newer release: the update task runs to its end at every start.
        self.update_host.serve_manifest(json_answer(json.dumps({"version": self.build.version, "platforms": {}})))
        self._root = Path(self._stack.enter_context(tempfile.TemporaryDirectory(prefix="zuvo-bench-")))
        return self

    def __exit__(self, *exc_info):
        self._stack.close()

    def launcher(self, name, program):
        """A ProgramLauncher under a private home of its own; its bus is up before it returns."""
        home = PrivateHome(self._root / name)
        self._stack.callback(home.cleanup)
        launcher = ProgramLauncher(program, self.display, home)
        self._stack.callback(launcher.stop_all)
        launcher.env()  # starts the session bus now, outside any timed span
        return launcher

    def start(self, launcher, *args):
        """Starts `launcher`'s program (pinned with taskset when the session has `cpus`)."""
        if self.cpus is None:
            return launcher.start(*args)
        # taskset execs the program, so the pid is the program's own.
        return launcher.start("-c", self.cpus, launcher.program, *args, program="taskset")


def start_until_planner_page(session, launcher, *args):
    """Starts ZUVO, or the fair baseline (with its arguments), in `launcher`'s home; (running
    program, marks in s after the start).

    Marks: "manifest" the start-up page's GET /manifest.webmanifest, "dashboard" the
    GET /dashboard, "report" the dashboard page's report that it loaded.
    """
    stub = session.stub
    since_request, since_report = len(stub.requests), len(stub.reports)
    started = time.monotonic()
    run = session.start(launcher, *args)
    marks = {
        "manifest": stub.request_time("/manifest.webmanifest", since_request) - started,
        "dashboard": stub.request_time("/dashboard", since_request) - started,
        "report": stub.report_time("/dashboard", since_report) - started,
    }
    return run, marks


def start_zuvo_until_planner_page(session, launcher):
    """ZUVO's marks (see start_until_planner_page), and "update" the arrival of its update check."""
    host = session.update_host
    since_check = len(host.requests)
    started = time.monotonic()
    run, marks = start_until_planner_page(session, launcher)
    with host._changed:
        arrived = host._changed.wait_for(lambda: len(host.requests) > since_check, MARK_TIMEOUT_S)
        if not arrived:
            raise TimeoutError("ZUVO sent no update check")
        marks["update"] = host.request_times[since_check] - started
    return run, marks


def fair_arguments(build):
    return ("--origin", build.origin, "--trust-cert", str(build.cert))


def start_minimal_until_loaded(session, launcher, *args):
    """Starts the minimal web view; (running program, s from start to its load finished)."""
    started = time.monotonic()
    run = session.start(launcher, *args)

    def printed():
        found = LOAD_FINISHED_LINE.search(run.stdout_text())
        if found is None and not run.running():
            raise RuntimeError(f"the minimal web view ended without loading its page: {run.stderr_text()}")
        return found
    finished = float(wait_until(printed, MARK_TIMEOUT_S, "the minimal web view's load-finished line",
                                interval=0.002).group(1))
    return run, finished - started


def common_arguments(doc, default_runs):
    """The arguments every driver takes; its --help shows the driver's whole `doc`, as written."""
    parser = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="loopback build tree configured with -DZUVO_BENCH=ON")
    parser.add_argument("--runs", type=int, default=default_runs, help="measured runs of each program")
    parser.add_argument("--warmup", type=int, default=1, help="unmeasured runs of each program first")
    parser.add_argument("--cpus", help="pin the programs to these CPUs with taskset, e.g. 0,1")
    parser.add_argument("--reference", help="a second loopback build (e.g. of main) measured alternately "
                                            "as 'ZUVO (reference)'; same planner port and keys")
    parser.add_argument("--keep-alive", action="store_true",
                        help="the planner stub keeps connections open (HTTP/1.1), as a real web server does")
    return parser


def builds_of(args):
    """(build, reference build or None) from the common arguments."""
    build = BuildTree(args.build)
    reference = None
    if args.reference:
        reference = BuildTree(args.reference, program_only=True)
        build.check_reference(reference)
    return build, reference


def summary(values):
    """median and quartiles of a list of numbers."""
    if len(values) < 2:
        return values[0], values[0], values[0]
    low, middle, high = statistics.quantiles(values, n=4, method="inclusive")
    return statistics.median(values), low, high


def print_row(label, values, scale, unit, *baselines):
    """One line: median (p25-p75) and, for each baseline median given, the ratio of the medians."""
    median, low, high = summary(values)
    line = f"  {label:<62} {median * scale:8.1f} {unit}  ({low * scale:.1f}-{high * scale:.1f})"
    for baseline in baselines:
        line += f"   x{median / baseline:5.2f}"
    print(line, flush=True)
    return median


def machine_line(cpus=None):
    cores = subprocess.run(["nproc"], capture_output=True, text=True).stdout.strip()
    load = Path("/proc/loadavg").read_text().split()[:3]
    pinned = f", programs pinned to CPUs {cpus}" if cpus else ""
    return f"{time.strftime('%Y-%m-%d')}, {cores} cores{pinned}, load average {' '.join(load)}"


def stub_line(keep_alive):
    return ("the planner stub keeps connections open (HTTP/1.1)" if keep_alive
            else "the planner stub closes every connection (HTTP/1.0)")
