#!/usr/bin/env python3
"""What a letter set costs a whole run, and python3's line.title() beside it.

usage: python3 bench/letters_speed.py BUILD_DIR [ROUNDS]

Makes, in a temporary directory with BUILD_DIR/bench/tirmo_letter_lines,
an ASCII address list (4,000,000 lines), a European one (the same, every
third line of accented names) and a Cyrillic one (2,000,000 lines) in
UTF-8, and the European list in cp1252. On each, run by
BUILD_DIR/bench/tirmo_whole_runs in turns, ROUNDS times (5 unless given),
the output removed and the disk synced before each run:
  - tirmo headless on the list without --letters, and with --letters= each
    set (BUILD_DIR/driver/tirmo);
  - on the European list in UTF-8, python3 writing line.title() for every
    line;
and the conversion alone, in memory, in each set, the sets taking turns
(tirmo_letter_lines time). Prints the medians and each run's ratio to the
run without the option.
Then the peak resident memory (GNU time's %M) of a run in each set on a
file of 1 KB and on the European list in UTF-8.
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
SETS = ("ascii", "cp437", "cp1252", "utf-8")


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


def peak_memory(tirmo, directory, name, letter_set):
    """The peak resident memory in KiB of a headless run on `name`."""
    os.environ["TERM"] = "dumb"
    out = os.path.join(directory, name.rsplit(".", 1)[0] + ".TIR")
    if os.path.exists(out):
        os.remove(out)
    done = subprocess.run(
        ["/usr/bin/time", "-f", "%M", tirmo, "--letters=" + letter_set, name],
        cwd=directory, stdin=subprocess.DEVNULL, capture_output=True,
        text=True, check=True)
    return int(done.stderr.split()[-1])


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    lines_tool = os.path.join(build, "bench", "tirmo_letter_lines")
    runner = os.path.join(build, "bench", "tirmo_whole_runs")
    tirmo = os.path.join(build, "driver", "tirmo")
    with tempfile.TemporaryDirectory() as work:
        european = None  # the European list in UTF-8, kept for the memory
        for number, (name, encoding, count) in enumerate(LISTS):
            list_name = f"LIST{number}.TXT"
            path = os.path.join(work, list_name)
            with open(path, "wb") as f:
                subprocess.run([lines_tool, "make", name, encoding,
                                str(count)], stdout=f, check=True)
            title = name == "european" and encoding == "utf-8"
            out = os.path.join(work, "TITLE.OUT")
            tirmo_run = ["/usr/bin/env", "TERM=dumb", tirmo]
            commands = [tirmo_run + [list_name]]
            commands += [tirmo_run + ["--letters=" + s, list_name]
                         for s in SETS]
            if title:
                commands.append(["python3", "-c", TITLE, path, out])
            runs = whole_runs(
                runner, work, rounds, commands,
                [os.path.join(work, f"LIST{number}.TIR"), out])
            size = os.path.getsize(path) / 1e6
            print(f"{name} in {encoding}: {size:.1f} MB, medians of {rounds}")
            print(f"  tirmo headless          {runs[0] * 1e3:8.1f} ms")
            for letter_set, seconds in zip(SETS, runs[1:]):
                print(f"  --letters={letter_set:7s}     {seconds * 1e3:8.1f} ms"
                      f"  {seconds / runs[0]:.2f} of that")
            if title:
                utf8 = runs[1 + SETS.index("utf-8")]
                print(f"  python3 line.title()    {runs[-1] * 1e3:8.1f} ms"
                      f"  {runs[-1] / utf8:.1f} times the utf-8 run")
            timed = subprocess.run([lines_tool, "time", path, str(rounds)],
                                   check=True, capture_output=True, text=True)
            for line in timed.stdout.splitlines():
                letter_set, seconds = line.split()
                print(f"  in memory, {letter_set:7s}     "
                      f"{float(seconds) * 1e3:8.1f} ms")
            if title:
                european = list_name
            else:
                os.remove(path)
        small = os.path.join(work, "SMALL.TXT")
        with open(os.path.join(work, european), "rb") as f:
            data = f.read(1000)
        with open(small, "wb") as f:
            f.write(data[:data.rfind(b"\n") + 1])
        print("peak resident memory, 1 KB / the European list in UTF-8:")
        for letter_set in SETS:
            print(f"  --letters={letter_set:7s}"
                  f" {peak_memory(tirmo, work, 'SMALL.TXT', letter_set)} /"
                  f" {peak_memory(tirmo, work, european, letter_set)} KiB")


if __name__ == "__main__":
    main()
