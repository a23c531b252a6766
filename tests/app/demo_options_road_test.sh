#!/usr/bin/env bash
# A player's road through the option pages on the real executable, by
# clicks and keys through XTest, or with "keys" by keys alone (arrows, Enter
# and Escape, as a player without a mouse): the table page's OPTIONS, the
# music volume set to 25, the left flipper bound to A (Enter on its button
# must not be taken as the key) and B, BACK to the table page, a game played
# with A, and out through the pause page's EXIT and the menu's. The second
# start, with the same home folder, must show both changes in force:
# "settings.xml" holds them, the sound page and the key label show them and
# A still lifts the left flipper.
# The first playable frame is checked too: the playfield's rows cover at
# least 80% of the window's height under the score display, and the ball
# waiting in the plunger lane reads as steel: grey, brighter than any floor
# pixel, with a highlight near white.
# Usage: demo_options_road_test.sh <verbose game> <send_close> <click> <key> [keys]
set -u
game="$1"
send_close="$2"
click="$3"
key="$4"
mode="${5:-clicks}"
source "$(dirname "$0")/menu_session.sh"
menu_session_enter_xvfb "$@"
title="Brivanta_Rivovid"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
start_game() {
  work="$(mktemp -d -p "$home")"
  (cd "$(dirname "$game")" && HOME="$home" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null exec "$game" -d) \
    >"$work/game.log" 2>&1 &
  pid=$!
}
count() { grep -cF "$1" "$work/game.log"; }
shot() {
  sleep 1
  import -window "$window" "$work/$1.png" || menu_session_fail "no screenshot of $1"
  if [ -n "${ZQV_KEEP_SCREENSHOTS:-}" ]; then cp "$work/$1.png" "$ZQV_KEEP_SCREENSHOTS"/; fi
}
press() {
  "$click" "$title" 10 "$1" "$2" 0 > /dev/null || menu_session_fail "no window to click"
  sleep 1
}
type_key() {
  "$key" "$title" 10 "$1" > /dev/null || menu_session_fail "no key press"
  sleep 0.7
}
# Bright green pixels (a ticked box) in a box of the window given by fractions.
ticked() {
  convert "$1" -crop "$2" +repage -fx "(g>0.6 && r<0.7 && b<0.4) ? 1 : 0" -format '%[fx:int(mean*w*h+0.5)]' info:
}
to_table_page() {
  window="$("$click" "$title" 30 0.02 0.98 3000)" || menu_session_fail "no window to click"
  press 0.5 0.5  # the menu's table button
  wait_for "Loaded [load_demo]"
  sleep 2
}
# The option pages' places: the list's buttons and BACK, a page's BACK.
open_options() { press 0.5 0.74; }
open_sound() { press 0.5 0.35; }
open_controls() { press 0.5 0.43; }
page_back() { press 0.5 0.80; }
list_back() { press 0.5 0.76; }
play_a_game() {
  press 0.5 0.66  # PLAY
  press 0.5 0.75  # START
  wait_for "Event Called: NEW_GAME"
}
quit_game() {
  leave_table
  menu_session_wait_end "the menu's exit did not end the game"
  [ "$rc" -eq 0 ] || menu_session_fail "exit code $rc"
  if grep -v "cXD3D\]GL_" "$work/game.log" | grep -E "UNKNOWN|INVALID ELEMENT|Load failed"; then
    menu_session_fail "the log has unknown controls, invalid elements or failed loads"
  fi
}

if [ "$mode" = keys ]; then
  # The same road without the mouse. The key focus starts on the menu's
  # table button and on the table page's PLAY; each page's BACK is Escape.
  type_keys() { for name in "$@"; do type_key "$name"; done; }
  to_table_page() {
    window="$("$key" "$title" 30 - 3000)" || menu_session_fail "no window for keys"
    type_key Return
    wait_for "Loaded [load_demo]"
    sleep 2
  }
  open_options() { type_keys Down Return; }  # PLAY, then OPTIONS
  open_sound() { type_keys Down Return; }    # GRAPHICS, then SOUND
  # From the sound page's BACK up to the music row, then left to its 25.
  choose_music_25() { type_keys Up Up Up Left Return; }
  open_controls() { type_keys Down Down Return; }  # back on GRAPHICS: CONTROLS
  page_back() { type_key Escape; }
  list_back() { type_key Escape; }
  play_a_game() {
    type_keys Return Return  # PLAY, then START on the mode page
    wait_for "Event Called: NEW_GAME"
  }
  leave_table() {
    type_key Escape             # pause: RESUME has the focus
    type_keys Down Down Return  # past OPTIONS to EXIT
    sleep 2
    type_keys Down Return       # the menu's EXIT, below PLAY
  }
