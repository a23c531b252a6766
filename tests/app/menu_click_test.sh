#!/usr/bin/env bash
# Starts the game (with its INFO lines) on its own virtual screen, waits for
# the main menu, takes a screenshot of its window, clicks the menu's
# "button_play_demo" through XTest and closes the game. Expects the
# screenshot's top-left corner in the background picture's red, and the
# button's script to have printed the button's name.
# Usage: menu_click_test.sh <verbose game> <send_close> <click>
set -u
game="$1"
send_close="$2"
click="$3"
if [ -z "${ZQV_INSIDE_XVFB:-}" ]; then
  if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null; then
    echo "xvfb-run or imagemagick missing"
    exit 77
  fi
  ZQV_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The game reads its packages from Content/ in the folder it runs in.
cd "$(dirname "$game")"
export HOME="$work" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
"$game" -d >"$work/game.log" 2>&1 &
pid=$!
fail() {
  echo "$1"
  kill "$pid" 2>/dev/null
  wait "$pid"
  cat "$work/game.log"
  exit 1
}
# The button sits at the window's centre; the menu is given time to draw.
window="$("$click" "Brivanta_Rivovid" 30 0.5 0.5 3000)" || fail "no window to click"
import -window "$window" "$work/menu.png" || fail "no screenshot"
corner="$(convert "$work/menu.png" -format '%[fx:int(255*p{6,6}.r+0.5)],%[fx:int(255*p{6,6}.g+0.5)],%[fx:int(255*p{6,6}.b+0.5)]' info:)"
sleep 1
"$send_close" "Brivanta_Rivovid" 10 || fail "no close request"
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the game did not end after the close request"
wait "$pid"
rc=$?
cat "$work/game.log" | grep -v "cXD3D\]GL_"
echo "top-left pixel: $corner, exit code $rc"
[ "$rc" -eq 0 ] || exit 1
[ "$corner" = "255,0,0" ] || { echo "the menu's background is not on screen"; exit 1; }
grep -qF "ArithmeticExpression]button_play_demo" "$work/game.log" || { echo "the click did not reach the button"; exit 1; }
exit 0
