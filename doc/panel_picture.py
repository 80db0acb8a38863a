#!/usr/bin/env python3
"""Draws the README's picture of the panel from a real run.

    python3 doc/panel_picture.py TIRMO_BINARY OUTPUT.svg

Runs TIRMO_BINARY in an 80 x 25 pane of a private tmux server on the
console, CON, with its standard input a named pipe that this script feeds:
the lines of examples/ADDRESS.TXT, a few at a time at a slow pace, COPIES
times over. Then it stops feeding but keeps the pipe open, so the run is
in the middle of its input, waiting for the next line with the output
open, and the panel holds still at exactly that many records. Once the
count shows them, the pane's cells and colours are read back with
`tmux capture-pane -e -p`; then the pipe is closed, the run ends at the
end of its input, and what the pane showed is written as an SVG picture of
80 x 25 cells, once the run has ended with status 0. The same binary
gives the same picture every time.
"""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

COLUMNS, ROWS = 80, 25
CELL_WIDTH, CELL_HEIGHT = 9, 18
# The 16 PC colours, in ANSI order (0 black, 1 red, 2 green, 3 brown,
# 4 blue, 5 magenta, 6 cyan, 7 light grey; then the bright ones), as a VGA
# text screen shows them.
PALETTE = [
    "#000000", "#aa0000", "#00aa00", "#aa5500",
    "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55",
    "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
]
DEFAULT_FOREGROUND, DEFAULT_BACKGROUND = 7, 0
# Copies of the example file fed to the run, a few lines at a time with a
# pause between, before the picture is taken: the count then shows
# COPIES times the example's lines, with a thousands separator.
COPIES = 40
LINES_A_WRITE = 19
PAUSE_BETWEEN_WRITES = 0.002  # seconds
# How long the count must show the expected value, unchanged, before the
# pane is read for the picture: long enough for tmux to take in every byte
# the run wrote.
SETTLE = 0.3  # seconds
COUNT_FIELD = (10, 39, 7)  # row, column, length of the panel's count


class Pane:
    """A detached tmux server of its own with one 80 x 25 pane."""

    def __init__(self, directory, command):
        self.socket = os.path.join(directory, "socket")
        self.tmux("new-session", "-d", "-x", str(COLUMNS), "-y", str(ROWS),
                  "sh", "-c", command)
        self.tmux("set-option", "-g", "remain-on-exit", "on")

    def tmux(self, *arguments):
        return subprocess.run(
            ["tmux", "-u", "-S", self.socket, "-f", "/dev/null", *arguments],
            check=True, capture_output=True, text=True).stdout

    def show(self, name):
        return self.tmux("display-message", "-p", "#{%s}" % name).strip()

    def capture(self):
        return self.tmux("capture-pane", "-p", "-e", "-N")

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"],
                       capture_output=True)


# For the foreground and the background: the SGR codes of the 8 normal
# colours start here, those of the 8 bright ones there, and this code
# gives back the default colour.
SGR_COLOURS = ((30, 90, 39), (40, 100, 49))
DEFAULTS = (DEFAULT_FOREGROUND, DEFAULT_BACKGROUND)


def apply_sgr(codes, pen):
    """Changes pen, [foreground, background, reverse], by one SGR sequence."""
    i = 0
    while i < len(codes):
        code = codes[i]
        if code == 0:
            pen[:] = [*DEFAULTS, False]
        elif code in (7, 27):
            pen[2] = code == 7
        elif code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            # A colour of the 256: only the first 16 are the PC's.
            value = codes[i + 2]
            pen[code == 48] = value if value < 16 else DEFAULTS[code == 48]
            i += 2
        for target, (normal, bright, default) in enumerate(SGR_COLOURS):
            if normal <= code < normal + 8:
                pen[target] = code - normal
            elif bright <= code < bright + 8:
                pen[target] = code - bright + 8
            elif code == default:
                pen[target] = DEFAULTS[target]
        i += 1


def cells_of(captured):
    """The pane's cells as (glyph, foreground, background), row by row."""
    cells = [[(" ", *DEFAULTS)] * COLUMNS for _ in range(ROWS)]
    # Colours carry on from one line to the next in tmux's output.
    pen = [*DEFAULTS, False]
    for row, line in enumerate(captured.split("\n")[:ROWS]):
        column = 0
        for escape, text in re.findall(r"\x1b\[([0-9;]*)m|(.)", line):
            if text == "":
                apply_sgr([int(c) if c else 0 for c in escape.split(";")], pen)
                continue
            if column < COLUMNS:
                colours = (pen[1], pen[0]) if pen[2] else (pen[0], pen[1])
                cells[row][column] = (text, *colours)
            column += 1
    return cells


# The double-line frame pieces, drawn as lines so that they join from cell
# to cell whatever font the viewer has: each is a list of polylines in
# (x, y) offsets from the cell's centre, "w" and "h" standing for the edge
# of the cell in that direction.
GAP = 2
FRAME_PIECES = {
    "\u2550": [[("-w", -GAP), ("w", -GAP)], [("-w", GAP), ("w", GAP)]],
    "\u2551": [[(-GAP, "-h"), (-GAP, "h")], [(GAP, "-h"), (GAP, "h")]],
    "\u2554": [[("w", -GAP), (-GAP, -GAP), (-GAP, "h")],
                [("w", GAP), (GAP, GAP), (GAP, "h")]],
    "\u2557": [[("-w", -GAP), (GAP, -GAP), (GAP, "h")],
                [("-w", GAP), (-GAP, GAP), (-GAP, "h")]],
    "\u255a": [[(-GAP, "-h"), (-GAP, GAP), ("w", GAP)],
                [(GAP, "-h"), (GAP, -GAP), ("w", -GAP)]],
    "\u255d": [[(GAP, "-h"), (GAP, GAP), ("-w", GAP)],
                [(-GAP, "-h"), (-GAP, -GAP), ("-w", -GAP)]],
}


