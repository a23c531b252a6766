#!/usr/bin/env bash
# Two copies of the game meet on the loopback store broker, each on its own
# virtual screen with its own home, and chat in their lobby, driven by clicks
# and keys through XTest: the owner creates a lobby from the menu's NETWORK
# page; the guest finds it on the search page and joins. The lobby page is
# drawn over the search page, whose BACK lies under the chat box: the
# guest's click on the chat box must give the box the key focus and leave
# the lobby alone (the box, the page's one control of the keys, has the
# focus from the start). The guest types a line and Enter sends it; the owner
# does the same; each line must reach the other copy. Every step waits for
# the log line that shows it arrived; screenshots go to the folder given.
# Usage: lobby_chat_road_test.sh <verbose game> <send_close> <click> <key> <broker> <screenshot folder>
set -u
game="$1"
send_close="$2"
click="$3"
key="$4"
broker="$5"
shots="$6"
title="Brivanta_Rivovid"
if ! command -v Xvfb >/dev/null || ! command -v import >/dev/null; then
  echo "Xvfb or imagemagick missing"
  exit 77
fi
mkdir -p "$shots"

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
  for _ in $(seq 1 600); do
    [ -s "$work/$1.display" ] && break
    sleep 0.1
  done
  [ -s "$work/$1.display" ] || fail "no virtual screen for the $1"
  eval "display_$1=:$(head -n 1 "$work/$1.display")"
}

# The broker on any free port.
"$broker" 0 >"$work/broker.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 600); do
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
press() { on "$1" "$click" "$title" 60 "$2" "$3" 0 >/dev/null || fail "no $1 window to click"; }
type_keys() {
  local who="$1"
  shift
  for k in "$@"; do on "$who" "$key" "$title" 60 "$k" >/dev/null || fail "no key press on the $who's window"; done
}
count() { grep -cF "$2" "$work/$1.log"; }
# Waits up to 60 s (or the third argument in tenths of a second) for a line.
wait_for() {
  local p
  p="$(eval echo "\$pid_$1")"
  for _ in $(seq 1 "${3:-600}"); do
    grep -qF "$2" "$work/$1.log" && return 0
    kill -0 "$p" 2>/dev/null || break
    sleep 0.1
  done
  fail "the $1 never logged: $2"
}
# Clicks until the line shows once more than before (a page that is still
# coming takes no click), each click waiting 5 s, 12 clicks at most.
click_until() {
  local before
  before="$(count "$1" "$4")"
  for _ in $(seq 1 12); do
    press "$1" "$2" "$3"
    for _ in $(seq 1 50); do
      [ "$(count "$1" "$4")" -gt "$before" ] && return 0
      sleep 0.1
    done
  done
  fail "the $1 never logged after clicks: $4"
}
shot() {
  local window
  window="$(on "$1" "$key" "$title" 60 - 0)" || fail "no $1 window"
  on "$1" import -window "$window" "$shots/$2.png" || fail "no screenshot of $2"
  echo "screenshot $shots/$2.png"
}

start_game owner 76561198000000101 Ann
start_game guest 76561198000000202 Bob

# --- the owner's lobby; the guest finds it and joins.
click_until owner 0.17 0.945 "Lobby search found"  # NETWORK
click_until owner 0.5 0.87 "Lobby created."        # CREATE
click_until guest 0.17 0.945 "Lobby row 01 shows"  # NETWORK: the owner's lobby listed
shot guest 1-search
click_until guest 0.16 0.17 "Entered the lobby."  # the first lobby
shot guest 2-joined

# --- the guest's chat: a click on the box, where the search page's BACK
# lies under the lobby page, then a line typed and sent with Enter (no
# letter twice in a row: the two presses could fall into one frame).
wait_for guest "The chat box has the key focus."
press guest 0.15 0.785
shot guest 3-chat-box-clicked
type_keys guest h e y
type_keys guest Return
wait_for guest "Chat line: Bob : hey"
wait_for owner "Chat line: Bob : hey"
grep -qF "Left the lobby." "$work/guest.log" && fail "the click on the chat box left the lobby"

# --- the owner answers.
press owner 0.15 0.785
type_keys owner h i
type_keys owner Return
wait_for owner "Chat line: Ann : hi"
wait_for guest "Chat line: Ann : hi"
shot guest 4-guest-chat
shot owner 5-owner-chat
grep -qF "Left the lobby." "$work/guest.log" "$work/owner.log" && fail "somebody left the lobby"

# --- both copies end when their windows are closed.
for who in guest owner; do
  on "$who" "$send_close" "$title" 60 || fail "no close request to the $who"
  p="$(eval echo "\$pid_$who")"
  for _ in $(seq 1 600); do
    kill -0 "$p" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$p" 2>/dev/null && fail "the $who did not end after the close request"
  wait "$p"
  rc=$?
  echo "the $who ended with exit code $rc"
  [ "$rc" -eq 0 ] || fail "the $who ended with exit code $rc"
done
exit 0
