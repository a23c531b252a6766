#!/usr/bin/env bash
# own_screen.sh <command...>: runs the command on a virtual X screen of its
# own, so no window of a test running beside it takes its keyboard focus
# (the game pauses when its window loses the focus). Without Xvfb the
# command runs on the display it was given.
set -u
if ! command -v Xvfb >/dev/null; then
  exec "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/screen.sh"
dir="$(mktemp -d)"
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "$test_screen" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
stop() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap 'stop; exit 143' TERM INT
# Xvfb writes the display number once it accepts clients; it closes the pipe
# unwritten when it fails to start.
number=""
read -r -t 120 number <"$dir/display"
if [ -z "$number" ]; then
  echo "own_screen.sh: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  stop
  exit 1
fi
DISPLAY=":$number" "$@"
rc=$?
stop
exit "$rc"
