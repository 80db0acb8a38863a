#!/usr/bin/env python3
"""What a letter set costs a whole run, and python3's line.title() beside it.

usage: python3 bench/letters_speed.py BUILD_DIR [ROUNDS]

Makes, in a temporary directory with BUILD_DIR/bench/tirmo_letter_lines,
an ASCII address list (4,000,000 lines), a European one (the same, every
third line of accented names) and a Cyrillic one (2,000,000 lines) in
UTF-8, and the European list in cp1252. For each it times, ROUNDS times
(5 unless given) and taking medians:
  - tirmo headless on the list (BUILD_DIR/driver/tirmo, which converts it
    as ascii), run by BUILD_DIR/bench/tirmo_whole_runs with the output
    removed and the disk synced before each run;
  - the conversion in memory in each set, the sets taking turns
    (tirmo_letter_lines time): what a set adds to a run is its time less
    ascii's;
  - on the European list, python3 writing line.title() for every line,
    interleaved with tirmo's runs.
Prints the medians, and for each set the whole run that tirmo's time and
what the set adds give, on one thread, as a ratio of tirmo's run.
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
LISTS = (("addresses", "utf-8", 4000000), ("european", "utf-8", 4000000),
         ("cyrillic", "utf-8", 2000000), ("european", "cp1252", 4000000))


def whole_runs(runner, directory, rounds, commands, remove):
    """The median wall time in seconds of each command, run in turns."""
    argv = [runner, "-n", str(rounds), "-s", "-d", directory]
    for path in remove:
        argv += ["-r", path]
    for i, command in enumerate(commands):
        argv += ([":::"] if i else []) + command
    out = subprocess.run(argv, check=True, capture_output=True, text=True)
    times = [[] for _ in commands]
    for line in out.stdout.splitlines():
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
        for name, encoding, count in LISTS:
            path = os.path.join(work, "LIST.TXT")
            with open(path, "wb") as f:
                subprocess.run([lines_tool, "make", name, encoding,
                                str(count)], stdout=f, check=True)
            title = name == "european" and encoding == "utf-8"
            out = os.path.join(work, "TITLE.OUT")
            commands = [["/usr/bin/env", "TERM=dumb", tirmo, "LIST.TXT"]]
            if title:
                commands.append(["python3", "-c", TITLE, path, out])
            runs = whole_runs(runner, work, rounds, commands,
                              [os.path.join(work, "LIST.TIR"), out])
            sets = {}
            timed = subprocess.run([lines_tool, "time", path, str(rounds)],
                                   check=True, capture_output=True, text=True)
            for line in timed.stdout.splitlines():
                letter_set, seconds = line.split()
                sets[letter_set] = float(seconds)
            size = os.path.getsize(path) / 1e6
            print(f"{name} in {encoding}: {size:.1f} MB, medians of {rounds}")
            print(f"  tirmo headless          {runs[0] * 1e3:8.1f} ms")
            for letter_set, seconds in sets.items():
                added = seconds - sets["ascii"]
                print(f"  conversion {letter_set:7s}    {seconds * 1e3:8.1f} ms"
                      f"  a run: {(runs[0] + added) / runs[0]:.2f} of tirmo's")
            if title:
                run = runs[0] + sets["utf-8"] - sets["ascii"]
                print(f"  python3 line.title()    {runs[1] * 1e3:8.1f} ms"
                      f"  {runs[1] / run:.1f} times that utf-8 run")
            os.remove(path)


if __name__ == "__main__":
    main()
