#!/usr/bin/env bash
# Starts the game with "-editor" on its own virtual screen and expects the
# table editor: the table drawn in the middle of the window (not the frame's
# grey clear colour), the menu's button labels drawn, a click on the Save
# button writing both data files into the save folder, and a close request
# ending the game with exit code 0. The screenshot is taken again, frame by
# frame, until it shows the table and the labels (or the deadline passes).
# With ZQV_KEEP_SCREENSHOTS set to a folder the screenshot is copied there.
# Usage: editor_session_test.sh <verbose game> <send_close> <click> <key>
set -u
game="$1"
send_close="$2"
click="$3"
key="$4"
source "$(dirname "$0")/menu_session.sh"
menu_session_enter_xvfb "$@"
menu_session_start -d -editor
session_window
wait_screen editor

# The frame clears to grey and the bare playfield is about as grey: the
# table shows by its wooden walls (red well above blue). The labels are
# light text on the dark buttons of the 1024 x 768 window.
editor_drawn() {
  session_shot editor
  table="$(convert "$work/editor.png" -scale 25% -fx '(r-b)>0.15' -colorspace gray -format '%[fx:mean]' info:)"
  labels="$(convert "$work/editor.png" -crop 137x31+881+9 +repage -colorspace gray -threshold 80% \
    -format '%[fx:int(mean*w*h+0.5)]' info:)"
  awk -v v="$table" 'BEGIN { exit !(v > 0.02) }' && [ "$labels" -ge 12 ]
}
deadline=$((SECONDS + session_deadline))
until editor_drawn; do
  [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null && continue
  echo "share of wood: $table, light pixels on the Build button: $labels"
  menu_session_fail "the table is not drawn or the Build button shows no label"
done
echo "share of wood: $table, light pixels on the Build button: $labels"

# Save sits fourth in the right-hand column.
session_click 0.927 0.167
both_saved() {
  [ -n "$(find "$work" -name editorplaced.dat | head -n 1)" ] && [ -n "$(find "$work" -name editorpoly.dat | head -n 1)" ]
}
wait_until "both data files in the save folder" "$session_deadline" both_saved
menu_session_close
echo "exit code $rc"
[ "$rc" -eq 0 ]
