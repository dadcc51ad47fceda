#!/usr/bin/env bash
# The installed desktop entry started as a file manager's "Open with" does
# it on a folder: its Exec line with %f replaced by the folder, as one
# argument, from the home folder.  On a private X server (Xvfb) the window
# comes up with the entry's StartupWMClass as its class, and after Enter
# (held through the intro), Enter and Enter it shows the first article of
# that folder as `lunacieca --picture` draws it; Esc ends it with status 0.
#   desktop_entry.sh BUILD_DIR
set -eu

BUILD=$1
. "$(dirname "$0")/x_display.sh"
need_tools Xvfb xdotool xprop import compare

PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$WORK/install.log")"
desktop=$PREFIX/share/applications/lunacieca.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[[ $exec_line == *" --window "* ]] || { echo "SKIP: the build has no window ($exec_line)"; exit 77; }
window_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")

# An issue of its own, in a folder whose name has a blank: its first
# article is not the sample issue's.
FOLDER="$WORK/Il mio numero"
mkdir "$FOLDER"
for i in $(seq 1 30); do printf 'Articolo di prova, riga %02d\r\n' "$i"; done >"$FOLDER/F11.LC"

open_display
unset SDL_VIDEO_X11_WMCLASS

# The launcher's work: the program by name on the PATH, %f the folder.
command=()
for word in $exec_line; do
  if [ "$word" = %f ]; then command+=("$FOLDER"); else command+=("$word"); fi
done
cd "$WORK"
PATH=$PREFIX/bin:$PATH HOME=$WORK XDG_CONFIG_HOME=$WORK "${command[@]}" >"$WORK/out" 2>"$WORK/err" &
READER_PID=$!
find_window --class "^$window_class\$"
[ "$(xprop -id "$WINDOW" WM_CLASS)" = "WM_CLASS(STRING) = \"$window_class\", \"$window_class\"" ] ||
  fail "the window's class: $(xprop -id "$WINDOW" WM_CLASS)"

# The pictures the window must show, drawn by --picture at the window's
# size after the same keys.
reference() {
  PATH=$PREFIX/bin:$PATH lunacieca --picture "$WORK/$1.png" --keys "$2" \
    --size "${WIDTH}x${HEIGHT}" "$FOLDER" || fail "--picture could not draw $1"
}
reference title Enter
reference article "Enter Enter Enter"
# Enter held ends the intro once it runs.
wait_until intro_running
xdotool keydown Return
wait_until shows title
xdotool keyup Return
xdotool key Return
xdotool key Return
wait_until shows article

esc_ends_reader
echo "PASS: $exec_line on a folder: window class $window_class, its first article"
