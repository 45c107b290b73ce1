#!/usr/bin/python3
"""Memory of ZUVO Desktop after its first planner page loaded, against the minimal and the fair
GTK + WebKitGTK programs after their pages loaded, measured alternately.

Every figure is read 1 s (SETTLE_S) after the mark: for ZUVO and the fair web view
the /dashboard page's report reaching the planner stub, for the minimal web view
(started with --hold so that it stays open) its load-finished line. Per process:
  - peak: VmHWM from /proc/PID/status (the most it was ever resident);
  - private: Private_Clean + Private_Dirty from /proc/PID/smaps_rollup, the pages
    only this process maps (its heap and stacks, and the pages of files, libraries
    included, that no other process has mapped);
  - anonymous and file-backed: RssAnon and RssFile from /proc/PID/status now.
Rows are given for the program's own process (the UI process) and, summed, for it
and its WebKit helper processes (WebKitWebProcess, WebKitNetworkProcess). In the
sums a library page shared by several processes counts once per process, and the
peaks need not have been simultaneous. ZUVO's update helper (zuvo-desktop-update)
has ended by then; its peak (ru_maxrss, taken by a wrapper when it ended) is
given on a row of its own. ZUVO runs from a copy of its program folder for that.

  /usr/bin/python3 bench/memory/run_memory.py --build build-bench [--runs 15] [--cpus 0,1]
      [--reference ../perf-main-ref/build-bench]
"""

import os
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "driver"))

from session import (Session, builds_of, common_arguments, fair_arguments, machine_line,  # noqa: E402
                     print_row, start_minimal_until_loaded, start_until_planner_page,
                     start_zuvo_until_planner_page)
from harness.program_folder import helper_peaks_kib, program_folder  # noqa: E402

SETTLE_S = 1.0
KIB = 1024
FIGURES = (("peak", "peak (VmHWM)"), ("private", "private (Private_Clean + Private_Dirty)"),
           ("anonymous", "anonymous (RssAnon)"), ("file", "file-backed (RssFile)"))


def status_kib(pid, field):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    raise RuntimeError(f"no {field} for process {pid}")


def private_kib(pid):
    total = 0
    for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
        if line.startswith(("Private_Clean:", "Private_Dirty:")):
            total += int(line.split()[1])
    return total


def figures(pid):
    return {"peak": status_kib(pid, "VmHWM"), "private": private_kib(pid),
            "anonymous": status_kib(pid, "RssAnon"), "file": status_kib(pid, "RssFile")}


def descendants(pid):
    """{pid: command name} of every process below `pid`."""
    parents, names = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path(f"/proc/{entry}/stat").read_text()
        except OSError:
            continue
        # The command name is in parentheses and may hold spaces; the parent pid follows the state.
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        parents[int(entry)] = int(stat[stat.rindex(")") + 2:].split()[1])
        names[int(entry)] = name
    found, frontier = {}, [pid]
    while frontier:
        parent = frontier.pop()
        for child, its_parent in parents.items():
            if its_parent == parent and child not in found:
                found[child] = names[child]
                frontier.append(child)
    return found


def read_memory(pid):
    """(own figures, figures summed with the WebKit helpers, helper program names), in KiB."""
    own = figures(pid)
    helpers = [child for child, name in descendants(pid).items() if name.startswith("WebKit")]
    summed = dict(own)
    for child in helpers:
        for name, value in figures(child).items():
            summed[name] += value
    return own, summed, sorted(Path(os.readlink(f"/proc/{child}/exe")).name for child in helpers)


def main():
    args = common_arguments(__doc__, default_runs=15).parse_args()
    build, reference = builds_of(args)
    names = ["minimal", "fair", "zuvo"] + (["reference"] if reference else [])
    titles = {"minimal": "minimal web view", "fair": "fair web view", "zuvo": "ZUVO", "reference": "ZUVO (reference)"}
    readings = {name: {"own": {f: [] for f, _ in FIGURES}, "sum": {f: [] for f, _ in FIGURES}} for name in names}
    helper_names = {}
    with Session(build, args.cpus) as session, tempfile.TemporaryDirectory(prefix="zuvo-bench-program-") as copy:
        measured = program_folder(build.program, Path(copy), "measured")
        launchers = {"minimal": session.launcher("minimal", build.minimal),
                     "fair": session.launcher("fair", build.fair),
                     "zuvo": session.launcher("zuvo", measured)}
        if reference:
            launchers["reference"] = session.launcher("reference", reference.program)
        for run_number in range(args.warmup + args.runs):
            for name in names:
                launcher = launchers[name]
                if name == "minimal":
                    run, _ = start_minimal_until_loaded(session, launcher, "--hold")
                elif name == "fair":
                    run, _ = start_until_planner_page(session, launcher, *fair_arguments(build))
                else:
                    run, _ = start_zuvo_until_planner_page(session, launcher)
                time.sleep(SETTLE_S)
                own, summed, helper_names[name] = read_memory(run.pid)
                run.terminate()
                if run_number >= args.warmup:
                    for figure, _ in FIGURES:
                        readings[name]["own"][figure].append(own[figure])
                        readings[name]["sum"][figure].append(summed[figure])
        # One peak per ZUVO start, the unmeasured ones first.
        update_helper_peaks = helper_peaks_kib(measured)[args.warmup:]

    print(f"memory: {args.runs} rounds, the programs alternating ({machine_line(args.cpus)})")
    print(f"  medians in MiB, read {SETTLE_S:.1f} s after the page loaded (p25-p75);"
          " x = ratio to the minimal web view's median, then to the fair web view's")
    scale = 1 / KIB
    for scope, heading in (("own", "the program's own (UI) process"),
                           ("sum", "summed with its WebKit helpers (" + ", ".join(helper_names["zuvo"]) + ")")):
        print(f"  {heading}:")
        for figure, label in FIGURES:
            floor = print_row(f"{titles['minimal']}: {label}", readings["minimal"][scope][figure], scale, "MiB")
            fair = print_row(f"{titles['fair']}: {label}", readings["fair"][scope][figure], scale, "MiB", floor)
            for name in names[2:]:
                print_row(f"{titles[name]}: {label}", readings[name][scope][figure], scale, "MiB", floor, fair)
    if update_helper_peaks:
        print_row("ZUVO's update helper, while it ran: peak (ru_maxrss)", update_helper_peaks, scale, "MiB")


if __name__ == "__main__":
    main()
