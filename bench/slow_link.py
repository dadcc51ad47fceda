#!/usr/bin/env python3
"""The reader behind a slow link: Enter to the complete title screen.

Plays a terminal that takes in the reader's output at a fixed rate (as a
serial line or a thin network link delivers it) and answers the device
attributes query when it reaches it in the stream, as a terminal does.
The intro runs for a few seconds, then Enter is typed; the title screen is
complete when its last byte has been taken in.  Printed for each rate: the
time from Enter to that byte, the title screen's own bytes (from the title
it sets on), the time they alone take at the rate, and the ratio of the
two, with the bytes that were still queued from the intro.

    bench/slow_link.py [PROGRAM] [INTRO_SECONDS]   (RUNS=3: runs a rate)

PROGRAM defaults to build/release/src/lunacieca, INTRO_SECONDS to 3.
"""
import os
import pty
import select
import struct
import sys
import termios
import fcntl
import time

RATES = [9_600, 115_200, 1_000_000]  # bytes a second
DA1 = b"\x1b[c"
ANSWER = b"\x1b[?62;22c"  # a terminal without pictures
READER_TITLE = b"\x1b]2;LUNA CIECA III\x1b\\"
QUIET = 1.0  # seconds without output that end the run


def run(program, rate, intro_seconds):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(LC_ALL="C.UTF-8", TERM="xterm-256color", COLORTERM="truecolor")
        os.environ.pop("TMUX", None)
        os.execv(program, [program])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    stream = bytearray()
    last_byte_at = None
    step = min(0.005, 1000 / rate)  # at most 1,000 bytes a read
    budget = 0.0
    budget_at = time.monotonic()
    enter_at = None
    enter_offset = 0
    started = time.monotonic()
    scanned = 0
    while True:
        now = time.monotonic()
        if enter_at is None and now - started >= intro_seconds:
            os.write(fd, b"\r")
            enter_at = now
            enter_offset = len(stream)
        # The link delivers `rate` bytes a second, and holds none back.
        budget = min(budget + rate * (now - budget_at), rate * step)
        budget_at = now
        ready, _, _ = select.select([fd], [], [], step)
        if ready and budget >= 1:
            try:
                data = os.read(fd, int(budget))
            except OSError:
                break
            if not data:
                break
            budget -= len(data)
            stream += data
            last_byte_at = time.monotonic()
            # The terminal answers each query as it reaches it.
            while True:
                at = stream.find(DA1, scanned)
                if at < 0:
                    # A query cut by the read is found whole by the next.
                    scanned = max(scanned, len(stream) - len(DA1) + 1)
                    break
                os.write(fd, ANSWER)
                scanned = at + len(DA1)
        else:
            time.sleep(step)
        if enter_at is not None and last_byte_at is not None:
            if time.monotonic() - max(last_byte_at, enter_at) > QUIET:
                break
    title_at = stream.find(READER_TITLE, enter_offset)
    os.write(fd, b"\x1b")
    time.sleep(0.1)
    try:
        while select.select([fd], [], [], 0.2)[0] and os.read(fd, 65536):
            pass
    except OSError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)
    title_bytes = len(stream) - title_at if title_at >= 0 else 0
    queued = title_at - enter_offset if title_at >= 0 else -1
    return last_byte_at - enter_at, title_bytes, queued


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/release/src/lunacieca"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 3.0
    runs = int(os.environ.get("RUNS", "3"))
    print(f"{'rate B/s':>10} {'Enter to title':>15} {'title bytes':>12} {'their time':>11}"
          f" {'ratio':>6} {'intro queued':>13}   (the median of {runs} runs)")
    for rate in RATES:
        results = sorted((run(program, rate, seconds) for _ in range(runs)),
                         key=lambda result: result[0])
        elapsed, title_bytes, queued = results[len(results) // 2]
        own = title_bytes / rate
        ratio = elapsed / own if own > 0 else float("nan")
        print(f"{rate:>10} {elapsed * 1000:>12.0f} ms {title_bytes:>12} {own * 1000:>8.0f} ms"
              f" {ratio:>6.2f} {queued:>11} B")


if __name__ == "__main__":
    main()
