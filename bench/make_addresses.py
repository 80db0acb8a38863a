#!/usr/bin/env python3
"""Writes COUNT short address lines (3 to 8 words each, CR LF) to PATH."""
import random
import sys

WORDS = (
    "JOHN MARY SMITH JONES MCDONALD MCKAY ANN LEE KIM ROY SUE TED AL BO "
    "III IV II JR SR DR MR MRS MS PO BOX RR CR APT STE UNIT FL "
    "MAIN OAK ELM PINE 1ST 2ND 3RD PARK LAKE HILL MILL ST AVE RD LN DR CT "
    "NY CA TX IL PA OH NJ MA WA VA DC NEW YORK ERIE RENO ELY AMES TROY "
    "N S E W NE SW STREET AVENUE BOULEVARD SPRINGFIELD WASHINGTON WILLIAMS "
    "ANDERSON JOHNSON MARTINEZ ELIZABETH HARRISON CHARLOTTE MONTGOMERY "
    "CHRISTOPHER"
).split()


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(4)
    numbers = [str(n) for n in range(1, 10000)]
    lines = []
    with open(path, "wb") as out:
        for i in range(count):
            n = rng.randint(3, 8)
            words = rng.choices(WORDS, k=n)
            if rng.random() < 0.5:
                words[rng.randrange(n)] = rng.choice(numbers)
            lines.append(" ".join(words))
            if len(lines) == 65536:
                out.write(("\r\n".join(lines) + "\r\n").encode())
                lines = []
        if lines:
            out.write(("\r\n".join(lines) + "\r\n").encode())


if __name__ == "__main__":
    main()
