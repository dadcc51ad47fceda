#!/usr/bin/env python3
"""Plays the memory game in a tmux pane as a person would: types the code,
watches the four lamps light one after another, then types their digits,
for rounds of the given lengths.  Exit status 0 when every round was typed.

    play_lamps.py SOCKET SESSION CODE LENGTH...

The code is typed only once the watching has begun, since the first lamp
lights as soon as the code is complete.
"""
import re
import subprocess
import sys
import time

SGR = re.compile(r"(\x1b\[[0-9;:]*m)")
# The digit cell of each lamp: (row, digit).  A lit lamp is yellow (in 16,
# 256 or 24-bit colour).
LAMPS = [(8, "1"), (8, "2"), (14, "3"), (14, "4")]
YELLOW = ("93", "38;5;227", "38;2;255;255;85")


def tmux(socket, *args):
    return subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", *args],
                          capture_output=True, text=True, check=True).stdout


def lit_lamp(socket, session):
    rows = tmux(socket, "capture-pane", "-p", "-e", "-t", session).split("\n")
    for number, (row, digit) in enumerate(LAMPS, 1):
        pen = ""
        for token in SGR.split(rows[row] if row < len(rows) else ""):
            if token.startswith("\x1b["):
                pen = token
            elif digit in token and any(code in pen for code in YELLOW):
                return number
    return 0


def main():
    socket, session, code = sys.argv[1], sys.argv[2], sys.argv[3]
    lengths = [int(n) for n in sys.argv[4:]]
    deadline = time.monotonic() + 60
    last = 0

    def next_lit():
        nonlocal last
        while time.monotonic() < deadline:
            lamp = lit_lamp(socket, session)
            if lamp != last:
                last = lamp
                if lamp:
                    return lamp
            time.sleep(0.01)
        sys.exit("timed out watching the lamps")

    last = lit_lamp(socket, session)
    tmux(socket, "send-keys", "-t", session, "-l", code)
    for length in lengths:
        sequence = [next_lit() for _ in range(length)]
        tmux(socket, "send-keys", "-t", session, "-l", "".join(map(str, sequence)))
        for _ in range(length):  # each answer lights its lamp in turn
            next_lit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
