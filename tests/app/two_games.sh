# The set-up of the roads with two copies of the game (sourced): a work
# folder, the loopback store broker on a free port, a virtual screen for
# each copy, the copies started there with their own homes, and a failure
# that shows both logs. On top of menu_session.sh and road_steps.sh, the
# steps name the copy they act on: press owner 0.5 0.5.
# Expects game, send_close, click, key and broker to be set; leaves work
# and port.
source "$(dirname "${BASH_SOURCE[0]}")/menu_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/road_steps.sh"

if ! command -v Xvfb >/dev/null || ! command -v import >/dev/null; then
  echo "Xvfb or imagemagick missing"
  exit 77
fi

work="$(mktemp -d)"
two_games_pids=()
two_games_cleanup() {
  for p in "${two_games_pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  session_keep_logs
  rm -rf "$work"
}
trap two_games_cleanup EXIT

fail() {
  echo "$1"
  for who in owner guest; do
    [ -f "$work/$who.log" ] || continue
    echo "--- $who"
    grep -v "cXD3D\]GL_" "$work/$who.log" | tail -n 80
  done
  exit 1
}
# The library's waits fail through here: both logs are shown.
menu_session_fail() { fail "$1"; }

# session_screen <who>: a virtual screen on the first free display number,
# the one that copy's game is started on.
declare -A session_screens
session_screen() {
  Xvfb -displayfd 3 -screen 0 "$test_screen" -nolisten tcp -noreset 3>"$work/$1.display" >/dev/null 2>&1 &
  two_games_pids+=($!)
  wait_file "a virtual screen for the $1" "$work/$1.display" "$!" "^[0-9]+$"
  session_screens[$1]=":$(head -n 1 "$work/$1.display")"
}

# session_broker: the broker on any free port, its number in port.
session_broker() {
  "$broker" 0 >"$work/broker.out" 2>&1 &
  two_games_pids+=($!)
  wait_file "the broker's port" "$work/broker.out" "$!" "^port [0-9]+$"
  port="$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/broker.out")"
}

# start_game <who> <user id> <name>: the verbose game on its own screen with
# its own home, on the broker; it watches the search page's first lobby
# button too.
start_game() {
  DISPLAY="${session_screens[$1]}" ZQV_STORE_BROKER="127.0.0.1:$port" ZQV_USER_ID="$2" ZQV_USER_NAME="$3" \
    ZQV_WATCH_NAMES=lobby_join_01 session_launch "$1" "$work/$1.home" -d
  two_games_pids+=("$pid")
}

# wait_menus: both copies' windows shown and their menus up.
wait_menus() {
  for who in owner guest; do
    session_use "$who"
    session_window
    wait_screen menu
    wait_page main_menu
  done
}

# The steps on one copy, named first.
press() { session_use "$1"; session_click "$2" "$3"; }
type_keys() { session_use "$1"; session_keys "${@:2}"; }
# wait_for <who> <text>: a line of that copy's log.
wait_for() { session_use "$1"; wait_log "$2"; }
# click_on <who> <x> <y> <text>: clicks until that copy logs the text once more.
click_on() { session_use "$1"; click_until "$2" "$3" "$4"; }
# count_in <who> <text>: how many lines of that copy's log hold the text.
count_in() { grep -cF -- "$2" "$work/$1.log"; }

session_broker
session_screen owner
session_screen guest
