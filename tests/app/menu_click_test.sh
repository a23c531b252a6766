#!/usr/bin/env bash
# Starts the game (with its INFO lines) on its own virtual screen, waits for
# the main menu, takes a screenshot of its window and clicks the menu's
# "table_demo" button through XTest. Expects the screenshot's top-left
# corner in the background picture's own colour there, the first start to have written
# "settings.xml" with the menu's values into the save folder, and the click
# to start the demo table: the menu hands the load key to the loading screen,
# whose page (the magenta "LOADING" plate) shows until the table is loaded
# and the play screen follows. With "exit" as the fourth argument it clicks
# "main_button_exit" instead and expects the game to end by itself.
# Usage: menu_click_test.sh <verbose game> <send_close> <click> [exit]
set -u
game="$1"
send_close="$2"
click="$3"
mode="${4:-table}"
source "$(dirname "$0")/menu_session.sh"
menu_session_enter_xvfb "$@"
menu_session_start -d
# The menu is given time to draw; a first click on the bare background (which
# answers nothing) finds the window, so the screenshot before the button's
# click is taken before it.
window="$("$click" "Brivanta_Rivovid" 30 0.02 0.98 3000)" || menu_session_fail "no window to click"
import -window "$window" "$work/menu.png" || menu_session_fail "no screenshot"
rgb='%[fx:int(255*p{6,6}.r+0.5)] %[fx:int(255*p{6,6}.g+0.5)] %[fx:int(255*p{6,6}.b+0.5)]'
corner="$(convert "$work/menu.png" -format "$rgb" info:)"
# The picture is stretched to the window: its own pixel near that corner.
picture="$(dirname "$0")/../../content/texture/menu/splash.png"
expected="$(convert "$picture" -format "$rgb" info:)"
settings="$(find "$work" -name settings.xml | head -n 1)"
near() {
  set -- $1 $2
  for i in 1 2 3; do
    eval "a=\${$i} b=\${$((i + 3))}"
    [ $((a > b ? a - b : b - a)) -le 6 ] || return 1
  done
}
near "$corner" "$expected" || menu_session_fail "the menu's background is not on screen ($corner, picture $expected)"
[ -n "$settings" ] || menu_session_fail "no settings.xml in the save folder"
grep -qF '<string name="menu_player_name" value="Player"/>' "$settings" || menu_session_fail "the settings lack the menu's values"

if [ "$mode" = "exit" ]; then
  # The exit button sits below the table button.
  "$click" "Brivanta_Rivovid" 30 0.5 0.66 0 > /dev/null || menu_session_fail "no window to click"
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
# The table button sits at the window's centre.
"$click" "Brivanta_Rivovid" 30 0.5 0.5 0 > /dev/null || menu_session_fail "no window to click"
# Pictures until one shows the plate or the table is loaded: a fast load can
# end its fade to black within half a second, a slow machine can take a
# while to answer the click. The one showing the most of the plate is kept.
plate_loading=0
loaded=0
for shot in $(seq 1 900); do
  if [ "$plate_loading" -le 1000 ] && [ "$shot" -le 60 ]; then
    import -window "$window" "$work/shot.png" || menu_session_fail "no screenshot while loading"
    count="$(magenta_pixels "$work/shot.png")"
    if [ "$count" -gt "$plate_loading" ] || [ ! -f "$work/loading.png" ]; then
      plate_loading="$count"
      cp "$work/shot.png" "$work/loading.png"
    fi
  else
    sleep 0.1
  fi
  if grep -qF "Loaded [load_demo]" "$work/game.log"; then loaded=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
done
sleep 2
import -window "$window" "$work/table.png" || menu_session_fail "no screenshot of the table"
menu_session_close
plate_menu="$(magenta_pixels "$work/menu.png")"
plate_table="$(magenta_pixels "$work/table.png")"
if [ -n "${ZQV_KEEP_SCREENSHOTS:-}" ]; then cp "$work/menu.png" "$work/loading.png" "$work/table.png" "$ZQV_KEEP_SCREENSHOTS"/; fi
grep -v "cXD3D\]GL_" "$work/game.log" | grep -E "c_menu|c_LoadingScreen|Error|ERROR" | head -n 20
echo "top-left pixel: $corner, LOADING plate pixels menu/loading/table: $plate_menu/$plate_loading/$plate_table, loaded: $loaded, exit code $rc"
[ "$rc" -eq 0 ] || exit 1
grep -qF "c_menu]Start [load_demo]" "$work/game.log" || { echo "the click did not start the table"; exit 1; }
[ "$loaded" -eq 1 ] || { echo "the table did not load"; exit 1; }
if [ "$plate_menu" -ge 50 ] || [ "$plate_loading" -le 1000 ] || [ "$plate_table" -ge 50 ]; then
  echo "the loading page did not show only while loading"
  exit 1
fi
exit 0
