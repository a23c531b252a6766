#!/usr/bin/env bash
# Starts the game with "-editor" on its own virtual screen and expects the
# table editor: the table drawn in the middle of the window (not the frame's
# grey clear colour), the menu's button labels drawn, a click on the Save
# button writing both data files into the save folder, and a close request
# ending the game with exit code 0. With ZQV_KEEP_SCREENSHOTS set to a
# folder the screenshot is copied there.
# Usage: editor_session_test.sh <game> <send_close> <click>
set -u
game="$1"
send_close="$2"
click="$3"
source "$(dirname "$0")/menu_session.sh"
menu_session_enter_xvfb "$@"
menu_session_start -editor

# The first click lands on the bare table (no control there) and finds the
# window; the editor is given time to draw its first frames before it.
window="$("$click" "Brivanta_Rivovid" 60 0.45 0.5 4000)" || menu_session_fail "no window to click"
sleep 1
import -window "$window" "$work/editor.png" || menu_session_fail "no screenshot"
if [ -n "${ZQV_KEEP_SCREENSHOTS:-}" ]; then cp "$work/editor.png" "$ZQV_KEEP_SCREENSHOTS"/; fi
# The frame clears to grey and the bare playfield is about as grey: the
# table shows by its wooden walls (red well above blue). The labels are
# light text on the dark buttons of the 1024 x 768 window.
table="$(convert "$work/editor.png" -scale 25% -fx '(r-b)>0.15' -colorspace gray -format '%[fx:mean]' info:)"
labels="$(convert "$work/editor.png" -crop 137x31+881+9 +repage -colorspace gray -threshold 80% \
  -format '%[fx:int(mean*w*h+0.5)]' info:)"
echo "share of wood: $table, light pixels on the Build button: $labels"
awk -v v="$table" 'BEGIN { exit !(v > 0.02) }' || menu_session_fail "the table is not drawn ($table)"
[ "$labels" -ge 12 ] || menu_session_fail "the Build button shows no label ($labels)"

# Save sits fourth in the right-hand column.
"$click" "Brivanta_Rivovid" 10 0.927 0.167 0 >/dev/null || menu_session_fail "no window to click"
saved=0
for _ in $(seq 1 100); do
  placed="$(find "$work" -name editorplaced.dat | head -n 1)"
  poly="$(find "$work" -name editorpoly.dat | head -n 1)"
  if [ -n "$placed" ] && [ -n "$poly" ]; then saved=1; break; fi
  sleep 0.1
done
[ "$saved" -eq 1 ] || menu_session_fail "Save wrote no data files into the save folder"
menu_session_close
echo "exit code $rc"
[ "$rc" -eq 0 ]
