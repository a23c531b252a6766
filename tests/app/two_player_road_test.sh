#!/usr/bin/env bash
# A two-player game as a player without a mouse meets it, on the real
# executable through XTest keys: the menu's PLAY, the table page's PLAY, on
# the game-mode page the arrow keys to the player count 2 and START; the
# plunger for every ball until player 2's first ball is in play (the
# display and the HUD then name player 2), and on to the end, whose results
# list both players. After CONTINUE the table page is sharp again. The
# screenshots of the main menu, the table page, the mode page, player 2's
# turn, the results and the table page after the game go to the folder
# given; the texts of the mode page and the results are measured.
# Usage: two_player_road_test.sh <verbose game> <send_close> <key> <shots folder>
set -u
source "$(dirname "$0")/road.sh"
road_begin "$@"

menu_session_start -d
session_window
road_wait "Key focus [table_demo]"
road_shot_lit main_menu
session_key Return
road_wait "Start [load_demo]"
road_wait "Loaded [load_demo]"
road_wait "Key focus [ingame_button_play]"
road_shot table_page

# The mode page: START has the focus; up to the boxes, left to 2, tick it.
road_focus Return menu_ingame_play_save
road_focus Up player_03
road_focus Left player_02
session_key Return
road_focus Down menu_ingame_play_save
road_text_readable mode_page 120x26+196+379 "the mode page's PLAYERS"
session_key Return
road_wait "Event Called: NEW_GAME"

# Every ball waits in the lane for the plunger (Enter, held for some frames
# and let go); a ball at rest is freed as a player would. Each round decides
# on one reading of the log (its first $upto lines): a line the game writes
# meanwhile waits for the next round.
upto=0
seen_count() { head -n "$upto" "$game_log" | grep -cF -- "$1"; }
last_line_of() { head -n "$upto" "$game_log" | grep -nF -- "$1" | tail -n 1 | cut -d: -f1; }
# The log's length once the last key's effect is in it: a plunger pull is
# done when its release ("kilovo_elore") is logged, so the rests logged
# while it was held lie before the mark.
pressed_at=0
press_play_key() {
  local mark
  mark="$(log_mark)"
  session_key "$1" "$2"
  [ "$1" != Return ] || wait_log_since "$mark" "Event Called: kilovo_elore"
  pressed_at="$(log_mark)"
}
# Once the game is over the results page takes the keys: none is sent.
game_is_over() {
  [ "$(seen_count "Event Called: game_over")" -gt 0 ] || [ "$(seen_count "page ingame_result_window shown")" -gt 0 ]
}
# A ball put in the lane after the last pull waits for the plunger.
launch_waiting_ball() {
  local put pulled
  put="$(last_line_of "Event Called: new_ball")"
  pulled="$(last_line_of "Event Called: kilovo_elore")"
  [ "${put:-0}" -gt "${pulled:-0}" ] || return 1
  press_play_key Return 20
}
# A ball come to rest outside every nudge zone is logged as a zone to add,
# with its place, on every frame it rests. A rest logged after the last key
# is the ball's place now, launched or not: in the shooter lane (x beyond
# 16) a ball that rolled back or was never launched takes the plunger again;
# elsewhere the player nudges the table (the space bar).
free_resting_ball() {
  local rest x
  rest="$(last_line_of "<addNudgeZone ")"
  [ "${rest:-0}" -gt "$pressed_at" ] || return 0
  x="$(sed -n "${rest}p" "$game_log" | sed 's/.*x="\([-0-9.]*\)".*/\1/')"
  if awk -v x="$x" 'BEGIN { exit !(x > 16) }'; then
    press_play_key Return 20
  else
    press_play_key space 10
  fi
}
# A ball that keeps moving where nothing logs (held against a flipper, no
# rest logged) is played as a player would: after 60 rounds with no event
# and no sound, both flippers flip.
events=0
quiet_rounds=0
flip_when_quiet() {
  local now
  now="$(head -n "$upto" "$game_log" | grep -cE "Event Called|EVENT_SOUND")"
  if [ "$now" -ne "$events" ]; then
    events="$now"
    quiet_rounds=0
    return 1
  fi
  quiet_rounds=$((quiet_rounds + 1))
  [ "$quiet_rounds" -ge 60 ] || return 1
  quiet_rounds=0
  press_play_key Shift_L 10
  press_play_key Shift_R 10
}
until_seen() {
  for _ in $(seq 1 3000); do
    upto="$(log_mark)"
    # A ball that came with the awaited line is left for the caller.
    [ "$(seen_count "$1")" -eq 0 ] || return 0
    kill -0 "$pid" 2>/dev/null || break
    if ! game_is_over && ! launch_waiting_ball; then
      free_resting_ball
      flip_when_quiet || true
    fi
    wait_frames 5
  done
  menu_session_fail "never seen within 3000 rounds of play: $1"
}
until_seen "Turn of player 2"
# Player 2's first ball waits in the lane (not launched before the
# screenshot) and the display is back on its own page after it came (the
# first ball's bonus count, or a page that kept it off, is over): the
# display and the HUD name player 2.
road_wait "Event Called: new_ball" 2
second_ball="$(grep -nF "Event Called: new_ball" "$game_log" | sed -n 2p | cut -d: -f1)"
wait_log_re_since "$second_ball" "Watch\]frame [0-9]+: display idle$"
road_shot two_player_game
# The HUD's score rows: the current player's in green, the other's not.
green_pixels() {
  convert "$shots/two_player_game.png" -crop "$1" +repage -fx "(g>0.6 && r<0.5 && b<0.5) ? 1 : 0" \
    -format '%[fx:round(mean*w*h)]' info:
}
row1="$(green_pixels 130x18+380+862)"
row2="$(green_pixels 130x18+380+884)"
echo "green pixels of the HUD's score rows: player 1 $row1, player 2 $row2"
[ "$row2" -ge 200 ] && [ "$row1" -eq 0 ] || menu_session_fail "the HUD does not show player 2's turn"
until_seen "Event Called: game_over"
road_wait "Result 2: "
grep -qF "Result 1: PLAYER " "$game_log" || menu_session_fail "the results lack the first place"
grep -qF "Result 2: PLAYER " "$game_log" || menu_session_fail "the results lack the second place"
[ "$(grep -c "Result [12]: PLAYER [12]," "$game_log")" -eq 2 ] || menu_session_fail "not both players on the results"
road_wait "Key focus [ingame_result_continue]"
# Its picture is taken while the results page is on screen.
wait_page ingame_result_window
road_text_readable results 160x22+35+242 "the results' first row"

# The back key takes CONTINUE: the table page again, not blurred: its top
# rows (the table's far end above the panel) as sharp as before the game.
road_focus Escape ingame_button_play
edges() {
  convert "$shots/$1.png" -crop 400x200+56+160 +repage -colorspace gray -morphology Convolve Laplacian:0 \
    -format '%[fx:mean]' info:
}
before="$(edges table_page)"
for _ in $(seq 1 60); do
  road_shot table_after_game
  after="$(edges table_after_game)"
  awk -v a="$after" -v b="$before" 'BEGIN { exit !(a >= 0.7 * b) }' && break
done
echo "edges of the table page before the game $before, after it $after"
awk -v a="$after" -v b="$before" 'BEGIN { exit !(a >= 0.7 * b) }' || menu_session_fail "the table page stays blurred"
menu_session_close
echo "exit code $rc"
exit "$rc"
