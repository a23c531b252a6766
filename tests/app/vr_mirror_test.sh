#!/usr/bin/env bash
# The game in the simulated headset ("-vr"), by keys: the menu's table
# button, then PLAY and START on the table page, which the headset's panel
# shows in front of the table. The window mirrors the left eye: once the
# game runs it must show the table there, its wooden frame seen through and
# around the panel, not a black window.
# Usage: vr_mirror_test.sh <verbose game> <send_close> <key>
set -u
game="$1"
send_close="$2"
key="$3"
source "$(dirname "$0")/menu_session.sh"
menu_session_enter_xvfb "$@"
export ZQV_VR_RUNTIME=simulated
menu_session_start -d -vr
session_window
wait_screen menu
wait_focus table_demo
session_key Return  # the menu's table button
wait_for "Loaded [load_demo]"
wait_screen game
wait_focus ingame_button_play
session_key Return  # PLAY
wait_page ingame_play_menu
wait_focus menu_ingame_play_save
session_key Return  # START
wait_for "Event Called: NEW_GAME"
session_shot mirror
# Wood-coloured pixels above the controllers (the lowest 15% of the window).
wood="$(convert "$work/mirror.png" -gravity north -crop 100%x85%+0+0 +repage \
  -fx '(r>0.45 && g>0.2 && g<0.6 && b<0.3 && r>g+0.1) ? 1 : 0' -format '%[fx:int(mean*w*h+0.5)]' info:)"
echo "wood pixels in the mirror: $wood"
[ "$wood" -ge 200 ] || menu_session_fail "the mirror does not show the table"
menu_session_close
echo "exit code $rc"
exit "$rc"
