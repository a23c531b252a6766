#!/usr/bin/env bash
# The player's artwork editor on the "artwork" table, by clicks and keys
# through XTest in the 512 x 908 window: ARTWORK on the table page opens it;
# SHAPES, PICTURES, LETTERS and PATTERNS each open the grid, the first item
# is bought (YES) and dragged from its cell onto the table; COLOURS colours
# the pattern just placed; RAINBOWS lays a rainbow under the artwork; SELECT
# picks the picture by a click and MOVE drags it elsewhere; BACK, and after
# opening it again Escape, bring back the table page. Every step waits for
# the log line that shows it arrived. The player starts with coins (a fresh
# player earns them in games first). Screenshots go to the folder given.
# Usage: artwork_editor_road_test.sh <verbose game> <send_close> <click> <key> <screenshot folder>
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
export ZQV_EDITOR_COINS=100000
menu_session_start -d -skipmenu artwork
wait_for "Loaded [load_artwork]"
window="$("$key" "$title" 60 - 0)" || menu_session_fail "no window"

# The table page's ARTWORK button, until the page takes the click.
click_until 0.5 0.9 "Artwork editor opened."
keep_shot editor

# One item of a kind: the kind's button opens the grid, the first cell
# asks to buy, YES buys, the cell dragged onto the table places it there.
# Arguments: the kind's button height, its grid mode, its panel message,
# the item's name, its kind number and where on the table it goes.
place_item() {
  local before
  before="$(count "Grid page drawn ($2).")"
  press 0.86 "$1"
  wait_for "MSG: $3"
  wait_for_more "Grid page drawn ($2)." "$before"
  [ "$2" = editPoly ] && keep_shot grid
  press 0.12 0.25
  wait_for_more "DIALOG: gridButton1" "$(($(count "DIALOG: gridButton1") - 1))"
  before="$(count "Grid page drawn ($2).")"
  press 0.31 0.52  # YES
  wait_for "BUY  $4"
  wait_for_more "Grid page drawn ($2)." "$before"
  before="$(count "of kind $5 lies on the table")"
  session_drag 0.12 0.25 "$6" "$7"
  wait_for_more "of kind $5 lies on the table" "$before"
}
place_item 0.216 editPoly MSG_panel_PolySelect editPoly_0 0 0.3 0.45
place_item 0.258 editArtwork MSG_panel_Artwork_poly editArtwork_0 1 0.45 0.3
picture="$(sed -n 's/.*Polygon \([0-9]*\) of kind 1 lies on the table.*/\1/p' "$work/game.log" | head -n 1)"
place_item 0.3 editArttext MSG_panel_Arttext_poly editArttext_0 2 0.62 0.45
place_item 0.342 editArtpattern MSG_panel_Artpattern_poly editArtpattern_0 3 0.35 0.53

# The pattern is still selected: COLOURS gives it the palette's third colour.
before="$(count "Grid page drawn (color_poly).")"
press 0.86 0.426
wait_for "MSG: MSG_panel_Color_poly"
wait_for_more "Grid page drawn (color_poly)." "$before"
press 0.348 0.25
wait_for "takes the colour"
# A rainbow is free and lies under everything at once.
before="$(count "Grid page drawn (editRainbow).")"
press 0.86 0.384
wait_for "MSG: MSG_panel_Rainbow_poly"
wait_for_more "Grid page drawn (editRainbow)." "$before"
press 0.12 0.25
wait_for "lies under the artwork."
keep_shot placed
for kind in 0 1 2 3; do
  grep -q "of kind $kind lies on the table" "$work/game.log" || menu_session_fail "no item of kind $kind on the table"
done

# SELECT, a click on the picture; MOVE, the picture dragged down the table.
press 0.04 0.3
wait_for "MSG: MSG_panel_Select_poly"
press 0.45 0.3
wait_for "selPoly  $picture"
keep_shot selected
press 0.04 0.346
wait_for "MSG: MSG_panel_Move_poly"
before="$(count "Polygon $picture of kind 1 lies on the table")"
session_drag 0.45 0.3 0.5 0.55
wait_for_more "Polygon $picture of kind 1 lies on the table" "$before"
moved="$(grep -F "Polygon $picture of kind 1 lies on the table" "$work/game.log" | tail -n 1)"
first="$(grep -F "Polygon $picture of kind 1 lies on the table" "$work/game.log" | head -n 1)"
echo "placed: ${first##*]}"
echo "moved:  ${moved##*]}"
[ "$moved" != "$first" ] || menu_session_fail "the picture did not move"
keep_shot moved

# BACK brings the table page back; so does Escape.
press 0.15 0.143
wait_for "Artwork editor closed."
keep_shot back
click_until 0.5 0.9 "Artwork editor opened." 2
type_key Escape
wait_for_more "Artwork editor closed." 1
keep_shot escape
grep -F "Script line cannot run" "$work/game.log" && menu_session_fail "a script line cannot run"
menu_session_close
echo "exit code $rc"
exit "$rc"
