#!/usr/bin/env bash
# What callers cost a server that offers the issue over SSH with the drop-in
# of packaging/ssh: a private OpenSSH sshd on 127.0.0.1 (its own port, host
# keys and guest account, made for the run and removed after it), the
# drop-in as shipped but for the guest's name and the forced command, and
# 10, 100 and 300 callers at once, each an `ssh -tt` on a pty of 80 x 25.
# For the reader and then for `less -z8` as the forced command (on the same
# 48 KB article, the reader's in an issue of its own), it prints:
# - the proportional memory a caller costs (Pss from smaps_rollup), of the
#   program with the shell that starts it, and of its sshd processes;
# - the server's CPU (the programs' and their sshd's, in % of one core)
#   while every caller sits idle on the first screen, and while all but one
#   scroll by Down and Up at 10 keys a second each, and the same a key sent;
# - the key-to-screen latency of the one caller left (the time from its
#   Down to the first byte of what it brings back, median and 90th
#   percentile of 50 keys) while the others scroll.
# Callers log in 10 at a time, the drop-in's limit of half-done logins from
# one address.  Needs root, sshd, ssh, less, python3 and the release build.
# Not run by the tests: 300 callers take a few minutes and most of a core.
#   bench/ssh_sessions.sh [BUILD]   (default build/release; COUNTS="10 100 300")
set -eu
build=$(realpath "${1:-build/release}")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" = 0 ] || { echo "ssh_sessions: needs root (a guest account, sshd)" >&2; exit 1; }
for tool in /usr/sbin/sshd ssh less python3 useradd; do
  command -v "$tool" >/dev/null || { echo "ssh_sessions: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
chmod 755 "$work"
guest=lcbench$$
sshd_pid=
finish() {
  [ -z "$sshd_pid" ] || kill "$sshd_pid" 2>/dev/null || true
  pkill -KILL -u "$guest" 2>/dev/null || true
  if id "$guest" >/dev/null 2>&1; then flock /tmp/lunacieca-dpkg.lock userdel "$guest" || true; fi
  rm -rf "$work"
}
trap finish EXIT

# The article of bench/leaner_than_less.sh, as text for less and as an issue.
mkdir "$work/src" "$work/issue"
sed -n '/^awk/,/^}. >/p' "$source_dir/bench/leaner_than_less.sh" |
  sed "s|\"\$work/src/F11.txt\"|$work/src/F11.txt|" >"$work/article.sh"
bash "$work/article.sh"
"$build/src/tool/lunacieca-issue" build "$work/src" "$work/issue" >/dev/null 2>&1
chmod -R a+rX "$work"

flock /tmp/lunacieca-dpkg.lock useradd -M -N -d / -s /bin/sh -p '' "$guest"
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key" </dev/null
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p /run/sshd

# start_server COMMAND: sshd with the drop-in, its forced command COMMAND.
start_server() {
  [ -z "$sshd_pid" ] || { kill "$sshd_pid"; wait "$sshd_pid" 2>/dev/null || true; }
  sed -e "s|^Match User lunacieca\$|Match User $guest|" \
      -e "s|^\\(\\s*\\)ForceCommand .*|\\1ForceCommand $1|" \
      "$source_dir/packaging/ssh/lunacieca.conf" >"$work/lunacieca.conf"
  cat >"$work/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $work/host_key
PidFile $work/sshd.pid
UsePAM no
PermitRootLogin no
AuthorizedKeysFile none
PrintMotd no
PrintLastLog no
AllowUsers $guest
AcceptEnv LANG LC_*
Include $work/lunacieca.conf
EOF
  /usr/sbin/sshd -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
  sshd_pid=$!
  for _ in $(seq 100); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null &&
      return 0
    sleep 0.05
  done
  echo "ssh_sessions: sshd did not start: $(cat "$work/sshd.log")" >&2
  exit 1
}

cat >"$work/callers.py" <<'EOF'
import os, pty, selectors, statistics, subprocess, sys, time, struct, fcntl, termios

port, guest, sshd_pid, program, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
reader = program == "reader"
client = ["ssh", "-tt", "-F", "/dev/null", "-p", port, "-o", "StrictHostKeyChecking=no",
          "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR", "-o", "BatchMode=yes",
          "-o", "PubkeyAuthentication=no", "-o", "IdentitiesOnly=yes", "-o", "IdentityFile=none",
          "-o", "IdentityAgent=none", "-o", "SendEnv=LC_ALL", guest + "@127.0.0.1"]
selector = selectors.DefaultSelector()

class Caller:
    def __init__(self):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ.update(LC_ALL="C.UTF-8", TERM="xterm-256color")
            os.execvp("ssh", client)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.set_blocking(self.fd, False)
        self.received = 0
        self.last = 0.0
        self.text = b""
        selector.register(self.fd, selectors.EVENT_READ, self)
    def read(self):
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            selector.unregister(self.fd)
            return
        self.received += len(data)
        self.last = time.monotonic()
        self.text = (self.text + data)[-131072:]
        # The reader asks for the device's attributes; answer as a terminal.
        if b"\x1b[c" in data:
            os.write(self.fd, b"\x1b[?62;22c")
        if b"\x1b[6n" in data:
            os.write(self.fd, b"\x1b[1;1R")
    def send(self, keys):
        os.write(self.fd, keys)

def pump(seconds):
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return
        for key, _ in selector.select(min(left, 0.05)):
            key.data.read()

def until(test, limit, what):
    end = time.monotonic() + limit
    while not test():
        if time.monotonic() > end:
            sys.exit("ssh_sessions: timed out waiting for " + what)
        pump(0.02)

def quiet(callers, gap=0.3):
    until(lambda: all(time.monotonic() - c.last > gap for c in callers), 120, "quiet screens")

callers = []
for start in range(0, count, 10):
    batch = [Caller() for _ in range(min(10, count - start))]
    callers += batch
    until(lambda: all(c.received > 0 for c in batch), 60, "callers' first screens")
if reader:
    pump(0.3)
    for c in callers: c.send(b"\r")
    until(lambda: all(b"LUNA CIECA III" in c.text for c in callers), 120, "title screens")
quiet(callers)

def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []
def tree(pid):
    found = [pid]
    for child in children(pid):
        found += tree(child)
    return found
def name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return ""
def pss(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0
# The nanoseconds the processes have spent on a CPU (schedstat: exact,
# where the clock ticks of stat would round each process's share down).
def cpu_ns(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/schedstat" % pid) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total

served = [p for p in tree(sshd_pid) if p != sshd_pid]
programs = [p for p in served if name(p) != "sshd"]
daemons = [p for p in served if name(p) == "sshd"]
elapsed = [0.0]
def cpu(seconds, during=None):
    before = cpu_ns(programs), cpu_ns(daemons)
    start = time.monotonic()
    (during or pump)(seconds)
    took = 1e9 * (time.monotonic() - start) / 100.0
    elapsed[0] = time.monotonic() - start
    return (cpu_ns(programs) - before[0]) / took, (cpu_ns(daemons) - before[1]) / took
def show_cpu(what, figures):
    print("%-44s %12.1f" % ("CPU, " + what + " (% of a core)", sum(figures)))
    print("%-44s %12.1f" % ("  of which the programs'", figures[0]))

print("%-44s %12d" % ("callers", count))
print("%-44s %12.0f" % ("Pss a caller, program and its shell (kB)", sum(map(pss, programs)) / count))
print("%-44s %12.0f" % ("Pss a caller, its sshd (kB)", sum(map(pss, daemons)) / count))
show_cpu("all idle", cpu(10))

if reader:
    for c in callers: c.send(b"\r\r")
    quiet(callers)
down, up = (b"\x1b[B", b"\x1b[A") if reader else (b"j", b"k")
measured, others = callers[0], callers[1:]
latencies = []
sent = [0]
def scrolling(seconds):
    end = time.monotonic() + seconds
    tick = 0
    next_probe = time.monotonic() + 0.1
    probe_sent = None
    while time.monotonic() < end:
        # Each of the others sends a key every 100 ms, in ten groups,
        # ten Downs and then ten Ups.
        group = tick % 10
        key = down if (tick // 10) % 20 < 10 else up
        for i in range(group, len(others), 10):
            others[i].send(key)
            sent[0] += 1
        tick += 1
        slot_end = time.monotonic() + 0.01
        while time.monotonic() < slot_end:
            now = time.monotonic()
            if probe_sent is None and now >= next_probe and len(latencies) < 50:
                before = measured.received
                probe_sent = (now, before)
                measured.send(down if (len(latencies) // 10) % 2 == 0 else up)
            for k, _ in selector.select(max(0, slot_end - time.monotonic())):
                k.data.read()
            if probe_sent is not None and measured.received > probe_sent[1]:
                latencies.append(measured.last - probe_sent[0])
                probe_sent = None
                next_probe = time.monotonic() + 0.1
scrolled = cpu(8, scrolling)
show_cpu("all but one scrolling", scrolled)
print("%-44s %12d" % ("keys sent", sent[0]))
# The same a key sent (in microseconds), since the two programs' runs send
# a few more or fewer keys in their 8 s: the server's CPU and the programs'.
if sent[0]:
    a_key = elapsed[0] * 1e4 / sent[0]
    print("%-44s %12.1f" % ("CPU a key, scrolling (us)", sum(scrolled) * a_key))
    print("%-44s %12.1f" % ("  of which the program's", scrolled[0] * a_key))
if latencies:
    latencies.sort()
    print("%-44s %12.2f" % ("key to screen, median (ms)", 1000 * statistics.median(latencies)))
    print("%-44s %12.2f" % ("key to screen, 90th percentile (ms)", 1000 * latencies[int(len(latencies) * 0.9) - 1]))
for c in callers:
    try: os.kill(c.pid, 9)
    except OSError: pass
EOF

for count in ${COUNTS:-10 100 300}; do
  for program in reader less; do
    echo
    echo "== $program, $count callers"
    if [ $program = reader ]; then
      start_server "$build/src/lunacieca --idle-exit 15m $work/issue"
    else
      start_server "env LESSSECURE=1 less -z8 $work/src/F11.txt"
    fi
    python3 "$work/callers.py" "$port" "$guest" "$sshd_pid" $program "$count"
    pkill -KILL -u "$guest" 2>/dev/null || true
    sleep 1
  done
done
