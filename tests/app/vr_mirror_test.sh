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
title="Brivanta_Rivovid"
window="$("$key" "$title" 30 - 3000)" || menu_session_fail "no window"
type_key() {
  "$key" "$title" 10 "$1" >/dev/null || menu_session_fail "no key press"
  sleep 0.7
}
type_key Return  # the menu's table button
wait_for "Loaded [load_demo]"
sleep 2
type_key Return  # PLAY
type_key Return  # START
wait_for "Event Called: NEW_GAME"
sleep 2
import -window "$window" "$work/mirror.png" || menu_session_fail "no screenshot"
if [ -n "${ZQV_KEEP_SCREENSHOTS:-}" ]; then cp "$work/mirror.png" "$ZQV_KEEP_SCREENSHOTS"/; fi
# Wood-coloured pixels above the controllers (the lowest 15% of the window).
wood="$(convert "$work/mirror.png" -gravity north -crop 100%x85%+0+0 +repage \
  -fx '(r>0.45 && g>0.2 && g<0.6 && b<0.3 && r>g+0.1) ? 1 : 0' -format '%[fx:int(mean*w*h+0.5)]' info:)"
echo "wood pixels in the mirror: $wood"
[ "$wood" -ge 200 ] || menu_session_fail "the mirror does not show the table"
menu_session_close
echo "exit code $rc"
exit "$rc"
