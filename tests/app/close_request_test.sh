#!/usr/bin/env bash
# Starts the game on its own virtual screen, waits for its window to be shown,
# asks it to close as a window manager would and expects exit code 0 (and,
# when given, a line of its log).
# Usage: close_request_test.sh <game> <send_close> [<sound drivers> <expected log text>]
set -u
game="$1"
send_close="$2"
drivers="${3:-null}"
expected="${4:-}"
source "$(dirname "$0")/screen.sh"
if [ -z "${ZQV_INSIDE_XVFB:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run missing"
    exit 77
  fi
  ZQV_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 $test_screen -noreset" bash "$0" "$@"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The game runs in the folder that holds its Content/ packages.
cd "$(dirname "$game")" || exit 1
export HOME="$work" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS="$drivers"
"$game" >"$work/game.log" 2>&1 &
pid=$!
# The deadlines are the end-to-end tests' own (tests/app/menu_session.sh).
deadline_seconds="${ZQV_WAIT_SECONDS:-120}"
if ! "$send_close" "Brivanta_Rivovid" "$deadline_seconds"; then
  kill "$pid" 2>/dev/null
  wait "$pid"
  cat "$work/game.log"
  exit 1
fi
# tail --pid returns when the game's process ends (or at the deadline)
timeout "$deadline_seconds" tail --pid="$pid" -f /dev/null
if kill -0 "$pid" 2>/dev/null; then
  echo "the game did not end after the close request"
  kill -9 "$pid"
  cat "$work/game.log"
  exit 1
fi
wait "$pid"
rc=$?
cat "$work/game.log"
echo "exit code $rc"
if [ "$rc" -eq 0 ] && [ -n "$expected" ] && ! grep -qF -- "$expected" "$work/game.log"; then
  echo "the log lacks: $expected"
  exit 1
fi
exit "$rc"
