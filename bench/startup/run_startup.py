#!/usr/bin/python3
"""Start-up time of ZUVO Desktop against two GTK + WebKitGTK baselines, measured alternately.

Every time is taken on time.monotonic() from just before the driver starts the
process. The programs, started in turn in every round:
  - the minimal web view (the engine's floor): one built-in page through a
    custom scheme; it prints its CLOCK_MONOTONIC time at WebKit's load-finished
    and exits;
  - the fair web view: the same program doing the engine work of ZUVO's
    start-up page: a page of a custom scheme registered as secure whose script
    makes one no-cors fetch of /manifest.webmanifest at the planner stub and then
    location.replace()s itself with /dashboard;
  - ZUVO, and with --reference a second ZUVO build (e.g. of main).
The marks of the fair web view and ZUVO are the planner stub's arrival times of:
  - GET /manifest.webmanifest: the probe (it includes the TLS connection);
  - GET /dashboard: the window leaves the start-up page for the planner;
  - the /dashboard page's report: its script ran at the end of the page.
ZUVO's update check goes to a live update host, which answers with a release
that is not newer; its arrival is shown too.

  /usr/bin/python3 bench/startup/run_startup.py --build build-bench [--runs 15] [--cpus 0,1]
      [--reference ../perf-main-ref/build-bench]
"""

import statistics
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "driver"))

from session import (Session, builds_of, common_arguments, fair_arguments, machine_line,  # noqa: E402
                     print_row, start_minimal_until_loaded, start_until_planner_page, stub_line,
                     start_zuvo_until_planner_page)

MARKS = (("manifest", "sent GET /manifest.webmanifest (the probe)"),
         ("dashboard", "GET /dashboard (left the start-up page)"),
         ("report", "/dashboard loaded and reported"))


def main():
    args = common_arguments(__doc__, default_runs=15).parse_args()
    build, reference = builds_of(args)
    minimal_s = []
    marks = {name: {"manifest": [], "dashboard": [], "report": [], "update": []}
             for name in ("fair", "zuvo", "reference")}
    with Session(build, args.cpus, args.keep_alive) as session:
        minimal = session.launcher("minimal", build.minimal)
        fair = session.launcher("fair", build.fair)
        zuvos = {"zuvo": session.launcher("zuvo", build.program)}
        if reference:
            zuvos["reference"] = session.launcher("reference", reference.program)
        for run_number in range(args.warmup + args.runs):
            measured = run_number >= args.warmup
            run, finished = start_minimal_until_loaded(session, minimal)
            run.wait()
            if measured:
                minimal_s.append(finished)
            run, found = start_until_planner_page(session, fair, *fair_arguments(build))
            run.terminate()
            if measured:
                for mark, value in found.items():
                    marks["fair"][mark].append(value)
            # Alternate which ZUVO build goes first, so neither always follows the fair program.
            order = list(zuvos.items())
            if run_number % 2:
                order.reverse()
            for name, launcher in order:
                run, found = start_zuvo_until_planner_page(session, launcher)
                run.terminate()
                if measured:
                    for mark, value in found.items():
                        marks[name][mark].append(value)

    print(f"start-up: {args.runs} rounds, the programs alternating ({machine_line(args.cpus)}; {stub_line(args.keep_alive)})")
    print("  medians in ms from process start (p25-p75); x = ratio to the minimal web view's median,"
          " then to the fair web view's median of the same mark")
    floor = print_row("minimal web view: load finished (floor)", minimal_s, 1e3, "ms")
    fair_medians = {}
    for mark, label in MARKS:
        fair_medians[mark] = print_row(f"fair web view: {label}", marks["fair"][mark], 1e3, "ms", floor)
    programs = [("zuvo", "ZUVO")] + ([("reference", "ZUVO (reference)")] if reference else [])
    for name, title in programs:
        for mark, label in MARKS:
            print_row(f"{title}: {label}", marks[name][mark], 1e3, "ms", floor, fair_medians[mark])
        print_row(f"{title}: update check reached the update host", marks[name]["update"], 1e3, "ms")
    if reference:
        print("  ZUVO over ZUVO (reference), ratio of medians: " + ", ".join(
            f"{mark} x{statistics.median(marks['zuvo'][mark]) / statistics.median(marks['reference'][mark]):.3f}"
            for mark, _ in MARKS))


if __name__ == "__main__":
    main()
