#!/usr/bin/env bash
# The figures demo table through the real executable on its own virtual
# screen: started directly, the game's NEW_GAME raises figures (their
# "soldierBorn" events), a screenshot of the table area is not black, no
# search for one of the mode's models, textures or shaders fails, and
# leaving the table through the pause page ends the game with exit code 0.
# The screenshot is of a frame drawn after the first figure was born.
# Usage: figures_table_test.sh <verbose game> <send_close> <click> <key>
set -u
game="$1"
send_close="$2"
click="$3"
key="$4"
source "$(dirname "$0")/menu_session.sh"
menu_session_enter_xvfb "$@"

menu_session_start -d -skipmenu demofig -skipmenu_gamemode classic_arcade -skipmenu_player 1
wait_for "Loaded [load_demofig]"
session_window
wait_for "Event Called: NEW_GAME"
wait_for "Event Called: soldierBorn"
session_shot figures
level="$(convert "$work/figures.png" -gravity center -crop 60%x40%+0+0 +repage -colorspace gray \
  -format '%[fx:int(255*mean+0.5)]' info:)"
echo "table area brightness $level"
[ "$level" -ge 8 ] || menu_session_fail "black table area"
session_key Escape
wait_page ingame_pause_menu
# The pause page's EXIT: the table is left and, started this way, the program ends.
session_click 0.5 0.66
menu_session_wait_end "leaving the table did not end the game"
# The whole log, searches after the screenshot too.
failed="$(grep -oE 'Search failed \[[^]]*\]' "$game_log" |
  grep -E '\[(zombie|ice|ice_static|tower|rocket|tornado|lightning|figure_shadow|fire|exp|exp[0-9]+_atlas|health_filled|health_transparent|ammo_icon|info_icon|spark|bolt[0-9]|figure_dynamics|figure_skinning_dynamics|explosion|pointsprite)\]' || true)"
[ -z "$failed" ] || { echo "failed searches: $failed"; exit 1; }
echo "exit code $rc"
exit "$rc"
