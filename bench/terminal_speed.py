#!/usr/bin/env python3
"""Times tirmo drawing its panel in an 80x25 tmux pane against tirmo headless
on the same file, interleaved after a warm-up, and counts the bytes it
writes to the terminal per record.

usage: bench/terminal_speed.py [path/to/tirmo] [records] [runs]
Defaults: build-release/driver/tirmo, 4000000 records, 5 runs of each.
Needs tmux and the Python standard library.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# Runs its arguments and writes "<seconds> <exit status>" to TIME_FILE.
TIMER = ("import os, subprocess, sys, time\n"
         "start = time.perf_counter()\n"
         "status = subprocess.run(sys.argv[1:]).returncode\n"
         "with open(os.environ['TIME_FILE'], 'w') as out:\n"
         "    out.write(f'{time.perf_counter() - start} {status}')\n")


def run_in_pane(tirmo, work, socket, number):
    """One run in a fresh 80x25 pane; returns (seconds, terminal bytes)."""
    time_file = os.path.join(work, f"time-{number}.txt")
    log = os.path.join(work, f"pane-{number}.log")
    open(log, "wb").close()
    tmux = ["tmux", "-S", socket, "-f", "/dev/null"]
    # The pane starts held, so that its output is logged from the first
    # byte; it runs once the log is attached.
    go = os.path.join(work, f"go-{number}")
    command = (f"cd {work} && while [ ! -e {go} ]; do sleep 0.01; done; "
               f"TIME_FILE={time_file} {sys.executable} -c \"$TIMER\" "
               f"{tirmo} IN.TXT; exec sleep 600")
    subprocess.run(tmux + ["new-session", "-d", "-s", f"run{number}", "-x",
                           "80", "-y", "25", "-e", f"TIMER={TIMER}",
                           "-e", "TERM=tmux-256color", "sh", "-c", command],
                   check=True)
    subprocess.run(tmux + ["pipe-pane", "-t", f"run{number}", "-o",
                           f"cat >> {log}"], check=True)
    time.sleep(0.2)
    open(go, "w").close()
    while not os.path.exists(time_file) or os.path.getsize(time_file) == 0:
        time.sleep(0.05)
    time.sleep(0.3)  # lets the log take the last bytes
    subprocess.run(tmux + ["kill-session", "-t", f"run{number}"], check=True)
    seconds, status = open(time_file).read().split()
    if status != "0":
        sys.exit(f"tirmo in the pane ended with status {status}")
    return float(seconds), os.path.getsize(log)


def run_headless(tirmo, work):
    start = time.perf_counter()
    subprocess.run(["setsid", "-w", tirmo, "IN.TXT"], cwd=work, check=True,
                   stdin=subprocess.DEVNULL,
                   env=dict(os.environ, TERM="dumb"))
    return time.perf_counter() - start


def main():
    tirmo = os.path.abspath(
        sys.argv[1] if len(sys.argv) > 1
        else os.path.join(HERE, "..", "build-release", "driver", "tirmo"))
    records = int(sys.argv[2]) if len(sys.argv) > 2 else 4000000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    if shutil.which("tmux") is None:
        sys.exit("tmux is not installed")
    with tempfile.TemporaryDirectory(prefix="tirmo-terminal-") as work:
        subprocess.run([sys.executable, os.path.join(HERE, "make_addresses.py"),
                        os.path.join(work, "IN.TXT"), str(records)],
                       check=True)
        socket = os.path.join(work, "socket")
        pane_times, headless_times, pane_bytes = [], [], []
        try:
            for number in range(runs + 1):  # the first pair warms up
                for kind in ("pane", "headless"):
                    output = os.path.join(work, "IN.TIR")
                    if os.path.exists(output):
                        os.remove(output)
                    if kind == "pane":
                        seconds, sent = run_in_pane(tirmo, work, socket,
                                                    number)
                        if number > 0:
                            pane_times.append(seconds)
                            pane_bytes.append(sent)
                    else:
                        seconds = run_headless(tirmo, work)
                        if number > 0:
                            headless_times.append(seconds)
        finally:
            subprocess.run(["tmux", "-S", socket, "kill-server"],
                           stderr=subprocess.DEVNULL)
    pane = statistics.median(pane_times)
    headless = statistics.median(headless_times)
    print(f"records: {records}, runs: {runs} of each, interleaved")
    print(f"tirmo in an 80x25 tmux pane: median {pane:.3f} s")
    print(f"tirmo headless:              median {headless:.3f} s")
    print(f"pane / headless: {pane / headless:.2f}")
    print(f"terminal bytes per record: "
          f"{statistics.median(pane_bytes) / records:.5f} "
          f"({int(statistics.median(pane_bytes))} bytes)")


if __name__ == "__main__":
    main()
