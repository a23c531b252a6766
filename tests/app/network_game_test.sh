#!/usr/bin/env bash
# Two copies of the game meet on the loopback store broker, each on its own
# virtual screen, and play the demo table as a network game, driven by
# clicks and keys through XTest: the owner creates a lobby from the menu's
# NETWORK page, the guest joins it from the search page and is READY, the
# owner presses START; both load the table and the in-game start handshake
# runs peer to peer; the owner (player 0) launches the ball while the
# guest's table receives the streamed record, more than three chunks of it
# while the owner's turn lasts; the ball drains and the turn passes to the
# guest; the guest's game ends, and so does the owner's.
# Usage: network_game_test.sh <verbose game> <send_close> <click> <key> <broker>
set -u
game="$1"
send_close="$2"
click="$3"
key="$4"
broker="$5"
if ! command -v Xvfb >/dev/null; then
  echo "Xvfb missing"
  exit 77
fi
source "$(dirname "$0")/menu_session.sh"

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  session_keep_logs
  rm -rf "$work"
}
trap cleanup EXIT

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

# A virtual screen on the first free display number, in display_<who>.
start_screen() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/$1.display" >/dev/null 2>&1 &
  pids+=($!)
  local screen=$!
  local deadline=$((SECONDS + session_deadline))
  until [ -s "$work/$1.display" ]; do
    kill -0 "$screen" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] || fail "no virtual screen for the $1"
    sleep 0.1
  done
  eval "display_$1=:$(head -n 1 "$work/$1.display")"
}

# The broker on any free port.
"$broker" 0 >"$work/broker.out" 2>&1 &
pids+=($!)
broker_pid=$!
deadline=$((SECONDS + session_deadline))
until grep -q "^port " "$work/broker.out"; do
  kill -0 "$broker_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] || fail "the broker did not start"
  sleep 0.1
done
port="$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/broker.out")"
[ -n "$port" ] || fail "the broker did not start"

start_screen owner
start_screen guest

# who, user id, name: the game in the folder of its content, its own home.
# The guest watches the search page's first lobby button.
start_game() {
  DISPLAY="$(eval echo "\$display_$1")" ZQV_STORE_BROKER="127.0.0.1:$port" ZQV_USER_ID="$2" ZQV_USER_NAME="$3" \
    ZQV_WATCH_NAMES=lobby_join_01 session_launch "$1" "$work/$1.home" -d
  pids+=("$pid")
}
press() { session_use "$1"; session_click "$2" "$3"; }
type_key() { session_use "$1"; session_key "$2"; }
count() { grep -cF "$2" "$work/$1.log"; }
# wait_for <who> <text>: a line of that game's log.
wait_for() { session_use "$1"; wait_log "$2"; }

start_game owner 76561198000000101 Ann
start_game guest 76561198000000202 Bob
for who in owner guest; do
  session_use "$who"
  session_window
  wait_screen menu
  wait_page main_menu
done

# --- the lobby: created by the owner, joined by the guest.
press owner 0.17 0.945  # NETWORK
wait_page network_menu
press owner 0.5 0.87    # CREATE
wait_for owner "RequestLobbyData"
press guest 0.17 0.945  # NETWORK: the search lists the owner's lobby
wait_page lobby_join_01
session_shot search
press guest 0.16 0.17   # the first lobby
wait_page network_lobby
session_shot joined
read_by_owner="$(count owner "Read 12 from Lobby.")"
press guest 0.86 0.885  # READY: the guest's first message to the lobby
wait_for guest "to lobby."
# The owner has read it.
owner_read_ready() { [ "$(count owner "Read 12 from Lobby.")" -gt "$read_by_owner" ]; }
session_use owner
wait_until "the guest's READY read by the owner" "$session_deadline" owner_read_ready
session_shot owner
press owner 0.8 0.88  # START

# --- the table on both machines.
wait_for owner "Loaded [load_demo]"
wait_for guest "Loaded [load_demo]"
# --- the start: the owner's ready call (101), the guest's answer to the
# owner, the owner's start (102) once it has counted both.
wait_for guest "In-game message 101 from a member."
wait_for owner "In-game message 101 from a member."
wait_for guest "In-game message 102 from a member."
wait_for owner "In-game message 102 from this machine."
# Player 0's machine goes live (103) only after one 105 per member.
wait_for owner "In-game message 103 from this machine."
acks="$(sed -n '/In-game message 103 from this machine/q;/In-game message 105 from/p' "$work/owner.log" | wc -l)"
[ "$acks" -eq 2 ] || fail "the owner went live after $acks acknowledgements of 2"
grep -qF "In-game message 105 from a member." "$work/owner.log" || fail "the guest's acknowledgement never arrived"
wait_for guest "In-game message 103 from a member."

# --- player 0 plays: the plunger on the owner's table; the guest receives
# its record chunk by chunk while the owner's turn lasts.
chunks="$(count guest "In-game message 100 from a member.")"
type_key owner Return
wait_for owner "Event Called: kilovo_elore"
streamed() { [ "$(count guest "In-game message 100 from a member.")" -gt "$((chunks + 3))" ]; }
session_use guest
wait_until "more than three record chunks at the guest" "$session_deadline" streamed
grep -qF "In-game message 104 from this machine." "$work/owner.log" &&
  fail "the owner's turn ended before the guest had more than three record chunks"
now="$(count guest "In-game message 100 from a member.")"
echo "record chunks received by the guest: $((now - chunks))"
grep -F "Record chunk" "$work/guest.log" && fail "the guest dropped record chunks"
grep -qF "In-game message 100 from a member." "$work/owner.log" && fail "the owner took record chunks while live"

# --- the ball drains on the owner's table (nobody flips; a ball that
# falls back down the lane is launched again, once every 180 frames) and
# the turn passes: the owner ends its turn (104); the guest's table reaches
# the same drain in the record it plays back and goes live (103) once both
# machines have acknowledged.
turn_over() { grep -qF "In-game message 104 from this machine." "$work/owner.log"; }
session_use owner
for _ in $(seq 1 80); do
  turn_over && break
  type_key owner Return
  target=$(($(frame_now) + 180))
  turn_over_or_frames() { turn_over || [ "$(frame_now)" -ge "$target" ]; }
  wait_until "the turn's end or frame $target" "$session_deadline" turn_over_or_frames
done
wait_for owner "In-game message 104 from this machine."
wait_for guest "In-game message 104 from a member."
wait_for guest "In-game message 103 from this machine."
wait_for owner "In-game message 103 from a member."
grep -F "Record chunk" "$work/guest.log" && fail "the guest dropped record chunks"

# --- the guest's game goes away without a word (its connection drops):
# the owner's game ends at once.
kill "${session_pids[guest]}"
wait_for owner "A member left: the game ends."

exit 0
