#!/usr/bin/env bash
# The demo minigame on the real executable under its own virtual screen, by
# a click and XTest keys as a person would play it: the menu's minigame
# button; the camera frames the cabinet's TV, big enough to read (its
# "PRESS START" at least 12 px high in the 512 x 908 window) and without
# the table's panel over it; Return changes nothing of the table; the
# prompt is answered by the right arrow, the count runs, and driving with
# it held changes the TV. Escape pauses (the TV stands still), Escape
# resumes; the run's end brings its score to the table and writes the front
# end's save; Escape and the arrows and Return leave for the main menu; no
# blurring panel shows on the way. A close request then ends the game with
# exit code 0. The screenshots stay in the folder given last.
# Usage: minigame_keys_test.sh <verbose game> <send_close> <click> <key> [shots folder]
set -u
game="$1"
send_close="$2"
click="$3"
key="$4"
shots="${5:-}"
source "$(dirname "$0")/menu_session.sh"
source "$(dirname "$0")/cabinet_tv.sh"
menu_session_enter_xvfb "$@"
# The prompt and the count's labels are watched beside the pages.
export ZQV_WATCH_NAMES=pressstart_4,pressstart_3,pressstart_2,pressstart_1,pressstart_0
# GO stands for one step of the count only: the game holds on it to be
# pictured.
export ZQV_HOLD_PAGE=pressstart_0
menu_session_start -d
[ -n "$shots" ] && mkdir -p "$shots"
shots_prefix=minigame

# text_height <shot> <left> <top> <width> <height>: the height in pixels of
# the white text in that share of the window.
text_height() { window_share "$@" -colorspace gray -threshold 85% -trim -format '%h' info:; }
# Where the prompt and the count stand, in the TV's middle; the run's time
# at the TV's top left.
middle_band=(0.2 0.455 0.6 0.06)
time_corner=(0.02 0.352 0.2 0.028)

no_table_panel() {
  for page in ingame_menu ingame_options_menu menu_ingame_bottom; do
    [ "$(page_state "$page")" = shown ] && menu_session_fail "the table's $page shows over the minigame"
  done
  return 0
}

session_window
wait_screen menu
wait_page main_menu
session_click 0.3 0.69  # the minigame button
wait_for "gooooooooo"
wait_for "minigame world readiness 7"
wait_page pressstart_4  # the launch screen has faded, the prompt is up
wait_page minigame_bottom_menu
cabinet_shot prompt
height="$(text_height prompt "${middle_band[@]}")"
echo "PRESS START is $height px high"
[ "$height" -ge 12 ] || menu_session_fail "the TV's text is $height px high, under 12"
no_table_panel

session_key Return  # nothing of the table takes it, nor does the prompt
wait_frames 10
no_table_panel
[ "$(page_state pressstart_4)" = shown ] || menu_session_fail "Return answered the prompt"

session_key Right  # answers the prompt; the count runs, then the level
# Each number shows for a few frames only (the log, not the last state),
# fading in; the game holds on GO, so it is measured.
wait_log "page pressstart_3 shown"
wait_log "page pressstart_0 shown"
wait_log "holding on page pressstart_0"
import -window "$window" "$work/count-window.png" || menu_session_fail "no screenshot of the count"
session_release_hold
[ -n "$shots" ] && cp "$work/count-window.png" "$shots/minigame_window_count.png"
height="$(text_height count "${middle_band[@]}")"
echo "the count's GO is $height px high"
[ "$height" -ge 12 ] || menu_session_fail "the count is $height px high, under 12"
wait_for "minigame run running"
session_key Right 120  # driving
cabinet_shot driving
changed="$(tv_change prompt driving)"
echo "TV pixels changed by the drive: $changed"
[ "$changed" -ge 300 ] || menu_session_fail "the cabinet's TV did not change while driving"
height="$(text_height driving "${time_corner[@]}")"
echo "the run's time is $height px high"
[ "$height" -ge 12 ] || menu_session_fail "the HUD's time is $height px high, under 12"
no_table_panel

# The TV's left edge, beside the pause page (which fades in over the rest).
tv_edge() { window_share "$1" "${tv_box[0]}" "${tv_box[1]}" 0.12 "${tv_box[3]}" "$work/$1-edge.png"; }

session_key Escape  # pause: the pause page, the minigame stands still
wait_page ingame_pause_menu
wait_focus ingame_button_resume
cabinet_shot paused
wait_frames 30
cabinet_shot still
tv_edge paused
tv_edge still
still="$(tv_change paused-edge still-edge)"
echo "TV pixels changed while paused: $still"
# (The table's dust motes drift in front of it; a running minigame changes
# a thousand pixels and more there.)
[ "$still" -le 200 ] || menu_session_fail "the minigame ran on behind the pause page"

session_key Escape  # resume
wait_page_hidden ingame_pause_menu
wait_page minigame_bottom_menu
session_key Right 60
cabinet_shot resumed
resumed="$(tv_change still resumed)"
echo "TV pixels changed after resuming: $resumed"
[ "$resumed" -ge 300 ] || menu_session_fail "the minigame did not run on after resuming"
no_table_panel

# The run ends (out of time at the latest): its score reaches the table,
# which shows the board's best over the TV, and the front end's save is
# written.
wait_log "gameover type:" 600
wait_log "Minigame score"
grep -F "Minigame score" "$game_log" | tail -n 1
cabinet_shot over
save="$(find "$work" -name carmenusavenew.dat | head -n 1)"
[ -n "$save" ] || menu_session_fail "no carmenusavenew.dat after the game over"
echo "the front end's save: ${save#"$work"/}"

leave_by_pause_exit
session_shot back-window
[ -n "$shots" ] && cp "$work/back-window.png" "$shots/${shots_prefix}_window_back.png"
menu_session_close
echo "exit code $rc"
exit "$rc"
