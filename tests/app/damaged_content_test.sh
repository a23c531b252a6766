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
if [ -z "${ZQV_INSIDE_XVFB:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run missing"
    exit 77
  fi
  ZQV_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@"
fi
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
# The deadlines are the end-to-end tests' own (tests/app/menu_session.sh).
deadline_seconds="${ZQV_WAIT_SECONDS:-120}"
# The game's first window, if it ever shows one (xwininfo lists it by name).
window_shown() { command -v xwininfo >/dev/null && xwininfo -root -tree 2>/dev/null | grep -qF '"Brivanta'; }
# wait_end <seconds> [window]: true once the game has ended; false when it
# is still running after the seconds (or, with "window", has shown one).
wait_end() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    [ "${2:-}" = window ] && window_shown && return 1
    sleep 0.1
  done
}
if ! wait_end "$deadline_seconds" window; then
  echo "still running with a window shown, or after $deadline_seconds s: asking it to close"
  "$send_close" "Brivanta" 5
  if ! wait_end "$deadline_seconds"; then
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
exit 0
