#!/usr/bin/env python3
"""Runs tirmo in an 80x25 pseudo-terminal on RECORDS address lines and prints
the bytes it wrote to the terminal per record, and its exit status.

usage: bench/terminal_traffic.py [path/to/tirmo] [records]
Needs only the Python standard library.
"""
import fcntl
import os
import pty
import struct
import subprocess
import sys
import tempfile
import termios

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    tirmo = os.path.abspath(
        sys.argv[1] if len(sys.argv) > 1
        else os.path.join(HERE, "..", "build-release", "driver", "tirmo"))
    records = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    with tempfile.TemporaryDirectory(prefix="tirmo-traffic-") as work:
        subprocess.run([sys.executable, os.path.join(HERE, "make_addresses.py"),
                        os.path.join(work, "IN.TXT"), str(records)],
                       check=True)
        pid, master = pty.fork()
        if pid == 0:
            # The child: its controlling terminal is the pty's slave side.
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(work)
            env = dict(os.environ, TERM="xterm-256color")
            os.execve(tirmo, [tirmo, "IN.TXT"], env)
        total = 0
        while True:
            try:
                chunk = os.read(master, 1 << 16)
            except OSError:  # EIO: the child closed its side
                break
            if not chunk:
                break
            total += len(chunk)
        _, status = os.waitpid(pid, 0)
        os.close(master)
        output = os.path.join(work, "IN.TIR")
        lines = 0
        if os.path.exists(output):
            with open(output, "rb") as converted:
                lines = sum(1 for _ in converted)
    print(f"records: {records} (output lines: {lines})")
    print(f"terminal bytes: {total}")
    print(f"bytes per record: {total / records:.3f}")
    print(f"exit status: {os.waitstatus_to_exitcode(status)}")


if __name__ == "__main__":
    main()
