#!/usr/bin/env bash
# The figures demo table through the real executable on its own virtual
# screen: started directly, the game's NEW_GAME raises figures (their
# "soldierBorn" events), a screenshot of the table area is not black, no
# search for one of the mode's models, textures or shaders fails, and
# leaving the table through the pause page ends the game with exit code 0.
# Usage: figures_table_test.sh <verbose game> <send_close> <click> <key>
set -u
game="$1"
send_close="$2"
click="$3"
key="$4"
source "$(dirname "$0")/menu_session.sh"
menu_session_enter_xvfb "$@"
title="Brivanta_Rivovid"

# Waits up to 90 s for a log line.
wait_for() { menu_session_wait_for "$1" 900; }

menu_session_start -d -skipmenu demofig -skipmenu_gamemode classic_arcade -skipmenu_player 1
wait_for "Loaded [load_demofig]"
window="$("$key" "$title" 30 - 0)" || menu_session_fail "no window"
wait_for "Event Called: NEW_GAME"
wait_for "Event Called: soldierBorn"
sleep 3
import -window "$window" "$work/figures.png" || menu_session_fail "no screenshot"
if [ -n "${ZQV_KEEP_SCREENSHOTS:-}" ]; then cp "$work/figures.png" "$ZQV_KEEP_SCREENSHOTS"/; fi
level="$(convert "$work/figures.png" -gravity center -crop 60%x40%+0+0 +repage -colorspace gray \
  -format '%[fx:int(255*mean+0.5)]' info:)"
echo "table area brightness $level"
[ "$level" -ge 8 ] || menu_session_fail "black table area"
failed="$(grep -oE 'Search failed \[[^]]*\]' "$work/game.log" |
  grep -E '\[(zombie|ice|ice_static|tower|rocket|tornado|lightning|figure_shadow|fire|exp|exp[0-9]+_atlas|health_filled|health_transparent|ammo_icon|info_icon|spark|bolt[0-9]|figure_dynamics|figure_skinning_dynamics|explosion|pointsprite)\]' || true)"
[ -z "$failed" ] || menu_session_fail "failed searches: $failed"
"$key" "$title" 10 Escape > /dev/null || menu_session_fail "no key press"
sleep 1
# The pause page's EXIT: the table is left and, started this way, the program ends.
"$click" "$title" 10 0.5 0.66 0 > /dev/null || menu_session_fail "no window to click"
menu_session_wait_end "leaving the table did not end the game"
echo "exit code $rc"
exit "$rc"
