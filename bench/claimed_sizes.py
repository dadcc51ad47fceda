#!/usr/bin/env python3
"""Peak memory of the reader on terminals of the sizes a caller may claim.

Starts the reader on a pseudo-terminal set to each size, answers its
queries as a plain terminal does, lets the intro run, goes on to the title
screen with Enter and ends it with Esc, reading everything it writes
meanwhile.  Prints, a size a line, the reader's peak resident set (VmHWM)
after the intro and on the title screen, and the time from Esc to its exit.

    bench/claimed_sizes.py [PROGRAM] [SECONDS]

PROGRAM defaults to build/release/src/lunacieca, SECONDS (of intro) to 3.
"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

SIZES = [(80, 25), (480, 135), (4000, 4000), (65535, 65535), (65535, 1)]


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


def drain(fd, seconds, until=None):
    """Reads what the reader writes for `seconds`, or until `until` shows."""
    seen = b""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
        if not ready:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            return seen, True
        if not data:
            return seen, True
        seen = (seen + data)[-4096:]
        if until is not None and until in seen:
            return seen, False
    return seen, False


def run(program, columns, rows, intro_seconds):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(LC_ALL="C.UTF-8", TERM="xterm-256color", COLORTERM="truecolor")
        os.environ.pop("TMUX", None)
        os.execv(program, [program])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    os.kill(pid, 28)  # SIGWINCH: the size may have come after the start
    drain(fd, 0.05)
    os.write(fd, b"\x1b[?62;22c")  # a terminal without pictures or margins
    drain(fd, intro_seconds)
    intro_kb = peak_kb(pid)
    os.write(fd, b"\r")
    drain(fd, 2.0, until=b"Quartz Warden")
    drain(fd, 0.2)
    end_kb = peak_kb(pid)
    os.write(fd, b"\x1b")
    start = time.monotonic()
    drain(fd, 5.0, until=b"\x1b[?1049l")
    _, status = os.waitpid(pid, 0)
    esc_ms = (time.monotonic() - start) * 1000
    os.close(fd)
    return intro_kb, end_kb, esc_ms, os.waitstatus_to_exitcode(status)


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/release/src/lunacieca"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 3.0
    print(f"{'size':>14} {'VmHWM intro':>12} {'VmHWM title':>11} {'Esc to exit':>12} status")
    for columns, rows in SIZES:
        intro_kb, end_kb, esc_ms, code = run(program, columns, rows, seconds)
        print(f"{columns:>6} x {rows:<6} {intro_kb:>9} kB {end_kb:>8} kB {esc_ms:>9.0f} ms {code:>4}")


if __name__ == "__main__":
    main()
