#!/usr/bin/env bash
# The cabinet's TV in window screenshots, and the way back to the menu, for
# the minigame roads (sourced after menu_session.sh; the script sets shots,
# its folder for the kept screenshots or empty, and shots_prefix, their
# names' start).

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

# window_share <name> <left> <top> <width> <height> <convert arguments...>:
# that share of the window shot "<name>-window", cut out and handed on to
# convert with the rest of the arguments (further steps and the output).
window_share() {
  local image="$work/$1-window.png"
  convert "$image" -crop "$(crop_of "$image" "${@:2:4}")" +repage "${@:6}"
}

# tv_cut <name>: a screenshot of the window ("<name>-window") and the TV cut
# out of it ("<name>"), both in the session's folder.
tv_cut() {
  session_shot "$1-window"
  window_share "$1" "${tv_box[@]}" "$work/$1.png" || menu_session_fail "no TV at $1"
}

# cabinet_shot <name>: tv_cut, both kept in the shots folder (when given) as
# "<shots_prefix>_window_<name>.png" and "<shots_prefix>_tv_<name>.png"; the
# TV must not be one colour.
cabinet_shot() {
  tv_cut "$1"
  if [ -n "$shots" ]; then
    cp "$work/$1-window.png" "$shots/${shots_prefix}_window_$1.png"
    cp "$work/$1.png" "$shots/${shots_prefix}_tv_$1.png"
  fi
  local spread
  spread="$(convert "$work/$1.png" -colorspace gray -format '%[fx:int(1000*standard_deviation+0.5)]' info:)"
  echo "$1: grey spread $spread/1000"
  [ "$spread" -ge 20 ] || menu_session_fail "the cabinet's TV is one colour at $1"
}

# The number of pixels two shots of the TV differ in.
tv_change() { compare -metric AE -fuzz 5% "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d. -f1; }

# leave_by_pause_exit: Escape brings the pause page, its EXIT (below RESUME
# and OPTIONS) is reached by keys and leads back to the main menu.
leave_by_pause_exit() {
  session_key Escape
  wait_focus ingame_button_resume
  session_keys Down Down
  wait_focus ingame_pause_exit
  session_key Return
  wait_screen menu
  wait_page main_menu
}
