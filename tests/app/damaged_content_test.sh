#!/usr/bin/env bash
# Starts the game in a folder whose Content/ package is empty, cut short or
# missing, and expects it to end by itself with a non-zero exit code and the
# reason in its output. Should it ever show a window instead (or still run
# at the deadline), a close request as a window manager sends it must end
# it.
# Usage: damaged_content_test.sh <game> <send_close> <package> <empty|truncated|missing>
set -u
game="$1"
send_close="$2"
package="$3"
damage="$4"
source "$(dirname "$0")/screen.sh"
if [ -z "${ZQV_INSIDE_XVFB:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run missing"
    exit 77
  fi
  ZQV_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 $test_screen -noreset" bash "$0" "$@"
fi
# The waits and their deadline are the end-to-end tests' own.
source "$(dirname "$0")/menu_session.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game"
cp "$game" "$work/game/"
case "$damage" in
  empty) mkdir "$work/game/Content" && : >"$work/game/Content/base.ask" ;;
  truncated) mkdir "$work/game/Content" && head -c "$(($(stat -c %s "$package") / 2))" "$package" >"$work/game/Content/base.ask" ;;
  missing) ;;
  *) echo "unknown damage $damage"; exit 2 ;;
esac
cd "$work/game" || exit 1
export HOME="$work" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
"./$(basename "$game")" >"$work/game.log" 2>&1 &
pid=$!
# The game's first window, if it ever shows one (xwininfo lists it by name).
window_shown() { command -v xwininfo >/dev/null && xwininfo -root -tree 2>/dev/null | grep -qF '"Brivanta'; }
# wait_end [window]: true once the game has ended; false when it is still
# running at the deadline (or, with "window", has shown one: looked for
# once a second while it runs).
wait_end() {
  local deadline=$((SECONDS + session_deadline))
  until await_end_of "$pid" 1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    [ "${1:-}" = window ] && window_shown && return 1
  done
  return 0
}
if ! wait_end window; then
  echo "still running with a window shown, or after $session_deadline s: asking it to close"
  "$send_close" "Brivanta" 5
  if ! wait_end; then
    echo "the game did not end"
    kill -9 "$pid"
    wait "$pid"
    grep -v "cXD3D\]GL_" "$work/game.log"
    exit 1
  fi
fi
wait "$pid"
rc=$?
grep -v "cXD3D\]GL_" "$work/game.log"
echo "exit code $rc"
[ "$rc" -ne 0 ] || { echo "a game without its content ended as if all went well"; exit 1; }
grep -qF "Cannot start:" "$work/game.log" || { echo "the output does not say why"; exit 1; }
grep -qE "Content/|engine_config.xml" "$work/game.log" || { echo "the reason names no file"; exit 1; }
# A sanitizer's exit code would pass for the expected failure: its report must not.
if grep -qE "^(==[0-9]+==)?(ERROR|WARNING): [A-Za-z]+Sanitizer|runtime error:" "$work/game.log"; then
  echo "a sanitizer report"
  exit 1
fi
exit 0
