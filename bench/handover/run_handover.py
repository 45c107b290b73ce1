#!/usr/bin/python3
"""A second start of ZUVO Desktop that hands a completion link to the running copy, against starting
and ending a trivial process (/bin/true), measured alternately.

One running copy is started and waits on its first planner page. Each
measured second start runs `zuvo-desktop zuvo-desktop://auth?token=T&state=S`
in the same session (display, home, bus, runtime folder); the baseline runs
/bin/true the same way. Figures, on time.monotonic() from just before the
driver starts the process:
  - exit: the process has ended (waitpid returned): the hand-over is done and
    the running copy has answered;
  - connected: the stub accepts the connection that then carries the running
    window's request for the completion page: the engine has started that load
    (on a kept-open connection, with --keep-alive, the request itself);
  - navigated: the planner stub sees the running window's
    GET /desktop/complete?token=T&state=S;
  - completion page reported: that page's script ran (extra information).
Each second start waits for the completion page's report before the next
start, so the runs do not overlap.

  /usr/bin/python3 bench/handover/run_handover.py --build build-bench [--runs 30] [--cpus 0,1]
      [--reference ../perf-main-ref/build-bench]

With --reference, a running copy of each build is measured in its own home, the
two builds' second starts alternating; with --cpus every program is pinned.
"""

import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "driver"))

from session import (Session, builds_of, common_arguments, machine_line, print_row,  # noqa: E402
                     start_zuvo_until_planner_page, stub_line)

COMPLETION_LINK = "zuvo-desktop://auth?token=T&state=S"
COMPLETION_PATH = "/desktop/complete"
EXIT_TIMEOUT_S = 30


def time_until_exit(command, env, cwd, cpus=None):
    """(s from start to exit, exit code) of one process started like the harness starts programs."""
    if cpus:
        command = ["taskset", "-c", cpus, *command]
    started = time.monotonic()
    process = subprocess.Popen(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    code = process.wait(EXIT_TIMEOUT_S)
    return time.monotonic() - started, code, started


def main():
    args = common_arguments(__doc__, default_runs=30).parse_args()
    build, reference = builds_of(args)
    programs = {"zuvo": build.program}
    if reference:
        programs["reference"] = reference.program
    trivial_s = []
    figures = {name: {"exit": [], "connected": [], "navigated": [], "reported": []} for name in programs}
    with Session(build, args.cpus, args.keep_alive) as session:
        stub = session.stub
        copies = {}
        for name, program in programs.items():
            launcher = session.launcher(name, program)
            running, _ = start_zuvo_until_planner_page(session, launcher)
            copies[name] = (launcher, running)
        for run_number in range(args.warmup + args.runs):
            env, cwd = copies["zuvo"][0].env(), copies["zuvo"][0].home.root
            trivial, code, _ = time_until_exit(["/bin/true"], env, cwd, args.cpus)
            if code != 0:
                sys.exit(f"/bin/true ended with {code}")
            for name, program in programs.items():
                launcher = copies[name][0]
                since_request, since_report = len(stub.requests), len(stub.reports)
                handed, code, started = time_until_exit([str(program), COMPLETION_LINK], launcher.env(),
                                                        launcher.home.root, args.cpus)
                if code != 0:
                    sys.exit(f"the second start ended with {code}")
                navigated = stub.request_time(COMPLETION_PATH, since_request) - started
                # A kept-open connection was accepted before the start: the request is then the mark.
                connected = max(stub.connection_time(COMPLETION_PATH, since_request) - started, 0) or navigated
                reported = stub.report_time(COMPLETION_PATH, since_report) - started
                if run_number >= args.warmup:
                    figures[name]["exit"].append(handed)
                    figures[name]["connected"].append(connected)
                    figures[name]["navigated"].append(navigated)
                    figures[name]["reported"].append(reported)
            if run_number >= args.warmup:
                trivial_s.append(trivial)
        for name, (_, running) in copies.items():
            if not running.running():
                sys.exit(f"the running copy ({name}) ended during the benchmark")

    print(f"hand-over: {args.runs} rounds of /bin/true and each build's second start, alternating "
          f"({machine_line(args.cpus)}; {stub_line(args.keep_alive)})")
    print("  medians in ms from process start (p25-p75); x = ratio to /bin/true's median")
    baseline = print_row("/bin/true: start to exit (baseline)", trivial_s, 1e3, "ms")
    for name, title in (("zuvo", "ZUVO"), ("reference", "ZUVO (reference)")):
        if name not in figures:
            continue
        print_row(f"{title}: second start, start to exit (answered)", figures[name]["exit"], 1e3, "ms", baseline)
        print_row(f"{title}: running window connects for the completion page", figures[name]["connected"], 1e3,
                  "ms", baseline)
        print_row(f"{title}: running window sends GET /desktop/complete", figures[name]["navigated"], 1e3, "ms",
                  baseline)
        print_row(f"{title}: extra: completion page loaded and reported", figures[name]["reported"], 1e3, "ms",
                  baseline)


if __name__ == "__main__":
    main()
