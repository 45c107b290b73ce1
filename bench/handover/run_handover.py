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
  - navigated: the planner stub sees the running window's
    GET /desktop/complete?token=T&state=S;
  - completion page reported: that page's script ran (extra information).
Each second start waits for the completion page's report before the next
start, so the runs do not overlap.

  /usr/bin/python3 bench/handover/run_handover.py --build /work/build-bench [--runs 30]
"""

import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "driver"))

from session import (BuildTree, Session, common_arguments, machine_line, print_row,  # noqa: E402
                     start_zuvo_until_planner_page)

COMPLETION_LINK = "zuvo-desktop://auth?token=T&state=S"
COMPLETION_PATH = "/desktop/complete"
EXIT_TIMEOUT_S = 30


def time_until_exit(command, env, cwd):
    """(s from start to exit, exit code) of one process started like the harness starts programs."""
    started = time.monotonic()
    process = subprocess.Popen(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    code = process.wait(EXIT_TIMEOUT_S)
    return time.monotonic() - started, code, started


def main():
    args = common_arguments(__doc__.splitlines()[0], default_runs=30).parse_args()
    build = BuildTree(args.build)
    trivial_s, exit_s, navigated_s, reported_s = [], [], [], []
    with Session(build) as session:
        stub = session.stub
        zuvo = session.launcher("zuvo", build.program)
        running, _ = start_zuvo_until_planner_page(session, zuvo)
        env, cwd = zuvo.env(), zuvo.home.root
        for run_number in range(args.warmup + args.runs):
            trivial, code, _ = time_until_exit(["/bin/true"], env, cwd)
            if code != 0:
                sys.exit(f"/bin/true ended with {code}")
            since_request, since_report = len(stub.requests), len(stub.reports)
            handed, code, started = time_until_exit([str(build.program), COMPLETION_LINK], env, cwd)
            if code != 0:
                sys.exit(f"the second start ended with {code}")
            navigated = stub.request_time(COMPLETION_PATH, since_request) - started
            reported = stub.report_time(COMPLETION_PATH, since_report) - started
            if run_number >= args.warmup:
                trivial_s.append(trivial)
                exit_s.append(handed)
                navigated_s.append(navigated)
                reported_s.append(reported)
        if not running.running():
            sys.exit("the running copy ended during the benchmark")

    print(f"hand-over: {args.runs} second starts and {args.runs} runs of /bin/true, alternating ({machine_line()})")
    print("  medians in ms from process start (p25-p75); x = ratio to /bin/true's median")
    baseline = print_row("/bin/true: start to exit (baseline)", trivial_s, 1e3, "ms")
    print_row("second start: start to exit (hand-over answered)", exit_s, 1e3, "ms", baseline)
    print_row("running window: GET /desktop/complete", navigated_s, 1e3, "ms", baseline)
    print_row("extra: completion page loaded and reported", reported_s, 1e3, "ms", baseline)


if __name__ == "__main__":
    main()
