#!/usr/bin/env bash
# The issue offered over SSH with the drop-in of packaging/ssh, by OpenSSH's
# own sshd: a private server on 127.0.0.1 and a free port with host keys of
# its own, the drop-in included as it is shipped but for the guest's name
# (an account made for this run and removed after it), the forced command's
# paths (this build's reader and sample issue) and the keepalive's time
# (short, so that a dropped caller is let go within seconds).  OpenSSH's ssh
# connects from tmux panes, with a pty (ssh -tt):
# - the caller sees the intro and, after Enter, the title screen;
# - a command asked for (/bin/sh -c id) still gets the reader, and so does a
#   caller without a terminal, who is told so and gets no shell;
# - forwarding a local or a remote port, and sftp, are refused;
# - a connection dropped mid-intro or mid-scroll (its client stopped, so
#   that nothing answers the server's keepalives) leaves no process of the
#   guest once the keepalive's time is over;
# - twenty callers at once each reach the title screen.
# Needs root (it makes the guest account and starts sshd), sshd and ssh;
# skips (status 77) without them.
#   sshd.sh PROGRAM TESTS_DIR DROP_IN SAMPLE_ISSUE
. "$(dirname "$0")/lib.sh"
DROP_IN=$3
ISSUE=$4
SSHD=/usr/sbin/sshd
[ "$(id -u)" = 0 ] || { echo "SKIP: the sshd test makes an account and needs root"; exit 77; }
for tool in "$SSHD" ssh sftp useradd userdel pgrep; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

GUEST=lcssh$$
KEEPALIVE_INTERVAL=1
KEEPALIVE_COUNT=3
sshd_pid=
stopped_clients=()
finish() {
  local pid
  for pid in ${stopped_clients[@]+"${stopped_clients[@]}"}; do
    kill -CONT "$pid" 2>/dev/null || true
  done
  [ -z "$sshd_pid" ] || kill "$sshd_pid" 2>/dev/null || true
  tm kill-server >/dev/null 2>&1 || true
  pkill -KILL -u "$GUEST" 2>/dev/null || true
  if id "$GUEST" >/dev/null 2>&1; then
    flock /tmp/lunacieca-dpkg.lock userdel "$GUEST" 2>/dev/null || true
  fi
  cleanup
}
trap finish EXIT

# The guest: no password, a shell that can run the forced command.
flock /tmp/lunacieca-dpkg.lock useradd -M -N -d / -s /bin/sh -p '' "$GUEST" ||
  fail "cannot make the account $GUEST"

# The drop-in as shipped, for this guest, this build and a short keepalive.
grep -q '^Match User lunacieca$' "$DROP_IN" || fail "the drop-in has no Match User lunacieca"
grep -q 'ForceCommand /usr/bin/lunacieca --idle-exit 15m /usr/share/lunacieca/issue$' "$DROP_IN" ||
  fail "the drop-in's forced command is not the installed reader on the installed issue"
sed -e "s|^Match User lunacieca\$|Match User $GUEST|" \
    -e "s|/usr/bin/lunacieca |$PROGRAM |" -e "s| /usr/share/lunacieca/issue\$| $ISSUE|" \
    -e "s|ClientAliveInterval .*|ClientAliveInterval $KEEPALIVE_INTERVAL|" \
    -e "s|ClientAliveCountMax .*|ClientAliveCountMax $KEEPALIVE_COUNT|" \
    "$DROP_IN" >"$WORK/lunacieca.conf"
chmod 755 "$WORK"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
ssh-keygen -q -t ed25519 -N '' -f "$WORK/host_key" </dev/null || fail "cannot make a host key"
# As Debian's own sshd_config but private: its port, its keys, no PAM (the
# guest's empty password is read from the shadow file), the caller's
# locale accepted, sftp offered.
cat >"$WORK/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $WORK/host_key
PidFile $WORK/sshd.pid
UsePAM no
PermitRootLogin no
AuthorizedKeysFile none
PrintMotd no
PrintLastLog no
AllowUsers $GUEST
AcceptEnv LANG LC_*
Subsystem sftp /usr/lib/openssh/sftp-server
Include $WORK/lunacieca.conf
EOF
mkdir -p /run/sshd
"$SSHD" -t -f "$WORK/sshd_config" || fail "sshd refuses the configuration with the drop-in"
"$SSHD" -D -e -f "$WORK/sshd_config" 2>"$WORK/sshd.log" &
sshd_pid=$!
listening() { python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null; }
wait_until listening

# The caller's client: no configuration, keys or agent of this machine.
client=(-F /dev/null -p "$port" -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null
        -o GlobalKnownHostsFile=/dev/null -o LogLevel=ERROR -o BatchMode=yes
        -o PubkeyAuthentication=no -o IdentitiesOnly=yes -o IdentityFile=none
        -o IdentityAgent=none -o GSSAPIAuthentication=no -o SendEnv=LC_ALL)
quoted_client=$(printf ' %q' "${client[@]}")

