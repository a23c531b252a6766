# Steps shared by the end-to-end roads that run one game (sourced after
# menu_session.sh): clicks, keys and screenshots, each followed by waiting
# for the log line that shows its effect. Expects title, click, key, work and
# pid; keep_shot also window and shots (the folder the screenshots stay in).

# How many lines of the game's log hold the text.
count() { grep -cF -- "$1" "$game_log"; }
_count_above() { [ "$(count "$1")" -gt "$2" ]; }

# Waits until more than the second argument of the log's lines hold the
# text, for the deadline (or the third argument in seconds).
wait_for_more() {
  wait_until "again (after $2): $1" "${3:-$session_deadline}" _count_above "$1" "$2"
}

# seen_more_within <seconds> <text> <count>: true once more than the count
# of the log's lines hold the text, false when the seconds have passed.
seen_more_within() { seen_within "$2" "$1" _count_above "$2" "$3"; }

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
    session_click "$1" "$2"
    seen_more_within 5 "$3" "$before" && return 0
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
