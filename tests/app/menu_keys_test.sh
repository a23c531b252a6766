#!/usr/bin/env bash
# Starts the game on its own virtual screen, waits for the main menu with
# the key focus on its table button and takes a screenshot, presses the
# down arrow through XTest and, once the game has moved the focus, takes
# another. The key focus (the cyan frame) must show on the upper button
# first and on the lower one afterwards: the frame's pixels are counted
# around each. With ZQV_KEEP_SCREENSHOTS set to a folder the two
# screenshots stay there.
# Usage: menu_keys_test.sh <verbose game> <send_close> <key>
set -u
game="$1"
send_close="$2"
key="$3"
source "$(dirname "$0")/menu_session.sh"
menu_session_enter_xvfb "$@"
menu_session_start -d
# Cyan frame pixels in a band of the window: rows from y0 to y1 (fractions),
# r < 0.45, g > 0.8 and b > 0.8, each a mask multiplied into one.
frame_pixels() {
  local h y0 y1
  h="$(identify -format %h "$1")"
  y0="$(awk -v h="$h" -v f="$2" 'BEGIN { y = f * h; printf "%d", (y == int(y)) ? y : int(y) + 1 }')"
  y1="$(awk -v h="$h" -v f="$3" 'BEGIN { y = f * h; printf "%d", (y == int(y)) ? y : int(y) + 1 }')"
  convert "$1" -crop "x$((y1 - y0))+0+$y0" +repage \
    \( -clone 0 -channel R -separate +channel -threshold 45% -negate \) \
    \( -clone 0 -channel G -separate +channel -threshold 80% \) \
    \( -clone 0 -channel B -separate +channel -threshold 80% \) \
    -delete 0 -evaluate-sequence multiply -format '%[fx:int(mean*w*h+0.5)]' info:
}
session_window
wait_screen menu
wait_page main_menu
wait_focus table_demo
session_shot before
session_key Down
wait_focus table_demofig
session_shot after
menu_session_close
# The upper button (the demo table's) is centred at 0.40 of the height,
# the one below it (the figures table's) at 0.49.
upper_before="$(frame_pixels "$work/before.png" 0.34 0.43)"
lower_before="$(frame_pixels "$work/before.png" 0.46 0.55)"
upper_after="$(frame_pixels "$work/after.png" 0.34 0.43)"
lower_after="$(frame_pixels "$work/after.png" 0.46 0.55)"
echo "frame pixels upper/lower: before $upper_before/$lower_before, after $upper_after/$lower_after; exit code $rc"
[ "$rc" -eq 0 ] || exit 1
if [ "$upper_before" -le 200 ] || [ "$lower_before" -ge 50 ]; then
  echo "the focus does not start on the upper button"
  exit 1
fi
if [ "$lower_after" -le 200 ] || [ "$upper_after" -ge 50 ]; then
  echo "the down arrow did not move the focus"
  exit 1
fi
exit 0
