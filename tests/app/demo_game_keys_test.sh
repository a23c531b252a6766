#!/usr/bin/env bash
# The demo game played through the real executable on its own virtual
# screen, by clicks and keys through XTest as a person would: the table from
# the menu, PLAY and START, the plunger, a flipper, pause and resume, EXIT on
# the pause page back to the menu and the menu's exit. A screenshot after
# each step must show something in the table's area (not a black frame);
# the game must end with exit code 0. Each step waits for what the game logs
# when it arrived (a page shown, a script event), each screenshot is of a
# frame drawn after it.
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

# Mean brightness (0-255) of the middle of the window, where the table is.
table_area() {
  convert "$1" -gravity center -crop 60%x40%+0+0 +repage -colorspace gray -format '%[fx:int(255*mean+0.5)]' info:
}
step=0
shot() {
  step=$((step + 1))
  session_shot "$step-$1"
  local level
  level="$(table_area "$work/$step-$1.png")"
  echo "$step $1: table area brightness $level"
  [ "$level" -ge 8 ] || menu_session_fail "black table area after $1"
}

if [ "$mode" = "direct" ]; then
  menu_session_start -d -skipmenu demo -skipmenu_gamemode classic_arcade -skipmenu_player 1
  wait_for "Loaded [load_demo]"
  session_window
  wait_for "Event Called: NEW_GAME"
  shot started
  session_key Escape
  wait_page ingame_pause_menu
  shot paused
  # The pause page's EXIT: the table is left and, started this way, the program ends.
  session_click 0.5 0.66
  menu_session_wait_end "leaving the table did not end the game"
  echo "exit code $rc"
  exit "$rc"
fi

menu_session_start -d
session_window
wait_screen menu
wait_page main_menu
session_click 0.5 0.4  # the menu's table button
wait_for "Loaded [load_demo]"
wait_screen game
wait_page ingame_menu
shot attract
session_click 0.5 0.66  # PLAY
wait_page ingame_play_menu
session_click 0.5 0.75  # START
wait_for "Event Called: NEW_GAME"
shot started
session_key Return 10  # the plunger, pulled for ten frames
wait_for "Event Called: kilovo_elore"
shot launched
session_key Shift_L 5  # the left flipper
wait_for "flipper_up is play"
shot flipper
session_key Escape  # pause
wait_page ingame_pause_menu
shot paused
session_key Escape  # resume
wait_page_hidden ingame_pause_menu
shot resumed
session_key Escape
wait_page ingame_pause_menu
session_click 0.5 0.66  # EXIT on the pause page: back to the menu
wait_screen menu
wait_page main_menu
shot menu
session_click 0.5 0.875  # the menu's exit
menu_session_wait_end "the menu's exit did not end the game"
grep -v "cXD3D\]GL_" "$game_log" | grep -E "UNKNOWN|INVALID ELEMENT|Load failed" && {
  echo "the log has unknown controls, invalid elements or failed loads"
  exit 1
}
echo "exit code $rc"
exit "$rc"
