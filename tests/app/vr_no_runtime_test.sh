#!/usr/bin/env bash
# "-vr" on a machine with no VR runtime: the log says so and the game runs
# on the desktop (its window drawn, not black), its table reached by a key.
# The screenshot stays in the folder given.
# Usage: vr_no_runtime_test.sh <verbose game> <send_close> <key> <screenshot folder>
set -u
game="$1"
send_close="$2"
key="$3"
shots="$4"
source "$(dirname "$0")/menu_session.sh"
source "$(dirname "$0")/road_steps.sh"
menu_session_enter_xvfb "$@"
mkdir -p "$shots"
unset ZQV_VR_RUNTIME
menu_session_start -d -vr
title="Brivanta_Rivovid"
wait_for "No VR runtime found: the game runs on the desktop."
window="$("$key" "$title" 60 - 0)" || menu_session_fail "no window"
before="$(count "Loaded [load_demo]")"
for _ in $(seq 1 12); do
  type_key Return  # the menu's table button (once the menu takes keys)
  seen_more_within 5 "Loaded [load_demo]" "$before" && break
done
wait_for "Loaded [load_demo]"
keep_shot desktop-table
# The desktop window is drawn: not a black screen.
lit="$(convert "$shots/$(printf '%02d' "$shot_number")-desktop-table.png" -colorspace Gray \
  -fx 'u > 0.1 ? 1 : 0' -format '%[fx:mean]' info:)"
echo "share of the window lit: $lit"
awk -v lit="$lit" 'BEGIN { exit !(lit > 0.05) }' || menu_session_fail "the desktop window is black ($lit)"
menu_session_close
echo "exit code $rc"
exit "$rc"
