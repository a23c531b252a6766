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
source "$(dirname "$0")/menu_session.sh"
menu_session_enter_xvfb "$@"
menu_session_start -d
# The button sits at the window's centre; the menu is given time to draw.
window="$("$click" "Brivanta_Rivovid" 30 0.5 0.5 3000)" || menu_session_fail "no window to click"
import -window "$window" "$work/menu.png" || menu_session_fail "no screenshot"
corner="$(convert "$work/menu.png" -format '%[fx:int(255*p{6,6}.r+0.5)],%[fx:int(255*p{6,6}.g+0.5)],%[fx:int(255*p{6,6}.b+0.5)]' info:)"
sleep 1
menu_session_close
grep -v "cXD3D\]GL_" "$work/game.log"
echo "top-left pixel: $corner, exit code $rc"
[ "$rc" -eq 0 ] || exit 1
[ "$corner" = "255,0,0" ] || { echo "the menu's background is not on screen"; exit 1; }
grep -qF "ArithmeticExpression]button_play_demo" "$work/game.log" || { echo "the click did not reach the button"; exit 1; }
exit 0
