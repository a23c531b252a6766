#!/usr/bin/env bash
# The demo minigame on the real executable under its own virtual screen, by
# a click and XTest keys as a person would play it: the menu's minigame
# button, the level's world prepared behind the launch screen, the prompt
# answered by the right arrow, then driving with it held for 120 frames of
# the running level. The cabinet's TV, cut from screenshots of the window at
# the prompt and after the drive, must differ and show more than one colour;
# a close request then ends the game with exit code 0.
# Usage: minigame_keys_test.sh <verbose game> <send_close> <click> <key>
set -u
game="$1"
send_close="$2"
click="$3"
key="$4"
source "$(dirname "$0")/menu_session.sh"
menu_session_enter_xvfb "$@"
# The prompt's label is watched beside the pages.
export ZQV_WATCH_NAMES=pressstart_4
menu_session_start -d

# The TV hangs over the playfield's far end, under the score display: this
# share of the window's width and height (left, top, width, height).
tv_box=(0.31 0.12 0.38 0.12)

# A screenshot of the window with the TV cut out of it.
cabinet_shot() {
  session_shot "$1-window"
  local size width height
  size="$(identify -format '%w %h' "$work/$1-window.png")" || menu_session_fail "unreadable screenshot at $1"
  read -r width height <<< "$size"
  local crop
  crop="$(awk -v w="$width" -v h="$height" -v l="${tv_box[0]}" -v t="${tv_box[1]}" -v cw="${tv_box[2]}" \
    -v ch="${tv_box[3]}" 'BEGIN { printf "%dx%d+%d+%d", w * cw, h * ch, w * l, h * t }')"
  convert "$work/$1-window.png" -crop "$crop" +repage "$work/$1.png" || menu_session_fail "no TV at $1"
  if [ -n "${ZQV_KEEP_SCREENSHOTS:-}" ]; then
    cp "$work/$1.png" "$ZQV_KEEP_SCREENSHOTS"/cabinet_"$1".png
    cp "$work/$1-window.png" "$ZQV_KEEP_SCREENSHOTS"/minigame_window_"$1".png
  fi
  local spread
  spread="$(convert "$work/$1.png" -colorspace gray -format '%[fx:int(1000*standard_deviation+0.5)]' info:)"
  echo "$1: grey spread $spread/1000 in $crop of ${width}x${height}"
  [ "$spread" -ge 20 ] || menu_session_fail "the cabinet's TV is one colour at $1"
}

session_window
wait_screen menu
wait_page main_menu
session_click 0.3 0.69  # the minigame button
wait_for "gooooooooo"
wait_for "minigame world readiness 7"
wait_page pressstart_4  # the launch screen has faded, the prompt is up
cabinet_shot prompt
session_key Right  # answers the prompt; the count runs, then the level
wait_for "minigame run running"
session_key Right 120  # driving
cabinet_shot driving
changed="$(compare -metric AE -fuzz 5% "$work/prompt.png" "$work/driving.png" null: 2>&1)"
echo "TV pixels changed by the drive: $changed"
[ "${changed%%.*}" -ge 300 ] || menu_session_fail "the cabinet's TV did not change while driving"
menu_session_close
echo "exit code $rc"
exit "$rc"
