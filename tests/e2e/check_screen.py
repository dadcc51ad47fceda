#!/usr/bin/env python3
"""Compares a tmux pane, captured with `capture-pane -p -e -N`, with a golden
screen file (glyph, foreground and background grids of 80 x 25).

    check_screen.py CAPTURE GOLDEN [COLUMN ROW [ROWS]]

With COLUMN and ROW the screen is looked for at that cell of a larger pane,
and every cell around it must be a black blank.  With ROWS only the
screen's first ROWS rows are looked for (a pane of 24 rows shows all but
the last).

    check_screen.py --same CAPTURE CAPTURE

compares two captures as they look: glyphs, backgrounds, blink, and the
foregrounds of cells that are not blank.

Every cell must show its glyph in its exact colours: the capture's SGR
codes, 16-colour, 256-colour or 24-bit, are turned back into VGA colour
numbers, and a cell left in the terminal's default colour counts as wrong.
A blank shows no foreground, so only its background counts (an erased cell
keeps the background it was erased with and no foreground of its own).  Exit status 0
when the screens match; otherwise the first differences on stdout.
"""
import re
import sys

PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
ANSI_TO_VGA = [0, 4, 2, 6, 1, 5, 3, 7]
SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def xterm_rgb(n):
    if n >= 232:
        v = 8 + 10 * (n - 232)
        return v, v, v
    cube = [0, 95, 135, 175, 215, 255]
    n -= 16
    return cube[n // 36], cube[n // 6 % 6], cube[n % 6]


def nearest_xterm(rgb):
    want = (rgb >> 16, rgb >> 8 & 255, rgb & 255)
    return min(range(16, 256),
               key=lambda n: (sum((a - b) ** 2 for a, b in zip(want, xterm_rgb(n))), n))


# The 256-colour index each VGA colour is sent as, and back.
CUBE_TO_VGA = {nearest_xterm(rgb): vga for vga, rgb in enumerate(PALETTE)}


def vga_of_rgb(r, g, b):
    rgb = r << 16 | g << 8 | b
    return PALETTE.index(rgb) if rgb in PALETTE else "rgb %06X" % rgb


def apply_sgr(params, pen):
    codes = [int(p) if p else 0 for p in params.replace(":", ";").split(";")]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            pen.update(fg=None, bg=None, blink=False, other=False)
        elif c == 5:
            pen["blink"] = True
        elif c == 25:
            pen["blink"] = False
        elif 30 <= c <= 37:
            pen["fg"] = ANSI_TO_VGA[c - 30]
        elif 90 <= c <= 97:
            pen["fg"] = ANSI_TO_VGA[c - 90] + 8
        elif 40 <= c <= 47:
            pen["bg"] = ANSI_TO_VGA[c - 40]
        elif 100 <= c <= 107:
            pen["bg"] = ANSI_TO_VGA[c - 100] + 8
        elif c == 39:
            pen["fg"] = None
        elif c == 49:
            pen["bg"] = None
        elif c in (38, 48) and i + 1 < len(codes):
            key = "fg" if c == 38 else "bg"
            if codes[i + 1] == 2:
                pen[key] = vga_of_rgb(*codes[i + 2:i + 5])
                i += 4
            elif codes[i + 1] == 5:
                n = codes[i + 2]
                if n < 16:
                    pen[key] = ANSI_TO_VGA[n & 7] + (n & 8)
                else:
                    pen[key] = CUBE_TO_VGA.get(n, "colour %d" % n)
                i += 2
        else:
            pen["other"] = True  # bold, underline, reverse...: never sent
        i += 1


def read_capture(path):
    rows = []
    pen = dict(fg=None, bg=None, blink=False, other=False)
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            cells = []
            pos = 0
            for m in SGR.finditer(line):
                for ch in line[pos:m.start()]:
                    cells.append((ch, dict(pen)))
                apply_sgr(m.group(1), pen)
                pos = m.end()
            for ch in line[pos:]:
                cells.append((ch, dict(pen)))
            rows.append(cells)
    return rows


def read_golden(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    glyphs = lines[1:26]
    fg = lines[27:52]
    bg = lines[53:78]
    return glyphs, fg, bg


def looks(cells):
    return [(ch, pen["bg"], pen["blink"], pen["other"], None if ch == " " else pen["fg"])
            for ch, pen in cells]


def same(first, second):
    a, b = read_capture(first), read_capture(second)
    for row, (x, y) in enumerate(zip(a, b)):
        if looks(x) != looks(y):
            print("row %d differs" % row)
            return 1
    return 0 if len(a) == len(b) else 1


def main():
    if sys.argv[1] == "--same":
        return same(sys.argv[2], sys.argv[3])
    capture = read_capture(sys.argv[1])
    glyphs, fg, bg = read_golden(sys.argv[2])
    left, top = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (0, 0)
    shown = int(sys.argv[5]) if len(sys.argv) > 5 else 25
    problems = []
    if len(sys.argv) > 4:
        for row, cells in enumerate(capture):
            for col, (ch, pen) in enumerate(cells):
                if top <= row < top + shown and left <= col < left + 80:
                    continue
                if ch != " " or pen["bg"] != 0:
                    problems.append("row %d column %d around the screen: %r, background %r"
                                    % (row, col, ch, pen["bg"]))
    for row in range(shown):
        cells = capture[top + row] if top + row < len(capture) else []
        cells = cells[left:]
        for col in range(80):
            want = (glyphs[row][col], int(fg[row][col], 16), int(bg[row][col], 16) & 7,
                    int(bg[row][col], 16) >= 8)
            if col < len(cells):
                ch, pen = cells[col]
                got = (ch, pen["fg"], pen["bg"], pen["blink"])
                if ch == " " and want[0] == " ":
                    got = (ch, want[1], pen["bg"], pen["blink"])
                if pen["other"]:
                    got += ("other attributes",)
            else:
                got = ("(missing)",)
            if got != want:
                problems.append("row %d column %d: want %r, got %r" % (row, col, want, got))
    if problems:
        print("%d cells differ; first ones:" % len(problems))
        print("\n".join(problems[:10]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
