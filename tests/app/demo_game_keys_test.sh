#!/usr/bin/env bash
# The demo game played through the real executable on its own virtual
# screen, by clicks and keys through XTest as a person would: the table from
# the menu, PLAY and START, the plunger, a flipper, pause and resume, EXIT on
# the pause page back to the menu and the menu's exit. A screenshot after
# each step must show something in the table's area (not a black frame);
# the game must end with exit code 0. Each step waits for the log line that
# shows it arrived.
# With "direct" as the fifth argument the game starts itself instead
# ("-skipmenu demo -skipmenu_gamemode classic_arcade -skipmenu_player 1"):
# a game without any input, and leaving the table ends the program.
# Usage: demo_game_keys_test.sh <verbose game> <send_close> <click> <key> [direct]
set -u
game="$1"
send_close="$2"
click="$3"
key="$4"
mode="${5:-menu}"
source "$(dirname "$0")/menu_session.sh"
menu_session_enter_xvfb "$@"
title="Brivanta_Rivovid"

# Mean brightness (0-255) of the middle of the window, where the table is.
table_area() {
  convert "$1" -gravity center -crop 60%x40%+0+0 +repage -colorspace gray -format '%[fx:int(255*mean+0.5)]' info:
}
step=0
shot() {
  step=$((step + 1))
  sleep 1
  import -window "$window" "$work/$step-$1.png" || menu_session_fail "no screenshot after $1"
  if [ -n "${ZQV_KEEP_SCREENSHOTS:-}" ]; then cp "$work/$step-$1.png" "$ZQV_KEEP_SCREENSHOTS"/; fi
  local level
  level="$(table_area "$work/$step-$1.png")"
  echo "$step $1: table area brightness $level"
  [ "$level" -ge 8 ] || menu_session_fail "black table area after $1"
}
press() { "$click" "$title" 10 "$1" "$2" 0 > /dev/null || menu_session_fail "no window to click"; }
type_key() { "$key" "$title" 10 "$1" > /dev/null || menu_session_fail "no key press"; }

if [ "$mode" = "direct" ]; then
  menu_session_start -d -skipmenu demo -skipmenu_gamemode classic_arcade -skipmenu_player 1
  wait_for "Loaded [load_demo]"
  window="$("$key" "$title" 30 - 0)" || menu_session_fail "no window"
  wait_for "Event Called: NEW_GAME"
  shot started
  type_key Escape
  shot paused
  # The pause page's EXIT: the table is left and, started this way, the program ends.
  press 0.5 0.66
  menu_session_wait_end "leaving the table did not end the game"
  echo "exit code $rc"
  exit "$rc"
fi

menu_session_start -d
window="$("$click" "$title" 30 0.02 0.98 3000)" || menu_session_fail "no window to click"
press 0.5 0.5  # the menu's table button
wait_for "Loaded [load_demo]"
shot attract
press 0.5 0.66  # PLAY
sleep 1
press 0.5 0.75  # START
wait_for "Event Called: NEW_GAME"
shot started
type_key Return  # the plunger
wait_for "Event Called: kilovo_elore"
shot launched
type_key Shift_L  # the left flipper
wait_for "flipper_up is play"
shot flipper
type_key Escape  # pause
shot paused
type_key Escape  # resume
shot resumed
type_key Escape
sleep 1
press 0.5 0.66  # EXIT on the pause page: back to the menu
sleep 3
shot menu
press 0.5 0.66  # the menu's exit
menu_session_wait_end "the menu's exit did not end the game"
grep -v "cXD3D\]GL_" "$work/game.log" | grep -E "UNKNOWN|INVALID ELEMENT|Load failed" && {
  echo "the log has unknown controls, invalid elements or failed loads"
  exit 1
}
echo "exit code $rc"
exit "$rc"
