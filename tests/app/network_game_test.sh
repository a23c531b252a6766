#!/usr/bin/env bash
# Two copies of the game meet on the loopback store broker, each on its own
# virtual screen, and play the demo table as a network game, driven by
# clicks and keys through XTest: the owner creates a lobby from the menu's
# NETWORK page, the guest joins it from the search page and is READY, the
# owner presses START; both load the table and the in-game start handshake
# runs peer to peer; the owner (player 0) launches the ball while the
# guest's table receives the streamed record; the ball drains and the turn
# passes to the guest; the guest's game ends, and so does the owner's.
# Usage: network_game_test.sh <verbose game> <send_close> <click> <key> <broker>
set -u
game="$1"
send_close="$2"
click="$3"
key="$4"
broker="$5"
title="Brivanta_Rivovid"
if ! command -v Xvfb >/dev/null; then
  echo "Xvfb missing"
  exit 77
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$1"
  [ -n "${ZQV_KEEP_LOGS:-}" ] && cp "$work"/*.log "$ZQV_KEEP_LOGS/"
  for who in owner guest; do
    [ -f "$work/$who.log" ] || continue
    echo "--- $who"
    grep -v "cXD3D\]GL_" "$work/$who.log" | tail -n 60
  done
  exit 1
}

# A virtual screen on the first free display number, in display_<who>.
start_screen() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/$1.display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    [ -s "$work/$1.display" ] && break
    sleep 0.1
  done
  [ -s "$work/$1.display" ] || fail "no virtual screen for the $1"
  eval "display_$1=:$(head -n 1 "$work/$1.display")"
}

# The broker on any free port.
"$broker" 0 >"$work/broker.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do
  grep -q "^port " "$work/broker.out" && break
  sleep 0.1
done
port="$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/broker.out")"
[ -n "$port" ] || fail "the broker did not start"

start_screen owner
start_screen guest

# who, user id, name: the game in the folder of its content, its own home.
start_game() {
  mkdir -p "$work/$1.home"
  (cd "$(dirname "$game")" && DISPLAY="$(eval echo "\$display_$1")" HOME="$work/$1.home" LIBGL_ALWAYS_SOFTWARE=1 \
    ALSOFT_DRIVERS=null ZQV_STORE_BROKER="127.0.0.1:$port" ZQV_USER_ID="$2" ZQV_USER_NAME="$3" exec "$game" -d) \
    >"$work/$1.log" 2>&1 &
  pids+=($!)
  eval "pid_$1=$!"
}
on() { DISPLAY="$(eval echo "\$display_$1")" "${@:2}"; }
press() { on "$1" "$click" "$title" 10 "$2" "$3" 0 >/dev/null || fail "no $1 window to click"; sleep 0.7; }
type_key() { on "$1" "$key" "$title" 10 "$2" >/dev/null || fail "no key press on the $1's window"; }
count() { grep -cF "$2" "$work/$1.log"; }
# Waits up to the third argument in tenths of a second (default 300).
wait_for() {
  local p
  p="$(eval echo "\$pid_$1")"
  for _ in $(seq 1 "${3:-300}"); do
    grep -qF "$2" "$work/$1.log" && return 0
    kill -0 "$p" 2>/dev/null || break
    sleep 0.1
  done
  fail "the $1 never logged: $2"
}

start_game owner 76561198000000101 Ann
start_game guest 76561198000000202 Bob
for who in owner guest; do
  on "$who" "$click" "$title" 30 0.02 0.98 3000 >/dev/null || fail "no $who window"
done

# --- the lobby: created by the owner, joined by the guest.
press owner 0.17 0.945  # NETWORK
press owner 0.5 0.87    # CREATE
wait_for owner "RequestLobbyData"
press guest 0.17 0.945  # NETWORK: the search lists the owner's lobby
sleep 2
[ -n "${ZQV_KEEP_SCREENSHOTS:-}" ] && on guest import -window root "$ZQV_KEEP_SCREENSHOTS/search.png"
press guest 0.16 0.17   # the first lobby
[ -n "${ZQV_KEEP_SCREENSHOTS:-}" ] && on guest import -window root "$ZQV_KEEP_SCREENSHOTS/joined.png"
sleep 2
press guest 0.86 0.885  # READY: the guest's first message to the lobby
wait_for guest "to lobby."
sleep 1
[ -n "${ZQV_KEEP_SCREENSHOTS:-}" ] && on owner import -window root "$ZQV_KEEP_SCREENSHOTS/owner.png"
press owner 0.8 0.88  # START

# --- the table on both machines.
wait_for owner "Loaded [load_demo]" 400
wait_for guest "Loaded [load_demo]" 400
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
# its record chunk by chunk.
chunks="$(count guest "In-game message 100 from a member.")"
type_key owner Return
wait_for owner "Event Called: kilovo_elore"
sleep 3
now="$(count guest "In-game message 100 from a member.")"
echo "record chunks received by the guest: $((now - chunks))"
[ "$now" -gt "$((chunks + 3))" ] || fail "the guest received $((now - chunks)) record chunks in 3 s"
grep -F "Record chunk" "$work/guest.log" && fail "the guest dropped record chunks"
grep -qF "In-game message 100 from a member." "$work/owner.log" && fail "the owner took record chunks while live"

# --- the ball drains on the owner's table (nobody flips; a ball that
# falls back down the lane is launched again) and the turn passes: the
# owner ends its turn (104); the guest's table reaches the same drain in the
# record it plays back and goes live (103) once both machines have
# acknowledged.
for _ in $(seq 1 80); do
  grep -qF "In-game message 104 from this machine." "$work/owner.log" && break
  kill -0 "$pid_owner" 2>/dev/null || break
  type_key owner Return
  sleep 3
done
wait_for owner "In-game message 104 from this machine." 10
wait_for guest "In-game message 104 from a member."
wait_for guest "In-game message 103 from this machine." 600
wait_for owner "In-game message 103 from a member."
grep -F "Record chunk" "$work/guest.log" && fail "the guest dropped record chunks"

# --- the guest's game goes away without a word (its connection drops):
# the owner's game ends at once.
kill "$pid_guest"
wait_for owner "A member left: the game ends." 200

exit 0
