#!/usr/bin/env bash
# One minigame mode on the real executable under its own virtual screen, by
# a click and XTest keys as a person would play it: the mode's menu button
# starts the demo table with it; the cabinet's TV shows the prompt, a key
# answers it, the count runs (mode 5 has none), the run starts and driving
# by keys changes the TV; the run ends, its score reaches the table, the
# pause page's EXIT leads back to the menu by keys and a close request ends
# the game with exit code 0. The screenshots stay in the folder given last.
# Usage: minigame_modes_road_test.sh <verbose game> <send_close> <click> <key> <mode> [shots folder]
set -u
game="$1"
send_close="$2"
click="$3"
key="$4"
mode="$5"
shots="${6:-}"
source "$(dirname "$0")/menu_session.sh"
source "$(dirname "$0")/cabinet_tv.sh"
menu_session_enter_xvfb "$@"

# Per mode: its button's place in the window (x, y), the key that drives,
# and the count's first label ("-": the mode starts without a count).
declare -A button_x=([3]=0.2 [4]=0.5 [5]=0.8 [6]=0.3 [7]=0.7)
declare -A button_y=([3]=0.755 [4]=0.755 [5]=0.755 [6]=0.81 [7]=0.81)
declare -A drive_key=([3]=Right [4]=Right [5]=Right [6]=Right [7]=Right)
declare -A count_label=([3]=pressstart_3 [4]=pressstart_3 [5]=- [6]=pressstart_3 [7]=pressstart_3)
# The action keys tapped between drives: the moon game's gun (1) and jump (2)
# clear its rocks.
declare -A action_keys=([3]="" [4]="" [5]="1 2" [6]="" [7]="")
# How the run is brought to its end: "drive" on (to a crash, the driver's
# last life or an empty tank), or "wait" standing until the time runs out
# (each stage reached gives time).
declare -A run_end=([3]=wait [4]=drive [5]=drive [6]=wait [7]=drive)
# Mode 4 uses no fuel and has no time limit: only hits end its run, so a car
# standing against a wall stands for ever. Every sixth drive there backs off
# first (Left held), as a stuck player would, to take the wall again.
declare -A back_off=([4]=6)
[ -n "${button_x[$mode]:-}" ] || { echo "no mode $mode"; exit 1; }

export ZQV_WATCH_NAMES=pressstart_4,pressstart_3,pressstart_2,pressstart_1,pressstart_0
menu_session_start -d
[ -n "$shots" ] && mkdir -p "$shots"
shots_prefix="mode$mode"

session_window
wait_screen menu
wait_page main_menu
session_shot menu
[ -n "$shots" ] && cp "$work/menu.png" "$shots/mode${mode}_menu.png"
session_click "${button_x[$mode]}" "${button_y[$mode]}"
wait_for "gooooooooo"
wait_for "minigame world readiness 7"
wait_page pressstart_4
cabinet_shot prompt

session_key "${drive_key[$mode]}"  # answers the prompt
if [ "${count_label[$mode]}" != - ]; then
  wait_log "page ${count_label[$mode]} shown"
  wait_log "page pressstart_0 shown"
fi
wait_for "minigame run running"
session_key "${drive_key[$mode]}" 120  # driving
cabinet_shot driving
changed="$(tv_change prompt driving)"
echo "mode $mode: TV pixels changed by the drive: $changed"
[ "$changed" -ge 300 ] || menu_session_fail "the cabinet's TV did not change while driving"

# The run ends (out of time, at the finish or by a crash): its score
# reaches the table.
run_deadline=$((SECONDS + 900))
drives=0
until [ "${run_end[$mode]}" = wait ] || grep -qF "gameover type:" "$game_log"; do
  [ "$SECONDS" -lt "$run_deadline" ] || menu_session_fail "the run did not end"
  drives=$((drives + 1))
  if [ -n "${back_off[$mode]:-}" ] && [ $((drives % back_off[$mode])) -eq 0 ]; then
    session_key Left 45
  fi
  session_key "${drive_key[$mode]}" 120
  for action in ${action_keys[$mode]}; do session_key "$action"; done
done
wait_log "gameover type:" 900
wait_log "Minigame score"
grep -F "Minigame score" "$game_log" | tail -n 1
cabinet_shot over

leave_by_pause_exit
menu_session_close
echo "exit code $rc"
exit "$rc"
