# Steps shared by the end-to-end roads that run one game (sourced after
# menu_session.sh): clicks, keys and screenshots, each followed by waiting
# for the log line that shows its effect. Expects title, click, key, work and
# pid; keep_shot also window and shots (the folder the screenshots stay in).

# How many lines of the game's log hold the text.
count() { grep -cF "$1" "$work/game.log"; }

# Waits up to 60 s (or the third argument in tenths of a second) until more
# than the second argument of the log's lines hold the text.
wait_for_more() {
  for _ in $(seq 1 "${3:-600}"); do
    [ "$(count "$1")" -gt "$2" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  menu_session_fail "never seen again (after $2): $1"
}

# A click and a key press, each part read by the game before the next.
press() { session_click "$1" "$2"; }
type_key() { session_key "$1"; }

# Clicks at a point until the log shows the text once more than before the
# first click (a page that is still fading in takes no click), each click
# waiting 5 s; the fourth argument is the most clicks, 12 by default.
click_until() {
  local before tries
  before="$(count "$3")"
  for tries in $(seq 1 "${4:-12}"); do
    press "$1" "$2"
    for _ in $(seq 1 50); do
      [ "$(count "$3")" -gt "$before" ] && return 0
      kill -0 "$pid" 2>/dev/null || menu_session_fail "the game ended waiting for: $3"
      sleep 0.1
    done
    echo "click $tries at $1 $2: not yet $3"
  done
  menu_session_fail "never seen after clicks: $3"
}

# The window as the player sees it now (a frame drawn after everything
# logged so far), kept in the screenshot folder.
shot_number=0
keep_shot() {
  shot_number=$((shot_number + 1))
  local file
  wait_frames 3
  file="$shots/$(printf '%02d' "$shot_number")-$1.png"
  import -window "$window" "$file" || menu_session_fail "no screenshot of $1"
  echo "screenshot $file"
}
