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
mkdir -p "$shots"
source "$(dirname "$0")/two_games.sh"

# shot <who> <name>: that copy's window, of a frame drawn after everything
# it logged so far.
shot() {
  session_use "$1"
  [ -n "$window" ] || session_window
  wait_frames 3
  import -window "$window" "$shots/$2.png" || fail "no screenshot of $2"
  echo "screenshot $shots/$2.png"
}

start_game owner 76561198000000101 Ann
start_game guest 76561198000000202 Bob
wait_menus

# --- the owner's lobby; the guest finds it and joins.
click_on owner 0.17 0.945 "Lobby search found"  # NETWORK
click_on owner 0.5 0.87 "Lobby created."        # CREATE
click_on guest 0.17 0.945 "Lobby row 01 shows"  # NETWORK: the owner's lobby listed
shot guest 1-search
click_on guest 0.16 0.17 "Entered the lobby."  # the first lobby
shot guest 2-joined

# --- the guest's chat: a click on the box, where the search page's BACK
# lies under the lobby page, then a line typed and sent with Enter.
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
  session_use "$who"
  menu_session_close
  echo "the $who ended with exit code $rc"
  [ "$rc" -eq 0 ] || fail "the $who ended with exit code $rc"
done
exit 0
