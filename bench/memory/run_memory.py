#!/usr/bin/python3
"""Peak resident memory of ZUVO Desktop after its first planner page loaded, against the minimal
GTK + WebKitGTK program after its page loaded, measured alternately.

The figure is VmHWM from /proc/PID/status of the program's own process (the one
the driver started), read 1 s (SETTLE_S) after the mark: for ZUVO the /dashboard
page's report reaching the planner stub, for the minimal program (started with
--hold so that it stays open) its load-finished line. As extra information, the
same is summed over the program and its WebKit helper processes
(WebKitWebProcess, WebKitNetworkProcess); each helper's own peak is added, and
the peaks need not have been simultaneous.

  /usr/bin/python3 bench/memory/run_memory.py --build /work/build-bench [--runs 15]
"""

import os
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "driver"))

from session import (BuildTree, Session, common_arguments, machine_line, print_row,  # noqa: E402
                     start_minimal_until_loaded, start_zuvo_until_planner_page)

SETTLE_S = 1.0
KIB = 1024


def peak_resident_kib(pid):
    """VmHWM of one process in KiB."""
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    raise RuntimeError(f"no VmHWM for process {pid}")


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
    """(own VmHWM, VmHWM summed with the WebKit helpers, helper names) in KiB."""
    own = peak_resident_kib(pid)
    helpers = [child for child, name in descendants(pid).items() if name.startswith("WebKit")]
    return own, own + sum(peak_resident_kib(child) for child in helpers), sorted(map(program_name, helpers))


def program_name(pid):
    """The file name of the program a process runs (the command name is cut at 15 characters)."""
    return Path(os.readlink(f"/proc/{pid}/exe")).name


def main():
    args = common_arguments(__doc__.splitlines()[0], default_runs=15).parse_args()
    build = BuildTree(args.build)
    readings = {"minimal": ([], []), "zuvo": ([], [])}
    helper_names = {}
    with Session(build) as session:
        launchers = {"minimal": session.launcher("minimal", build.minimal),
                     "zuvo": session.launcher("zuvo", build.program)}
        for run_number in range(args.warmup + args.runs):
            for name, launcher in launchers.items():
                if name == "minimal":
                    run, _ = start_minimal_until_loaded(launcher, "--hold")
                else:
                    run, _ = start_zuvo_until_planner_page(session, launcher)
                time.sleep(SETTLE_S)
                own, with_helpers, helper_names[name] = read_memory(run.pid)
                run.terminate()
                if run_number >= args.warmup:
                    readings[name][0].append(own)
                    readings[name][1].append(with_helpers)

    print(f"memory: {args.runs} runs of each program, alternating ({machine_line()})")
    print(f"  VmHWM medians in MiB, read {SETTLE_S:.1f} s after the page loaded (p25-p75);"
          " x = ratio to the minimal web view's median")
    scale = 1 / KIB
    baseline = print_row("minimal web view, own process (baseline)", readings["minimal"][0], scale, "MiB")
    print_row("ZUVO, own process", readings["zuvo"][0], scale, "MiB", baseline)
    print("  extra: own process + WebKit helpers (ZUVO: " + ", ".join(helper_names["zuvo"]) +
          "; minimal: " + ", ".join(helper_names["minimal"]) + ")")
    baseline = print_row("minimal web view, with helpers (baseline)", readings["minimal"][1], scale, "MiB")
    print_row("ZUVO, with helpers", readings["zuvo"][1], scale, "MiB", baseline)


if __name__ == "__main__":
    main()
