#!/usr/bin/env bash
# The table editor ("-editor") as a table designer meets it, by clicks and
# drags through XTest: Lightmap with no light says so; Place shows the
# library's groups with their pictures; the table's floor is drawn in the
# object view from the start; in the playfield view the shapes' grid opens
# without errors in the log, a shape is put down (its files all read), and after Save it is
# still on the table; the Background grid shows its swatches and paints the
# floor; back in the object view a light is taken from its
# group and put down on the shape; Lightmap then writes a lit lightmap file
# and the floor under the light shows the baked map. Every step waits for
# the log line that shows it arrived; screenshots go to the folder given.
# Usage: editor_road_test.sh <verbose game> <send_close> <click> <key> <screenshot folder>
set -u
game="$1"
send_close="$2"
click="$3"
key="$4"
shots="$5"
source "$(dirname "$0")/menu_session.sh"
source "$(dirname "$0")/road_steps.sh"
menu_session_enter_xvfb "$@"
mkdir -p "$shots"
title="Brivanta_Rivovid"
menu_session_start -d -editor
wait_for "MESHFILE: editor_table"
window="$("$key" "$title" 60 - 0)" || menu_session_fail "no window"

# Yellow pixels (a placed shape, bright while selected, darker once drawn into the texture) in a square of the screenshot around a point
# given in fractions of the window.
yellow_near() {
  convert "$1" -crop 160x160+$(awk -v x="$2" 'BEGIN { printf "%d", x * 1024 - 80 }')+$(awk -v y="$3" \
    'BEGIN { printf "%d", y * 768 - 80 }') +repage -fx '(r>0.6 && g>0.6 && b<0.3) ? 1 : 0' \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

# A box of the table's floor just below the spot where the light is put
# down (clear of the status line): pixels still showing the clear colour
# (128 grey: no floor drawn there); the mean red of the lower part of the
# shape put down there, below the status line.
floor_clear() {
  convert "$shots/$(printf '%02d' "$shot_number")-$1.png" -crop 120x60+370+430 +repage \
    -fx '(abs(r-0.502)<0.003 && abs(g-0.502)<0.003 && abs(b-0.502)<0.003) ? 1 : 0' \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
shape_red() {
  convert "$shots/$(printf '%02d' "$shot_number")-$1.png" -crop 80x18+390+412 +repage \
    -format '%[fx:int(255*mean.r+0.5)]' info:
}

# Green pixels (green well above red and blue) of a box (WxH+X+Y) of the
# named screenshot.
green_in() {
  convert "$shots/$(printf '%02d' "$shot_number")-$1.png" -crop "$2" +repage \
    -fx '(g>0.25 && g>r+0.15 && g>b+0.15) ? 1 : 0' -format '%[fx:int(mean*w*h+0.5)]' info:
}

# White pixels of the status line in the last screenshot: a band half way
# down the table's view, left of the button columns.
status_line_white() {
  convert "$shots/$(printf '%02d' "$shot_number")-$1.png" -crop 739x48+0+360 +repage \
    -fx '(r>0.9 && g>0.9 && b>0.9) ? 1 : 0' -format '%[fx:int(mean*w*h+0.5)]' info:
}
status_line_shown() {
  local white
  white="$(status_line_white "$1")"
  echo "white pixels of the status line after the bake ($1): $white"
  [ "$white" -ge 300 ] || menu_session_fail "the bake's line is not on the screen ($white)"
}

# --- a bake with nothing to bake says so.
click_until 0.927 0.257 "Bake done:" 3  # Lightmap
wait_for "Bake done: No light placed"
keep_shot nothing-to-bake
status_line_shown nothing-to-bake
# The floor is drawn in the object view before the playfield view was ever
# opened (black: the table has no colour yet).
clear="$(floor_clear nothing-to-bake)"
echo "floor pixels showing the clear colour: $clear of 7200"
[ "$clear" -lt 720 ] || menu_session_fail "the table's floor is not drawn in the object view ($clear)"

# --- the playfield view: the shapes' grid, a shape put down, Save.
press 0.927 0.077  # Playfield
wait_for "DIALOG: editor_button_Playfield"
keep_shot playfield
click_until 0.79 0.267 "Grid page drawn (editPoly)." 6  # Shapes (once its panel has faded in)
# no_shape_noise <when>: a shape's files were all found and read.
no_shape_noise() {
  local noise
  for noise in "Open failed [.sv]" XML_ERROR_EMPTY_DOCUMENT meshSettingsTexture; do
    grep -qF "$noise" "$work/game.log" && menu_session_fail "$1 logged: $noise"
  done
  return 0
}
no_shape_noise "the shapes' grid"
click_until 0.033 0.045 "MSG_panel_PlaceMoveNow" 6  # the first shape (once the page has faded in)
before="$(count " put down at ")"
session_drag 0.4 0.5 0.42 0.52
wait_for_more " put down at " "$before"
grep -qE "Polygon [0-9]+ put down at" "$work/game.log" || menu_session_fail "no polygon put down"
no_shape_noise "putting the shape down"
keep_shot shape
placed="$(yellow_near "$shots/$(printf '%02d' "$shot_number")-shape.png" 0.42 0.52)"
# The table's background from its colour grid: the page shows the
# palette's swatches (the second green), a click on it and Render paint the
# floor green (Save lets go of the table, so this comes first).
click_until 0.789 0.537 "Grid page drawn (editColorBGRD)." 6  # Background (once its panel has faded in)
keep_shot background-grid
swatch="$(green_in background-grid 50x50+64+10)"
echo "green pixels of the second swatch: $swatch of 2500"
[ "$swatch" -ge 300 ] || menu_session_fail "the background grid shows no swatch in its second cell ($swatch)"
click_until 0.087 0.045 "DIALOG: gridButton2" 6  # the green swatch (once the page has faded in)
press 0.926 0.411  # Render
wait_for "MSG: MSG_panel_Render_poly"
keep_shot background
floor="$(green_in background 100x60+400+570)"
echo "green pixels of the floor below the shape: $floor of 6000"
[ "$floor" -ge 5400 ] || menu_session_fail "the floor did not take the background colour ($floor)"

press 0.927 0.167  # Save
wait_for "DIALOG: saveload_button_Save"
saved() { [ -n "$(find "$work" -name editorpoly.dat | head -n 1)" ]; }
wait_until "editorpoly.dat in the save folder" "$session_deadline" saved
keep_shot saved
kept="$(yellow_near "$shots/$(printf '%02d' "$shot_number")-saved.png" 0.42 0.52)"
floor="$(green_in saved 100x60+400+570)"
echo "green pixels of the floor after Save: $floor of 6000"
[ "$floor" -ge 5400 ] || menu_session_fail "the floor lost the background colour with Save ($floor)"
echo "yellow pixels of the shape: $placed placed, $kept after Save"
[ "$placed" -ge 50 ] || menu_session_fail "the shape is not on the table ($placed)"
[ "$kept" -ge 50 ] || menu_session_fail "the shape left the table with Save ($kept)"

# --- back in the object view, a light from the library, put down on the
# shape.
press 0.926 0.302  # Back
wait_for "DIALOG: menu_button_back"
click_until 0.75 0.076 "Grid page drawn (editGroup)." 6  # Place (once its panel has faded in)
keep_shot library
before="$(count "Grid page drawn (editMesh).")"
press 0.14 0.045  # the third group: light
wait_for_more "Grid page drawn (editMesh)." "$before"
click_until 0.033 0.045 "DIALOG: gridButton1" 6  # its one entry (once the page has faded in)
session_drag 0.4 0.5 0.42 0.52
wait_for "of group light put down"
keep_shot light
shape_before="$(shape_red light)"

# --- the bake lights the table under it (a long one on a software renderer);
# the floor takes the baked map: the shape's yellow, under the fresh grey of
# the lightmap since the light was put down, now shows the bake's shading.
# The bake runs in the frame that reads the click: the click tool's wait for
# that frame's end gets the bake's deadline.
before="$(count "Bake done:")"
session_deadline=600 press 0.927 0.257  # Lightmap
wait_for_more "Bake done:" "$before" 600
wait_for "Bake done: 1 lightmap file written for 1 light."
keep_shot baked
status_line_shown baked
lightmap="$(find "$work" -name lightmap00.tga | head -n 1)"
[ -n "$lightmap" ] || menu_session_fail "no lightmap00.tga in the save folder"
brightest="$(convert "$lightmap" -format '%[fx:int(255*maxima.r)]' info:)"
echo "brightest red of lightmap00.tga: $brightest"
[ "$brightest" -ge 20 ] || menu_session_fail "the lightmap is black ($brightest)"
find "$work" -name '*.tmp' | grep -q . && menu_session_fail "a temporary file was left"
clear="$(floor_clear baked)"
echo "floor pixels by the light showing the clear colour after the bake: $clear of 7200"
[ "$clear" -lt 720 ] || menu_session_fail "the floor by the light is not drawn after the bake ($clear)"
shape_after="$(shape_red baked)"
echo "red of the shape under the light: $shape_before before the bake, $shape_after after"
[ "$shape_before" -ge 100 ] || menu_session_fail "the shape is not on the floor in the object view ($shape_before)"
[ $((shape_before - shape_after)) -ge 8 ] || menu_session_fail "the floor did not take the baked lightmap"

menu_session_close
echo "exit code $rc"
exit "$rc"
