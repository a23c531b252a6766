#!/usr/bin/env bash
# Starts the game (with its INFO lines) on its own virtual screen, waits for
# the main menu, takes a screenshot of its window, clicks the menu's
# "button_play_demo" through XTest and closes the game. Expects the
# screenshot's top-left corner in the background picture's red, the
# button's script to have printed the button's name and shown the magenta
# "DEMO" sign (counted on a second screenshot), and the first start to have
# written "settings.xml" with the menu's values into the save folder.
# Usage: menu_click_test.sh <verbose game> <send_close> <click>
set -u
game="$1"
send_close="$2"
click="$3"
source "$(dirname "$0")/menu_session.sh"
menu_session_enter_xvfb "$@"
menu_session_start -d
# The menu is given time to draw; a first click on the bare background (which
# answers nothing) finds the window, so the screenshot before the button's
# click is taken before it.
window="$("$click" "Brivanta_Rivovid" 30 0.02 0.98 3000)" || menu_session_fail "no window to click"
import -window "$window" "$work/menu.png" || menu_session_fail "no screenshot"
# The button sits at the window's centre.
"$click" "Brivanta_Rivovid" 30 0.5 0.5 0 > /dev/null || menu_session_fail "no window to click"
corner="$(convert "$work/menu.png" -format '%[fx:int(255*p{6,6}.r+0.5)],%[fx:int(255*p{6,6}.g+0.5)],%[fx:int(255*p{6,6}.b+0.5)]' info:)"
sleep 2
import -window "$window" "$work/clicked.png" || menu_session_fail "no second screenshot"
menu_session_close
if [ -n "${ZQV_KEEP_SCREENSHOTS:-}" ]; then cp "$work/menu.png" "$work/clicked.png" "$ZQV_KEEP_SCREENSHOTS"/; fi
magenta_pixels() {
  convert "$1" -fx "(r>0.9 && g<0.1 && b>0.9) ? 1 : 0" -format '%[fx:int(mean*w*h+0.5)]' info:
}
sign_before="$(magenta_pixels "$work/menu.png")"
sign_after="$(magenta_pixels "$work/clicked.png")"
settings="$(find "$work" -name settings.xml | head -n 1)"
grep -v "cXD3D\]GL_" "$work/game.log"
echo "top-left pixel: $corner, sign pixels before/after: $sign_before/$sign_after, settings: ${settings:-none}, exit code $rc"
[ "$rc" -eq 0 ] || exit 1
[ "$corner" = "255,0,0" ] || { echo "the menu's background is not on screen"; exit 1; }
grep -qF "ArithmeticExpression]button_play_demo" "$work/game.log" || { echo "the click did not reach the button"; exit 1; }
if [ "$sign_before" -ge 50 ] || [ "$sign_after" -le 1000 ]; then
  echo "the click did not show the sign"
  exit 1
fi
[ -n "$settings" ] || { echo "no settings.xml in the save folder"; exit 1; }
cat "$settings"
grep -qF '<string name="menu_player_name" value="Player"/>' "$settings" || { echo "the settings lack the menu's values"; exit 1; }
grep -qF '<float name="menu_music_volume" value="0.8000"/>' "$settings" || { echo "the settings lack the menu's values"; exit 1; }
exit 0
