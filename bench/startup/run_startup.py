#!/usr/bin/python3
"""Start-up time of ZUVO Desktop against a minimal GTK + WebKitGTK program, measured alternately.

Every time is taken on time.monotonic() from just before the driver starts the
process. ZUVO's marks are the planner stub's arrival times of:
  - GET /manifest.webmanifest: the start-up page's script, at the end of its
    body, sends it once the page is parsed (its "finished" follows when the logo
    has decoded; the mark does not wait for that, and it includes the TLS
    connection to the stub);
  - GET /dashboard: the window leaves the start-up page for the planner;
  - the /dashboard page's report: its script ran at the end of the page, i.e.
    the first planner page has loaded.
The minimal program prints its CLOCK_MONOTONIC time at WebKit's load-finished
of its one built-in page and exits.

  /usr/bin/python3 bench/startup/run_startup.py --build /work/build-bench [--runs 15]
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "driver"))

from session import (BuildTree, Session, common_arguments, machine_line, print_row,  # noqa: E402
                     start_minimal_until_loaded, start_zuvo_until_planner_page)


def main():
    args = common_arguments(__doc__.splitlines()[0], default_runs=15).parse_args()
    build = BuildTree(args.build)
    minimal_s, zuvo_marks = [], {"manifest": [], "dashboard": [], "report": []}
    with Session(build) as session:
        minimal = session.launcher("minimal", build.minimal)
        zuvo = session.launcher("zuvo", build.program)
        for run_number in range(args.warmup + args.runs):
            measured = run_number >= args.warmup
            run, finished = start_minimal_until_loaded(minimal)
            run.wait()
            run, marks = start_zuvo_until_planner_page(session, zuvo)
            run.terminate()
            if measured:
                minimal_s.append(finished)
                for name, value in marks.items():
                    zuvo_marks[name].append(value)

    print(f"start-up: {args.runs} runs of each program, alternating ({machine_line()})")
    print("  medians in ms from process start (p25-p75); x = ratio to the minimal web view's median")
    baseline = print_row("minimal web view: load finished (baseline)", minimal_s, 1e3, "ms")
    print_row("ZUVO: start-up page sent GET /manifest.webmanifest", zuvo_marks["manifest"], 1e3, "ms", baseline)
    print_row("ZUVO: GET /dashboard (left the start-up page)", zuvo_marks["dashboard"], 1e3, "ms", baseline)
    print_row("ZUVO: first planner page (/dashboard) loaded and reported", zuvo_marks["report"], 1e3, "ms", baseline)


if __name__ == "__main__":
    main()