# caller NAME [ARGUMENT...]: ssh -tt to the guest in a new tmux session NAME
# of 80 x 25, its output kept in WORK/NAME.out.
caller() {
  local name=$1
  shift
  local command="env LC_ALL=C.UTF-8 TERM=xterm-256color ssh -tt$quoted_client $GUEST@127.0.0.1"
  local argument
  for argument in "$@"; do command+=" $(printf %q "$argument")"; done
  tm new-session -d -x 80 -y 25 -s "$name" "$command; sleep 600"
  tm pipe-pane -O -t "$name" "cat >>$(printf %q "$WORK/$name.out")"
}
shows_in() { tm capture-pane -p -t "$1" | grep -qF -- "$2"; }
# The intro's half blocks, or the title screen.
in_intro() { shows_in "$1" "▀"; }
on_title_screen() { shows_in "$1" "LUNA CIECA III"; }
guest_processes() { pgrep -u "$GUEST" >/dev/null; }
no_guest_process() { ! guest_processes; }
# Waits for the guest's processes to end (10 s at most).
expect_no_guest() {
  local tries=0
  while guest_processes; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] || fail "$1: the guest's processes are left: $(pgrep -a -u "$GUEST")"
    sleep 0.05
  done
}
# The process id of the ssh client in session NAME.
client_of() {
  pgrep -n -P "$(tm display-message -p -t "$1" '#{pane_pid}')" -f -- "-p $port .*$GUEST@127.0.0.1"
}

# The title screen after Enter.
caller one
wait_until in_intro one
tm send-keys -t one Enter
wait_until on_title_screen one
shows_in one "uid=" && fail "a shell answered"
tm send-keys -t one Escape
expect_no_guest "after Esc"
tm kill-session -t one

# A command asked for gets the reader all the same.
caller command /bin/sh -c id
wait_until in_intro command
shows_in command "uid=" && fail "the command asked for ran"
tm send-keys -t command Enter
wait_until on_title_screen command
tm send-keys -t command Escape
expect_no_guest "after the command's Esc"
tm kill-session -t command
# Without a terminal the reader says so, and nothing else runs.
status=0
ssh -T "${client[@]}" "$GUEST@127.0.0.1" id >"$WORK/no_tty.out" 2>"$WORK/no_tty.err" </dev/null ||
  status=$?
[ $status -ne 0 ] || fail "without a terminal the forced command ended well"
grep -q "uid=" "$WORK/no_tty.out" && fail "without a terminal the command asked for ran"
grep -qi "terminal" "$WORK/no_tty.err" || fail "without a terminal, no word of it: $(cat "$WORK/no_tty.err")"

# Forwarding refused: a remote port is never listened to, and a local port
# leads nowhere (the channel is refused, the connection closed unanswered).
status=0
timeout 20 ssh -N -o ExitOnForwardFailure=yes -R 0:127.0.0.1:"$port" "${client[@]}" \
  "$GUEST@127.0.0.1" </dev/null >"$WORK/remote.out" 2>&1 || status=$?
if [ $status -eq 0 ] || [ $status -eq 124 ]; then fail "remote forwarding was not refused ($status)"; fi
local_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
ssh -N -L "127.0.0.1:$local_port:127.0.0.1:$port" "${client[@]}" "$GUEST@127.0.0.1" \
  </dev/null >"$WORK/local.out" 2>&1 &
forwarder=$!
forwarded() { python3 -c "import socket; socket.create_connection(('127.0.0.1', $local_port), 1)" 2>/dev/null; }
wait_until forwarded
answer=$(python3 - "$local_port" <<'EOF'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), 5)
s.settimeout(5)
try:
    print(s.recv(100).decode("ascii", "replace"))
except socket.timeout:
    print("(no answer)")
EOF
)
kill "$forwarder" 2>/dev/null || true
wait "$forwarder" 2>/dev/null || true
case $answer in *SSH-*) fail "a local forward reached the server's port: $answer" ;; esac
# sftp: the subsystem is the forced command too, which is no sftp server.
status=0
timeout 20 sftp -b - "${client[@]/-p/-P}" "$GUEST@127.0.0.1" <<<"ls /" >"$WORK/sftp.out" 2>&1 ||
  status=$?
if [ $status -eq 0 ] || [ $status -eq 124 ]; then fail "sftp was not refused ($status)"; fi
pgrep -f sftp-server >/dev/null && pgrep -u "$GUEST" -f sftp-server >/dev/null &&
  fail "an sftp server runs for the guest"
expect_no_guest "after sftp"

# dropped NAME: the client of session NAME stops answering; once the
# keepalive's time is over (and a little more), no process of the guest
# is left.
dropped() {
  local pid
  pid=$(client_of "$1") || fail "no client in $1"
  kill -STOP "$pid"
  stopped_clients+=("$pid")
  sleep $((KEEPALIVE_INTERVAL * KEEPALIVE_COUNT))
  local tries=0
  while guest_processes; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "$1: the guest's processes outlived the keepalive: $(pgrep -a -u "$GUEST")"
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  tm kill-session -t "$1"
}
caller intro
wait_until in_intro intro
wait_until guest_processes
dropped intro
caller scroll
wait_until in_intro scroll
tm send-keys -t scroll Enter
wait_until on_title_screen scroll
tm send-keys -t scroll Enter Enter
for _ in 1 2 3 4 5 6 7 8; do tm send-keys -t scroll PgDn Down Down; done
dropped scroll

# Twenty callers at once, let in a few at a time as the server's limit on
# half-done logins from one address wants.
names=()
for n in $(seq 1 20); do
  caller "many$n"
  names+=("many$n")
  if [ $((n % 5)) -eq 0 ]; then
    for name in "${names[@]: -5}"; do wait_until in_intro "$name"; done
  fi
done
[ "$(pgrep -c -u "$GUEST" -x "$(basename "$PROGRAM")")" -eq 20 ] ||
  fail "not 20 readers: $(pgrep -a -u "$GUEST")"
for name in "${names[@]}"; do tm send-keys -t "$name" Enter; done
for name in "${names[@]}"; do wait_until on_title_screen "$name"; done
for name in "${names[@]}"; do tm send-keys -t "$name" Escape; done
expect_no_guest "after twenty Esc"
echo PASS
