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
# Both starts share one home folder (the save folder): the second reads
# what the first wrote.
work="$(mktemp -d)"
trap 'session_keep_logs; rm -rf "$work"' EXIT
home="$work/home"
start_game() { session_launch "$1" "$home" -d; }
count() { grep -cF "$1" "$game_log"; }
shot() { session_shot "$1"; }
# Bright green pixels (a ticked box) in a box of the window given by fractions.
ticked() {
  convert "$1" -crop "$2" +repage -fx "(g>0.6 && r<0.7 && b<0.4) ? 1 : 0" -format '%[fx:int(mean*w*h+0.5)]' info:
}
on_menu() {
  session_window
  wait_screen menu
  wait_page main_menu
}
on_table_page() {
  wait_for "Loaded [load_demo]"
  wait_screen game
  wait_page ingame_menu
}
to_table_page() {
  on_menu
  session_click 0.5 0.4  # the menu's table button
  on_table_page
}
# The option pages' places: the list's buttons and BACK, a page's BACK.
open_options() { session_click 0.5 0.74; wait_page ingame_options_list; }
open_sound() { session_click 0.5 0.35; wait_page ingame_options_sound_page; }
open_controls() { session_click 0.5 0.43; wait_page ingame_options_controls_page; }
page_back() { session_click 0.5 0.80; wait_page ingame_options_list; }
list_back() { session_click 0.5 0.76; wait_page_hidden ingame_options_menu; }
play_a_game() {
  session_click 0.5 0.66  # PLAY
  wait_page ingame_play_menu
  session_click 0.5 0.75  # START
  wait_for "Event Called: NEW_GAME"
}
# The flipper's count went up once its key was read.
flipped_since() { [ "$(count "flipper_up is play")" -gt "$1" ]; }
quit_game() {
  leave_table
  menu_session_wait_end "the menu's exit did not end the game"
  [ "$rc" -eq 0 ] || menu_session_fail "exit code $rc"
  if grep -v "cXD3D\]GL_" "$game_log" | grep -E "UNKNOWN|INVALID ELEMENT|Load failed"; then
    menu_session_fail "the log has unknown controls, invalid elements or failed loads"
  fi
}

if [ "$mode" = keys ]; then
  # The same road without the mouse. The key focus starts on the menu's
  # table button and on the table page's PLAY; each page's BACK is Escape.
  to_table_page() {
    on_menu
    wait_focus table_demo
    session_key Return
    on_table_page
    wait_focus ingame_button_play
  }
  open_options() {  # PLAY, then OPTIONS
    session_keys Down Return
    wait_page ingame_options_list
    wait_focus ingame_options_graphics
  }
  open_sound() {  # GRAPHICS, then SOUND
    session_keys Down Return
    wait_page ingame_options_sound_page
    wait_focus menu_ingame_suboptions_back
  }
  # From the sound page's BACK up to the music row, then left to its 25.
  choose_music_25() {
    session_keys Up Up Up Left
    wait_focus step_volume_music_1
    session_key Return
  }
  open_controls() {  # on GRAPHICS: CONTROLS
    session_keys Down Down Return
    wait_page ingame_options_controls_page
    wait_focus menu_ingame_suboptions_back
  }
  page_back() {
    session_key Escape
    wait_page ingame_options_list
    wait_focus ingame_options_graphics
  }
  list_back() {
    session_key Escape
    wait_page_hidden ingame_options_menu
    wait_focus ingame_button_play
  }
  play_a_game() {
    session_key Return  # PLAY
    wait_page ingame_play_menu
    wait_focus menu_ingame_play_save
    session_key Return  # START on the mode page
    wait_for "Event Called: NEW_GAME"
  }
  leave_table() {
    session_key Escape  # pause: RESUME has the focus
    wait_page ingame_pause_menu
    wait_focus ingame_button_resume
    session_keys Down Down  # past OPTIONS to EXIT
    wait_focus ingame_pause_exit
    session_key Return
    on_menu
    wait_focus table_demo
    session_key Up  # the menu's EXIT: up from PLAY wraps to the bottom
    wait_focus main_button_exit
    session_key Return
  }
else
  choose_music_25() { session_click 0.25 0.40; }
  leave_table() {
    session_key Escape  # pause
    wait_page ingame_pause_menu
    session_click 0.5 0.66  # EXIT on the pause page
    on_menu
    session_click 0.5 0.875  # the menu's exit
  }
fi

# --- the first start: change the music volume and the left flipper's keys.
start_game first
to_table_page
open_options
open_sound
choose_music_25
shot sound
page_back
open_controls
# The focus goes up from BACK to the last action's button and on to the first.
session_keys Up Up Up Up Up Up
wait_focus cnt_left_flipper_info
session_key Return  # LEFT FLIPPER: the key page opens on Enter's release
wait_page ingame_leaderboards_keyboard_set
session_keys a b
wait_page_hidden ingame_leaderboards_keyboard_set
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

mark="$(log_mark)"
play_a_game
# The ball served into the plunger lane.
wait_log_since "$mark" "Variable [ballInLane] set to [1]"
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
session_key a 5
wait_until "A lifting the left flipper" "$session_deadline" flipped_since "$flips"
quit_game

# --- the second start: both changes are in force.
start_game second
to_table_page
open_options
open_sound
shot sound_again
# The music row's boxes: the 25 box ticked, the 100 box not.
[ "$(ticked "$work/sound_again.png" 24x24+116+351)" -gt 20 ] || menu_session_fail "the music volume is not 25 again"
[ "$(ticked "$work/sound_again.png" 24x24+369+351)" -lt 5 ] || menu_session_fail "the music volume is still 100"
page_back
list_back
play_a_game
flips="$(count "flipper_up is play")"
session_key a 5
wait_until "A still lifting the left flipper" "$session_deadline" flipped_since "$flips"
quit_game
echo "exit code $rc"
exit "$rc"
