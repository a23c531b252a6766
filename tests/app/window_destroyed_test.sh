#!/usr/bin/env bash
# A window manager's forced close destroys the window instead of asking
# (`xdotool windowclose` does the same): in the middle of a game the game's
# window is destroyed by another X client. The game must end as a close
# does: the main loop's end (whose exit broadcast saves the local boards),
# exit code 0 and no X error.
# Usage: window_destroyed_test.sh <verbose game> <send_close>
set -u
game="$1"
send_close="$2"
source "$(dirname "$0")/menu_session.sh"
menu_session_enter_xvfb "$@"

menu_session_start -d -skipmenu demo -skipmenu_gamemode classic_arcade -skipmenu_player 1
wait_for "Event Called: NEW_GAME"
"$send_close" "Brivanta_Rivovid" 30 destroy || menu_session_fail "no window to destroy"
menu_session_wait_end "the game did not end after its window's destruction"
grep -qF "Window destroyed by another client" "$game_log" || menu_session_fail "the destroyed window was not seen"
if grep -F "X Error" "$game_log"; then menu_session_fail "an X error"; fi
grep -qF "Main loop ended" "$game_log" || menu_session_fail "the main loop did not end as after a close"
echo "exit code $rc"
exit "$rc"
