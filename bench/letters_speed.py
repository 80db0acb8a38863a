#!/usr/bin/env python3
"""Whole runs over the letter lists: the cost of a letter set, and the
speed of python3's line.title() for comparison.

usage: python3 bench/letters_speed.py BUILD_DIR [ROUNDS]

Makes an ASCII address list (4,000,000 lines), a European one (the same,
every third line of accented names) and a Cyrillic one (2,000,000 lines)
in a temporary directory with BUILD_DIR/bench/tirmo_letter_lines, then
times, interleaved run by run through BUILD_DIR/bench/tirmo_whole_runs
(each output removed and the disk synced before each run, ROUNDS runs of
each, 5 unless given):
  - tirmo headless on the list, as a run without --letters converts it;
  - tirmo_letter_lines convert SET on it for ascii and each set: the
    list read whole, converted in bulk and written, so that the difference
    between a set and ascii is what the set's conversion adds;
  - on the European list, python3 writing line.title() for every line.
Prints the medians, the ratios of each set to ascii, the whole run that
tirmo's time and that difference give (the conversion on one thread), and
python3 against the utf-8 conversion.
"""
import os
import statistics
import subprocess
import sys
import tempfile

TITLE = ("import sys\n"
         "with open(sys.argv[1], encoding='utf-8', errors='surrogateescape',"
         " newline='') as i, open(sys.argv[2], 'w', encoding='utf-8',"
         " errors='surrogateescape', newline='') as o:\n"
         "    for line in i: o.write(line.title())\n")
SETS = ["ascii", "cp437", "cp1252", "utf-8"]


def medians(runner, directory, rounds, commands, remove):
    """The median wall time in seconds of each command, run in turns."""
    argv = [runner, "-n", str(rounds), "-s", "-d", directory]
    for path in remove:
        argv += ["-r", path]
    for i, command in enumerate(commands):
        argv += ([":::"] if i else []) + command
    out = subprocess.run(argv, check=True, capture_output=True, text=True)
    times = [[] for _ in commands]
    for line in out.stdout.split("\n"):
        if line.strip():
            index, micros = line.split()
            times[int(index)].append(int(micros) / 1e6)
    return [statistics.median(t) for t in times]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    lines_tool = os.path.join(build, "bench", "tirmo_letter_lines")
    runner = os.path.join(build, "bench", "tirmo_whole_runs")
    tirmo = os.path.join(build, "driver", "tirmo")
    with tempfile.TemporaryDirectory() as work:
        for name, count in (("addresses", 4000000), ("european", 4000000),
                            ("cyrillic", 2000000)):
            path = os.path.join(work, name.upper()[:8] + ".TXT")
            with open(path, "wb") as f:
                subprocess.run([lines_tool, "make", name, "utf-8",
                                str(count)], stdout=f, check=True)
            out = os.path.join(work, "OUT")
            commands = [["/usr/bin/env", "TERM=dumb", tirmo,
                         os.path.basename(path)]]
            commands += [[lines_tool, "convert", s, path, out] for s in SETS]
            if name == "european":
                commands.append(["python3", "-c", TITLE, path, out])
            tir = os.path.splitext(path)[0] + ".TIR"
            times = medians(runner, work, rounds, commands, [out, tir])
            size = os.path.getsize(path) / 1e6
            print(f"{name}: {size:.1f} MB, medians of {rounds}")
            print(f"  tirmo headless              {times[0]:.3f} s")
            ascii_time = times[1]
            for s, t in zip(SETS, times[1:5]):
                print(f"  convert {s:7s}              {t:.3f} s"
                      f"  {t / ascii_time:.2f} of ascii;"
                      f" a run would take {(times[0] + t - ascii_time) / times[0]:.2f}"
                      " of tirmo's")
            if name == "european":
                print(f"  python3 line.title()        {times[5]:.3f} s"
                      f"  {times[5] / times[4]:.1f} times the utf-8 conversion,"
                      f" {times[5] / (times[0] + times[4] - ascii_time):.1f}"
                      " times the run it gives")
            os.remove(path)


if __name__ == "__main__":
    main()
