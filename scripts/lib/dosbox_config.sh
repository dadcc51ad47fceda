# shellcheck shell=bash
# The one way the tests and scripts write a DOSBox configuration; sourced
# by each of them.

# write_dosbox_config FILE COMMANDS [SECTION.KEY=VALUE...]: a configuration
# in FILE that runs the DOS commands COMMANDS (a line each) and exits.  It
# reads no configuration of the user's, has no sound devices, takes key
# codes as scan codes, runs an S3 SVGA card at DOSBox's automatic speed and
# keeps its captures beside FILE; each SECTION.KEY=VALUE sets one more
# setting or replaces one of these.
write_dosbox_config() {
  local file=$1 commands=$2
  shift 2
  local settings=(
    sdl.fullscreen=false sdl.output=surface sdl.usescancodes=true
    dosbox.machine=svga_s3 "dosbox.captures=$(dirname "$file")/capture"
    cpu.cycles=auto
    mixer.nosound=true
    speaker.pcspeaker=false speaker.tandy=off speaker.disney=false
    sblaster.sbtype=none gus.gus=false midi.mpu401=none midi.mididevice=none
    "$@")
  local -A value=()
  local -a names=()
  local setting name section
  for setting in "${settings[@]}"; do
    name=${setting%%=*}
    [ -n "${value[$name]+set}" ] || names+=("$name")
    value[$name]=${setting#*=}
  done
  {
    # The sections in the order they first come, each with its settings.
    for section in $(printf '%s\n' "${names[@]%%.*}" | awk '!seen[$0]++'); do
      echo "[$section]"
      for name in "${names[@]}"; do
        [ "${name%%.*}" != "$section" ] || echo "${name#*.}=${value[$name]}"
      done
    done
    echo "[autoexec]"
    printf '%s\n' "$commands" exit
  } >"$file"
}