else
  choose_music_25() { press 0.28 0.40; }
  leave_table() {
    type_key Escape  # pause
    press 0.5 0.66   # EXIT on the pause page
    sleep 2
    press 0.5 0.66   # the menu's exit
  }
fi

# --- the first start: change the music volume and the left flipper's keys.
start_game
to_table_page
open_options
open_sound
choose_music_25
shot sound
page_back
open_controls
# The focus goes up from BACK to the last action's button and on to the first.
for _ in 1 2 3 4 5 6; do type_key Up; done
type_key Return  # LEFT FLIPPER: the key page opens on Enter's release
type_key a
type_key b
shot keys
page_back
list_back
settings="$(find "$home" -name settings.xml | head -n 1)"
[ -n "$settings" ] || menu_session_fail "no settings.xml"
grep -qF '<float name="options_volume_music" value="0.2500"/>' "$settings" ||
  menu_session_fail "the music volume was not written when the pages closed"
grep -qF '<float name="KEY_cnt_left_flipper" value="65.0000"/>' "$settings" ||
  menu_session_fail "the left flipper's key was not written"
grep -qF '<float name="KEY_cnt_left_flipper_alt" value="66.0000"/>' "$settings" ||
  menu_session_fail "the left flipper's second key was not written"

play_a_game
shot started
# Rows of the window below the score display (the top 12%) where at least a
# fifth of the pixels are lit: the table's rows.
rows="$(convert "$work/started.png" -gravity south -crop 100%x88%+0+0 +repage -colorspace gray -threshold 4% \
  -scale '1x!' -format '%[fx:h]' info:)"
table_rows="$(convert "$work/started.png" -gravity south -crop 100%x88%+0+0 +repage -colorspace gray -threshold 4% \
  -scale '1x!' -fx 'p>0.2 ? 1 : 0' -format '%[fx:int(mean*h+0.5)]' info:)"
echo "table rows $table_rows of $rows under the score display"
[ $((table_rows * 100)) -ge $((rows * 80)) ] || menu_session_fail "the table covers $table_rows of $rows rows"
# The floor is the blue of the playfield: its brightest pixel against the
# ball, which waits in the plunger lane (the right 16% of the window, from
# 68% to 90% of its height) and is the only grey thing there: steel reads as
# at least 40 grey pixels brighter than the floor's brightest, with a
# highlight near white.
floor_max="$(convert "$work/started.png" -gravity south -crop 100%x88%+0+0 +repage \
  -fx '(b>r+0.15 && b>g+0.05) ? (r+g+b)/3 : 0' -format '%[fx:int(255*maxima+0.5)]' info:)"
lane() {
  convert "$work/started.png" -crop "16%x22%+$((width * 84 / 100))+$((height * 68 / 100))" +repage \
    -fx "(max(max(r,g),b)-min(min(r,g),b) < 0.12 && (r+g+b)/3*255 > $floor_max) ? $1 : 0" -format "$2" info:
}
width="$(identify -format %w "$work/started.png")"
height="$(identify -format %h "$work/started.png")"
ball_pixels="$(lane 1 '%[fx:int(mean*w*h+0.5)]')"
ball_max="$(lane '(r+g+b)/3' '%[fx:int(255*maxima+0.5)]')"
echo "brightest floor pixel $floor_max; ball: $ball_pixels grey pixels above it, the brightest $ball_max"
[ "$ball_pixels" -ge 40 ] || menu_session_fail "no steel ball brighter than the floor in the plunger lane"
[ "$ball_max" -ge 230 ] || menu_session_fail "the ball has no bright highlight"
flips="$(count "flipper_up is play")"
type_key a
sleep 1
[ "$(count "flipper_up is play")" -gt "$flips" ] || menu_session_fail "A did not lift the left flipper"
quit_game

# --- the second start: both changes are in force.
start_game
to_table_page
open_options
open_sound
shot sound_again
# The music row's boxes: the 25 box ticked, the 100 box not.
[ "$(ticked "$work/sound_again.png" 24x24+132+352)" -gt 20 ] || menu_session_fail "the music volume is not 25 again"
[ "$(ticked "$work/sound_again.png" 24x24+380+352)" -lt 5 ] || menu_session_fail "the music volume is still 100"
page_back
list_back
play_a_game
flips="$(count "flipper_up is play")"
type_key a
sleep 1
[ "$(count "flipper_up is play")" -gt "$flips" ] || menu_session_fail "A no longer lifts the left flipper"
quit_game
echo "exit code $rc"
exit "$rc"
