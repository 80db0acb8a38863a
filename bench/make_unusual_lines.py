#!/usr/bin/env python3
"""Writes COUNT lines to PATH that take every unusual path of the reading
and writing rules: TABs, NUL escapes (also of CR, LF and SUB), other
control bytes, lone CRs and LFs, trailing blanks, blank lines, lines of
497 to 502 and up to 1,500 characters, among ordinary address lines; then
a SUB and bytes after it that must never be read."""
import random
import sys

WORDS = (b"JOHN MCDONALD III IV NY PO BOX RR CR MAIN ST NEW YORK "
         b"MCMC IIII SPRINGFIELD 12 3RD").split()


def ordinary(rng):
    return b" ".join(rng.choices(WORDS, k=rng.randint(1, 8)))


def unusual(rng):
    kind = rng.randrange(10)
    line = ordinary(rng)
    if kind == 0:
        return line.replace(b" ", b"\t", rng.randint(1, 3))
    if kind == 1:
        at = rng.randrange(len(line) + 1)
        return line[:at] + b"\x00" + bytes([rng.choice(b"\r\n\x1a\x00A\x01")]) + line[at:]
    if kind == 2:
        return line + bytes([rng.choice(b"\x01\x07\x0c\x19\x1b")]) + line
    if kind == 3:
        return line + b" " * rng.randint(1, 5)
    if kind == 4:
        return b" " * rng.randint(0, 3)
    if kind == 5:
        n = rng.choice([497, 498, 499, 500, 501, 502, rng.randint(503, 1500)])
        text = (line + b" ") * (n // (len(line) + 1) + 1)
        return text[:n]
    if kind == 6:
        return line + b"\r" + ordinary(rng)  # a lone CR ends a line
    if kind == 7:
        return line + b"\n" + ordinary(rng)  # a lone LF is skipped
    if kind == 8:
        return b"\t" * rng.randint(60, 70)  # TABs that fill the record
    return (b"A" * 499) + b"\t"


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(9)
    with open(path, "wb") as out:
        for _ in range(count):
            out.write((unusual(rng) if rng.random() < 0.2 else ordinary(rng)) + b"\r\n")
        out.write(b"LAST LINE WITHOUT ITS LINE END IS NOT A RECORD\r\nX\x1aNEVER READ\r\n")


if __name__ == "__main__":
    main()
