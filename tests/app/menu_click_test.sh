#!/usr/bin/env bash
# Starts the game (with its INFO lines) on its own virtual screen, waits for
# the main menu, takes a screenshot of its window and clicks the menu's
# "table_demo" button through XTest. Expects the screenshot's top-left
# corner in the background picture's own colour there, the first start to
# have written "settings.xml" with the menu's values into the save folder,
# and the click to start the demo table: the menu hands the load key to the
# loading screen, whose page (the magenta "LOADING" plate) shows only while
# loading: the game's log shows it after the loading screen took over and
# hidden by the time the play screen follows, and the screenshots show the
# plate on the held loading page (ZQV_HOLD_PAGE) and on neither the menu
# nor the table. With "exit" as the fifth argument it clicks
# "main_button_exit" instead and expects the game to end by itself.
# Usage: menu_click_test.sh <verbose game> <send_close> <click> <key> [exit]
set -u
game="$1"
send_close="$2"
click="$3"
key="$4"
mode="${5:-table}"
source "$(dirname "$0")/menu_session.sh"
menu_session_enter_xvfb "$@"
[ "$mode" = "exit" ] || export ZQV_HOLD_PAGE=loading_page
menu_session_start -d
session_window
wait_screen menu
wait_page main_menu
session_shot menu
rgb='%[fx:int(255*p{6,6}.r+0.5)] %[fx:int(255*p{6,6}.g+0.5)] %[fx:int(255*p{6,6}.b+0.5)]'
corner="$(convert "$work/menu.png" -format "$rgb" info:)"
# The picture is stretched to the window: its own pixel near that corner.
picture="$(dirname "$0")/../../content/texture/menu/splash.png"
expected="$(convert "$picture" -format "$rgb" info:)"
near() {
  set -- $1 $2
  for i in 1 2 3; do
    eval "a=\${$i} b=\${$((i + 3))}"
    [ $((a > b ? a - b : b - a)) -le 6 ] || return 1
  done
}
near "$corner" "$expected" || menu_session_fail "the menu's background is not on screen ($corner, picture $expected)"
settings_written() { [ -n "$(find "$work" -name settings.xml | head -n 1)" ]; }
wait_until "settings.xml in the save folder" "$session_deadline" settings_written
settings="$(find "$work" -name settings.xml | head -n 1)"
grep -qF '<string name="menu_player_name" value="Player"/>' "$settings" || menu_session_fail "the settings lack the menu's values"

if [ "$mode" = "exit" ]; then
  # The exit button sits below the table buttons and the minigames'.
  session_click 0.5 0.875
  menu_session_wait_end "the exit button did not end the game"
  echo "exit code $rc"
  exit "$rc"
fi

# The plate's magenta, also while the fade to black dims it: r > 0.3,
# b > 0.3, g < 0.06 and |r - b| < 0.06, each a mask multiplied into one
# (thresholds rather than -fx, which takes seconds a picture).
magenta_pixels() {
  convert "$1" \( -clone 0 -channel R -separate +channel \) \( -clone 0 -channel B -separate +channel \) \
    \( -clone 0 -channel G -separate +channel \) \( -clone 1 -threshold 30% \) \( -clone 2 -threshold 30% \) \
    \( -clone 3 -threshold 6% -negate \) \( -clone 1,2 -compose difference -composite -threshold 6% -negate \) \
    -delete 0-3 -evaluate-sequence multiply -format '%[fx:int(mean*w*h+0.5)]' info:
}
# The demo table's button heads the menu's column. The loading page is held on
# screen for its picture, then let go.
session_click 0.5 0.4
wait_log "holding on page loading_page"
import -window "$window" "$work/loading.png" || menu_session_fail "no screenshot while loading"
if [ -n "${ZQV_KEEP_SCREENSHOTS:-}" ]; then cp "$work/loading.png" "$ZQV_KEEP_SCREENSHOTS"/; fi
session_release_hold
wait_log "Loaded [load_demo]"
wait_screen game
wait_page ingame_menu
session_shot table
menu_session_close
plate_menu="$(magenta_pixels "$work/menu.png")"
plate_loading="$(magenta_pixels "$work/loading.png")"
plate_table="$(magenta_pixels "$work/table.png")"
grep -v "cXD3D\]GL_" "$game_log" | grep -E "c_menu|c_LoadingScreen|screen |loading_page|Error|ERROR" | head -n 30
# The frames of the loading screen and of the page, from the log.
loading_from="$(frame_of ": screen loading")"
game_from="$(frame_of ": screen game")"
shown_at="$(frame_of ": page loading_page shown")"
hidden_at="$(frame_of ": page loading_page hidden")"
shown_times="$(grep -cF ": page loading_page shown" "$game_log")"
echo "top-left pixel: $corner, LOADING plate pixels menu/loading/table: $plate_menu/$plate_loading/$plate_table," \
  "frames: loading screen from ${loading_from:-?}, page shown ${shown_at:-?} ($shown_times times)," \
  "hidden ${hidden_at:-?}, play screen from ${game_from:-?}; exit code $rc"
[ "$rc" -eq 0 ] || exit 1
grep -qF "c_menu]Start [load_demo]" "$game_log" || { echo "the click did not start the table"; exit 1; }
if [ -z "$loading_from" ] || [ -z "$game_from" ] || [ -z "$shown_at" ] || [ -z "$hidden_at" ] ||
   [ "$shown_times" -ne 1 ] || [ "$shown_at" -lt "$loading_from" ] || [ "$hidden_at" -gt "$game_from" ] ||
   [ "$hidden_at" -le "$shown_at" ]; then
  echo "the loading page did not show only while loading (by the log)"
  exit 1
fi
if [ "$plate_menu" -ge 50 ] || [ "$plate_loading" -le 1000 ] || [ "$plate_table" -ge 50 ]; then
  echo "the loading page did not show only while loading (by the screenshots)"
  exit 1
fi
exit 0
