# Shared by the demo's road tests (sourced): their arguments and virtual
# screen, and on top of menu_session.sh's waits and XTest input the key
# focus moves, screenshots kept in a folder and the readability of a text.
# The game is started by menu_session_start -d.
source "$(dirname "${BASH_SOURCE[0]}")/menu_session.sh"

# Arguments: <verbose game> <send_close> <key> <shots folder>.
road_begin() {
  game="$1"
  send_close="$2"
  key="$3"
  shots="$4"
  title="Brivanta_Rivovid"
  menu_session_enter_xvfb "$@"
  mkdir -p "$shots"
}

# A pixel's relative luminance: its sRGB channels made linear and weighed.
road_lin() { echo "($1<=0.04045?$1/12.92:pow(($1+0.055)/1.055,2.4))"; }
road_luminance="0.2126*$(road_lin r)+0.7152*$(road_lin g)+0.0722*$(road_lin b)"

road_count() { grep -cF -- "$1" "$game_log"; }
_road_count_at_least() { [ "$(road_count "$1")" -ge "$2" ]; }

# Waits until the log holds at least n lines with the text (n = 1 by default).
road_wait() {
  local n="${2:-1}"
  wait_until "$n times: $1" "$session_deadline" _road_count_at_least "$1" "$n"
}

# A key tapped (read down by the game, then let go), then the focus line it
# must bring.
road_focus() {
  local mark
  mark="$(log_mark)"
  session_key "$1"
  wait_log_since "$mark" "Key focus [$2]"
}

# The window's picture, of a frame drawn after everything logged so far,
# into the shots folder.
road_shot() {
  [ -n "${window:-}" ] || session_window
  wait_frames 3
  import -window "$window" "$shots/$1.png" || menu_session_fail "no screenshot of $1"
}

# A screenshot once the window shows more than black (the first frames
# fade in from black).
road_shot_lit() {
  for _ in $(seq 1 120); do
    road_shot "$1"
    awk -v m="$(convert "$shots/$1.png" -colorspace gray -format '%[fx:mean]' info:)" 'BEGIN { exit !(m > 0.08) }' &&
      return 0
  done
  menu_session_fail "the window stayed black: $1"
}

# The text in a box of the window (WxH+X+Y in pixels) must be readable: its
# line at least 12 pixels high and its colour 4.5:1 against the box's
# background (the relative luminances of the brightest and the darkest
# pixel). Pictures are taken until one shows it (a page may still be
# fading in) or 60 have not; the last one stays as the shot.
road_text_readable() {
  local shot="$1" box="$2" what="$3" height=0 contrast=0
  for _ in $(seq 1 60); do
    road_shot "$shot"
    height="$(convert "$shots/$shot.png" -crop "$box" +repage -colorspace gray -threshold 50% -trim -format '%h' info:)"
    contrast="$(convert "$shots/$shot.png" -crop "$box" +repage -fx "$road_luminance" \
      -format '%[fx:(maxima+0.05)/(minima+0.05)]' info:)"
    if [ "$height" -ge 12 ] && awk -v c="$contrast" 'BEGIN { exit !(c >= 4.5) }'; then
      echo "$what: text $height px high, contrast $contrast"
      return 0
    fi
  done
  menu_session_fail "$what: text $height px high, contrast $contrast (at least 12 px and 4.5 wanted)"
}
