#!/usr/bin/env bash
# Starts the game on its own virtual screen, waits for the main menu and
# takes a screenshot, presses the down arrow through XTest and takes another.
# The key focus (the cyan frame) starts on the upper button and must be on
# the lower one afterwards: the frame's pixels are counted around each.
# Usage: menu_keys_test.sh <game> <send_close> <key>
set -u
game="$1"
send_close="$2"
key="$3"
if [ -z "${ZQV_INSIDE_XVFB:-}" ]; then
  if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null; then
    echo "xvfb-run or imagemagick missing"
    exit 77
  fi
  ZQV_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$(dirname "$game")"
export HOME="$work" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
"$game" >"$work/game.log" 2>&1 &
pid=$!
fail() {
  echo "$1"
  kill "$pid" 2>/dev/null
  wait "$pid"
  grep -v "cXD3D\]GL_" "$work/game.log"
  exit 1
}
# Cyan frame pixels in a band of the window: rows from y0 to y1 (fractions).
frame_pixels() {
  local picture="$1" y0="$2" y1="$3"
  convert "$picture" -fx "(j>=$y0*h && j<$y1*h && r<0.45 && g>0.8 && b>0.8) ? 1 : 0" \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
window="$("$key" "Brivanta_Rivovid" 30 - 3000)" || fail "no window"
import -window "$window" "$work/before.png" || fail "no screenshot"
"$key" "Brivanta_Rivovid" 5 Down >/dev/null || fail "no key press"
sleep 2
import -window "$window" "$work/after.png" || fail "no second screenshot"
"$send_close" "Brivanta_Rivovid" 10 || fail "no close request"
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the game did not end after the close request"
wait "$pid"
rc=$?
# The upper button is centred at half the height, the lower one at 0.66.
upper_before="$(frame_pixels "$work/before.png" 0.38 0.58)"
lower_before="$(frame_pixels "$work/before.png" 0.58 0.78)"
upper_after="$(frame_pixels "$work/after.png" 0.38 0.58)"
lower_after="$(frame_pixels "$work/after.png" 0.58 0.78)"
echo "frame pixels upper/lower: before $upper_before/$lower_before, after $upper_after/$lower_after; exit code $rc"
if [ -n "${ZQV_KEEP_SCREENSHOTS:-}" ]; then cp "$work/before.png" "$work/after.png" "$ZQV_KEEP_SCREENSHOTS"/; fi
[ "$rc" -eq 0 ] || exit 1
[ "$upper_before" -gt 200 ] && [ "$lower_before" -lt 50 ] || { echo "the focus does not start on the upper button"; exit 1; }
[ "$lower_after" -gt 200 ] && [ "$upper_after" -lt 50 ] || { echo "the down arrow did not move the focus"; exit 1; }
exit 0
