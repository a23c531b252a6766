#!/usr/bin/env bash
# The developer's debug server on the real game ("-debugServer", which the
# verbose game registers). With its port taken the game logs an error with
# the port and the reason and plays on; with the port free it answers while
# 200 idle connections and a half-sent request wait, and closes those after
# their header deadline. A screenshot of each run shows the game going on.
# Runs in a network namespace of its own where the system allows one, so
# the fixed port 12345 is the test's alone.
# Usage: debug_server_test.sh <verbose game> <send_close> <key> <python> <shots folder>
set -u
if [ -z "${ZQV_OWN_NETWORK:-}" ] && command -v ip >/dev/null && unshare -rn true 2>/dev/null; then
  ZQV_OWN_NETWORK=1 exec unshare -rn bash -c 'ip link set lo up && exec bash "$@"' bash "$0" "$@"
fi
game="$1"
send_close="$2"
key="$3"
python="$4"
shots="$5"
client="$(cd "$(dirname "$0")" && pwd)/debug_server_client.py"
source "$(dirname "$0")/menu_session.sh"
menu_session_enter_xvfb "$@"
mkdir -p "$shots"
title="Brivanta_Rivovid"
port=12345

# A frame drawn after everything logged so far.
shot() {
  wait_frames 3
  import -window "$window" "$shots/$1.png" || menu_session_fail "no screenshot"
  convert "$shots/$1.png" -format "$1: %[fx:int(100*mean+0.5)]%% mean brightness\n" info:
}

# The port taken: an error line with the port and the reason, and the game goes on.
holder_ready="$(mktemp)"
"$python" "$client" hold "$port" "$holder_ready" &
holder=$!
if ! await_state "$holder_ready" "$holder" "$session_deadline" grep -q "^listening" "$holder_ready"; then
  kill "$holder" 2>/dev/null
  rm -f "$holder_ready"
  echo "port $port is taken by another program here; skipped"
  exit 77
fi
menu_session_start -d -debugServer
wait_for "[  ERROR][     cWebDebugServer]cannot listen on 127.0.0.1:$port (Address already in use); the debug server is not running"
session_window
shot port_taken
menu_session_close
kill "$holder"
wait "$holder" 2>/dev/null
rm -f "$holder_ready"
if [ "$rc" -ne 0 ]; then
  cat "$work/game.log"
  echo "exit code $rc"
  exit 1
fi

# The port free: requests answered while others wait, the waiting ones closed.
menu_session_start -d -debugServer
session_window
"$python" "$client" check "$port" || menu_session_fail "the debug server kept a request waiting"
shot serving
menu_session_close
echo "exit code $rc"
exit "$rc"
