#!/usr/bin/env python3
"""Start-up times of the reader as a person meets them.

  bench/startup_time.py [PROGRAM] [RUNS]   (default lunacieca on PATH, 20)

--version: wall time of `PROGRAM --version`, median of RUNS runs.
First screen: from the moment the program is started in an 80 x 25 tmux
pane of its own server to the moment the pane's output holds the first
picture (the clear that starts it), read as tmux passes it on (pipe-pane),
median of RUNS starts, each in a fresh empty folder.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def version_time(program: str, runs: int) -> float:
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run([program, "--version"], stdout=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def first_screen_time(program: str, run: int) -> float:
    work = tempfile.mkdtemp()
    socket = f"lc-startup-{os.getpid()}-{run}"
    tmux = ["tmux", "-L", socket, "-f", "/dev/null"]
    output = os.path.join(work, "output")
    go = os.path.join(work, "go")
    started = os.path.join(work, "started")
    try:
        # The pane waits for `go`, notes the time (CLOCK_REALTIME in ns) and
        # becomes the program.
        script = (f"while [ ! -e {go} ]; do sleep 0.01; done; "
                  f"date +%s%N >{started}; exec env LC_ALL=C.UTF-8 {program}")
        subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-s", "s",
                               "-c", work, "sh", "-c", script], check=True)
        subprocess.run(tmux + ["pipe-pane", "-O", "-t", "s", f"cat >>{output}"], check=True)
        open(go, "w").close()
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                with open(output, "rb") as f:
                    if b"\x1b[2J" in f.read():
                        seen = time.time_ns()
                        break
            except FileNotFoundError:
                pass
            time.sleep(0.0005)
        else:
            raise SystemExit("startup_time: no first screen within 10 s")
        while not os.path.exists(started) or os.path.getsize(started) == 0:
            time.sleep(0.001)
        with open(started) as f:
            return (seen - int(f.read())) / 1e9
    finally:
        subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


def main() -> None:
    program = shutil.which(sys.argv[1] if len(sys.argv) > 1 else "lunacieca")
    program = program and os.path.abspath(program)
    if program is None:
        raise SystemExit("startup_time: no such program")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    os.environ.setdefault("TERM", "xterm-256color")
    print(f"{program}")
    print(f"--version: {version_time(program, runs) * 1000:.2f} ms (median of {runs})", flush=True)
    times = [first_screen_time(program, run) for run in range(runs)]
    print(f"first screen: {statistics.median(times) * 1000:.1f} ms "
          f"(median of {runs}, {min(times) * 1000:.1f} to {max(times) * 1000:.1f} ms)")


if __name__ == "__main__":
    main()
