#!/usr/bin/env bash
# Runs a command on an X display of its own with a window manager, as on a
# desktop: a virtual X server (Xvfb) of the given size on the first free
# display and openbox managing it, both stopped when the command ends. Its
# status is the command's. For the tests of what a window manager does that
# the offscreen platform does not: frame a window some time after it is
# shown, so that a window placed in between must not lose its title bar.
#
# Usage: with-x11.sh WIDTHxHEIGHT COMMAND [ARG...]
set -u
size=${1:?WIDTHxHEIGHT}
shift
work=$(mktemp -d)
xpid="" wmpid=""
cleanup() {
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server writes the number of the display it took once it listens.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "${size}x24" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "with-x11.sh: the X server did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -1 "$work/display")"

# openbox runs its start-up command once it manages the screen.
HOME="$work" openbox --sm-disable --startup "touch $work/managed" >"$work/openbox.log" 2>&1 &
wmpid=$!
for _ in $(seq 1 200); do
  [ -e "$work/managed" ] && break
  kill -0 "$wmpid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -e "$work/managed" ]; then
  echo "with-x11.sh: the window manager did not start:" >&2
  cat "$work/openbox.log" >&2
  exit 1
fi

QT_QPA_PLATFORM=xcb "$@"