def frame_piece(glyph, column, row, colour):
    """SVG polylines for a frame piece in the cell at column, row."""
    centre_x = (column + 0.5) * CELL_WIDTH
    centre_y = (row + 0.5) * CELL_HEIGHT
    edges = {"w": CELL_WIDTH / 2, "-w": -CELL_WIDTH / 2,
             "h": CELL_HEIGHT / 2, "-h": -CELL_HEIGHT / 2}
    lines = []
    for polyline in FRAME_PIECES[glyph]:
        points = " ".join(
            "%.1f,%.1f" % (centre_x + edges.get(dx, dx), centre_y + edges.get(dy, dy))
            for dx, dy in polyline)
        lines.append('<polyline points="%s" fill="none" stroke="%s" '
                     'stroke-width="1.2"/>' % (points, colour))
    return lines


def svg_of(cells):
    """An SVG picture of the cells: a rectangle per run of one background,
    each glyph in its own cell, the frame pieces as lines."""
    width, height = COLUMNS * CELL_WIDTH, ROWS * CELL_HEIGHT
    out = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
        'viewBox="0 0 %d %d" role="img" '
        'aria-label="tirmo\'s progress panel in the middle of a run">'
        % (width, height, width, height),
        '<rect width="100%%" height="100%%" fill="%s"/>' % PALETTE[DEFAULT_BACKGROUND],
        '<g font-family="\'DejaVu Sans Mono\', \'Liberation Mono\', monospace" '
        'font-size="15">',
    ]
    for row, line in enumerate(cells):
        y = row * CELL_HEIGHT
        column = 0
        while column < COLUMNS:
            end = column
            while end < COLUMNS and line[end][2] == line[column][2]:
                end += 1
            if line[column][2] != DEFAULT_BACKGROUND:
                out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>'
                           % (column * CELL_WIDTH, y, (end - column) * CELL_WIDTH,
                              CELL_HEIGHT, PALETTE[line[column][2]]))
            column = end
        for column, (glyph, foreground, _) in enumerate(line):
            if glyph == " ":
                continue
            if glyph in FRAME_PIECES:
                out.extend(frame_piece(glyph, column, row, PALETTE[foreground]))
                continue
            out.append('<text x="%.1f" y="%d" fill="%s" text-anchor="middle">%s</text>'
                       % ((column + 0.5) * CELL_WIDTH, y + 14,
                          PALETTE[foreground], html.escape(glyph)))
    out.append("</g>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


def count_shown(pane):
    """The text of the panel's count field as the pane shows it."""
    row, column, length = COUNT_FIELD
    return "".join(glyph for glyph, _, _ in
                   cells_of(pane.capture())[row][column:column + length])


def wait_for(condition, what, seconds=30):
    """Waits until condition() holds; ends the script when it never does."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            sys.exit("panel_picture: " + what)
        time.sleep(0.02)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: panel_picture.py TIRMO_BINARY OUTPUT.svg")
    tirmo, output = os.path.abspath(sys.argv[1]), sys.argv[2]
    example = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                           "..", "examples", "ADDRESS.TXT")
    with open(example, "rb") as source:
        lines = source.read().splitlines(keepends=True)
    expected = "{:,}".format(COPIES * len(lines))
    directory = tempfile.mkdtemp(prefix="tirmo-picture-")
    pane = None
    console = None
    try:
        fifo = os.path.join(directory, "console")
        os.mkfifo(fifo)
        # Opened for reading and writing, so that the open does not wait for
        # the run to open the other end.
        console = os.open(fifo, os.O_RDWR)
        # The shell writes the run's exit status to a file of its own once
        # the run has ended: tmux's pane_dead_status is not to be relied on,
        # since tmux may mark the pane dead and yet leave the ended run
        # unreaped, with no status, until its next SIGCHLD.
        pane = Pane(directory, "cd %s && LANG=C.UTF-8 %s CON <console; "
                    "echo $? >status.part && mv status.part status"
                    % (directory, tirmo))
        for _ in range(COPIES):
            for first in range(0, len(lines), LINES_A_WRITE):
                os.write(console, b"".join(lines[first:first + LINES_A_WRITE]))
                time.sleep(PAUSE_BETWEEN_WRITES)
        wait_for(lambda: count_shown(pane).strip() == expected,
                 "the panel never counted %s records" % expected)
        while True:
            time.sleep(SETTLE)
            captured = pane.capture()
            time.sleep(SETTLE)
            if pane.capture() == captured:
                break
        cells = cells_of(captured)
        os.close(console)  # the end of the run's input
        console = None
        status_file = os.path.join(directory, "status")
        wait_for(lambda: os.path.exists(status_file),
                 "the run did not end at the end of its input")
        with open(status_file, encoding="ascii") as written:
            status = written.read().strip()
        if status != "0":
            sys.exit("panel_picture: the run ended with status " + status)
    finally:
        if console is not None:
            os.close(console)
        if pane is not None:
            pane.close()
        shutil.rmtree(directory, ignore_errors=True)
    with open(output, "w", encoding="utf-8") as picture:
        picture.write(svg_of(cells))


if __name__ == "__main__":
    main()
