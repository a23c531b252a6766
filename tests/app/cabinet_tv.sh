#!/usr/bin/env bash
# The cabinet's TV in window screenshots, for the minigame roads (sourced
# after menu_session.sh).

# The TV as the minigame's view frames it: this share of the window's
# width and height (left, top, width, height).
tv_box=(0.02 0.35 0.96 0.3)

# crop_of <image> <left> <top> <width> <height>: the geometry of that share.
crop_of() {
  local size width height
  size="$(identify -format '%w %h' "$1")" || menu_session_fail "unreadable screenshot $1"
  read -r width height <<< "$size"
  awk -v w="$width" -v h="$height" -v l="$2" -v t="$3" -v cw="$4" -v ch="$5" \
    'BEGIN { printf "%dx%d+%d+%d", w * cw, h * ch, w * l, h * t }'
}

# tv_cut <name>: a screenshot of the window ("<name>-window") and the TV cut
# out of it ("<name>"), both in the session's folder.
tv_cut() {
  session_shot "$1-window"
  convert "$work/$1-window.png" -crop "$(crop_of "$work/$1-window.png" "${tv_box[@]}")" +repage "$work/$1.png" ||
    menu_session_fail "no TV at $1"
}

# The number of pixels two shots of the TV differ in.
tv_change() { compare -metric AE -fuzz 5% "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d. -f1; }
