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
source "$(dirname "$0")/two_games.sh"

start_game owner 76561198000000101 Ann
start_game guest 76561198000000202 Bob
wait_menus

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
read_by_owner="$(count_in owner "Read 12 from Lobby.")"
press guest 0.86 0.885  # READY: the guest's first message to the lobby
wait_for guest "to lobby."
# The owner has read it.
owner_read_ready() { [ "$(count_in owner "Read 12 from Lobby.")" -gt "$read_by_owner" ]; }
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
chunks="$(count_in guest "In-game message 100 from a member.")"
type_keys owner Return
wait_for owner "Event Called: kilovo_elore"
streamed() { [ "$(count_in guest "In-game message 100 from a member.")" -gt "$((chunks + 3))" ]; }
session_use guest
wait_until "more than three record chunks at the guest" "$session_deadline" streamed
grep -qF "In-game message 104 from this machine." "$work/owner.log" &&
  fail "the owner's turn ended before the guest had more than three record chunks"
now="$(count_in guest "In-game message 100 from a member.")"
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
  type_keys owner Return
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
