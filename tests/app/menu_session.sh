# The end-to-end tests' shared library (sourced): the virtual screen, the
# game started in its own folder, waits for what the game logs, input by
# XTest that waits until the game has read it, screenshots a few frames
# after an event, and the game's end by a close request.
#
# Tests wait for events, never for time: each wait lasts until the game has
# logged what it waits for, or fails after a generous deadline
# (ZQV_WAIT_SECONDS, 120 s by default) or when the game has ended. The
# verbose game (zqv_game_verbose, started with -d) logs under "Watch]" the
# screen, the pages shown and hidden, the key focus, and each key, mouse
# button and pointer move it reads, each with its frame number; with
# ZQV_WATCH_DIR it keeps the last frame's number in a file. The release game
# logs none of that: with it only wait_log and the end work.
#
# Expects game (the executable) and send_close (and click, key for input) to
# be set; menu_session_start leaves work, pid, game_log and watch_dir.
# Several games (one per virtual screen) are started with session_launch
# and switched between with session_use.

source "$(dirname "${BASH_SOURCE[0]}")/screen.sh"
session_deadline="${ZQV_WAIT_SECONDS:-120}"
title="${title:-Brivanta_Rivovid}"

# Re-runs the calling script under its own virtual screen (exit 77 without
# xvfb-run or imagemagick).
menu_session_enter_xvfb() {
  if [ -z "${ZQV_INSIDE_XVFB:-}" ]; then
    if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null; then
      echo "xvfb-run or imagemagick missing"
      exit 77
    fi
    ZQV_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 $test_screen -noreset" bash "$0" "$@"
  fi
}

# session_launch <who> <home> [game arguments...]: starts the game in the
# folder that holds its Content/ packages, its log in $work/<who>.log (the
# first game's in $work/game.log), its watch folder $work/<who>.watch, and
# makes it the current game.
declare -A session_pids session_logs session_watch session_displays session_windows
session_launch() {
  local who="$1" home="$2"
  shift 2
  local log="$work/$who.log"
  [ "$who" = game ] && log="$work/game.log"
  mkdir -p "$work/$who.watch" "$home"
  rm -f "$work/$who.watch/frame" "$work/$who.watch/release"
  # The verbose game draws at most ZQV_GAME_FPS frames a second (15 by
  # default, the minigame's longest step, so its time keeps the clock's pace;
  # 0 for no limit): games drawn by the processor leave it to the tests
  # beside them.
  local fps="${ZQV_GAME_FPS:-15}" limit=()
  if [ "$(basename "$game")" = zqv_game_verbose ] && [ "$fps" != 0 ]; then
    limit=(-limitFPS "$fps")
  fi
  (cd "$(dirname "$game")" && HOME="$home" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}" \
    ZQV_WATCH_DIR="$work/$who.watch" exec "$game" "$@" "${limit[@]}") >"$log" 2>&1 &
  session_pids[$who]=$!
  session_logs[$who]="$log"
  session_watch[$who]="$work/$who.watch"
  session_displays[$who]="${DISPLAY:-}"
  session_use "$who"
}

# Makes an earlier started game the current one (its pid, log, watch
# folder, virtual screen and window).
session_use() {
  session_current="$1"
  window="${session_windows[$1]:-}"
  pid="${session_pids[$1]}"
  game_log="${session_logs[$1]}"
  watch_dir="${session_watch[$1]}"
  export DISPLAY="${session_displays[$1]}"
}

# The game reads its packages from Content/ in the folder it runs in; the
# save folder is under $work (HOME).
menu_session_start() {
  work="$(mktemp -d)"
  trap 'session_keep_logs; rm -rf "$work"' EXIT
  session_launch game "$work" "$@"
}

# With ZQV_KEEP_LOGS naming a folder, the games' logs are copied there as
# <test script>.<log> when the test ends.
session_keep_logs() {
  [ -n "${ZQV_KEEP_LOGS:-}" ] || return 0
  local log
  for log in "$work"/*.log; do
    [ -f "$log" ] && cp "$log" "$ZQV_KEEP_LOGS/$(basename "$0" .sh).$(basename "$log")"
  done
  return 0
}

# Ends the current game and the test, printing the reason and the log.
menu_session_fail() {
  echo "$1"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  grep -v "cXD3D\]GL_" "$game_log"
  exit 1
}
session_fail() { menu_session_fail "$@"; }

# The number of lines the current game has logged so far: a mark that the
# *_since waits start after.
log_mark() { wc -l <"$game_log"; }

# await_line_in <file>: blocks until the file gains a line, for at most a
# second: a wait checks its state again on each line written there.
await_line_in() { head -n 1 < <(timeout 1 tail -n 0 -F "$1" 2>/dev/null) >/dev/null; }

# await_end_of <pid> [seconds]: blocks until the process has ended (true) or
# the seconds (the deadline by default) have passed (false).
await_end_of() {
  timeout "${2:-$session_deadline}" tail --pid="$1" -f /dev/null
  ! kill -0 "$1" 2>/dev/null
}

# await_state <file> <pid> <seconds> <command...>: checks the command on
# each line the file gains; 0 once it succeeds, 1 when the seconds have
# passed, 2 when the process has ended without it.
await_state() {
  local file="$1" process="$2" deadline=$((SECONDS + $3))
  shift 3
  until "$@"; do
    if ! kill -0 "$process" 2>/dev/null; then
      "$@" && return 0
      return 2
    fi
    [ "$SECONDS" -lt "$deadline" ] || return 1
    await_line_in "$file"
  done
}

# wait_until <what> <seconds> <command...>: the command checked on each line
# of the current game's log until it succeeds; fails the test with "never
# seen: <what>" once the deadline has passed or the game has ended.
wait_until() {
  local what="$1" seconds="$2"
  shift 2
  await_state "$game_log" "$pid" "$seconds" "$@"
  case $? in
    1) menu_session_fail "never seen in ${seconds} s: $what" ;;
    2) menu_session_fail "never seen (the game ended): $what" ;;
  esac
}

# seen_within <what> <seconds> <command...>: wait_until that is false at
# the deadline (the caller tries again); the game's end still fails it.
seen_within() {
  local what="$1" seconds="$2"
  shift 2
  await_state "$game_log" "$pid" "$seconds" "$@"
  case $? in
    1) return 1 ;;
    2) menu_session_fail "the game ended waiting for: $what" ;;
  esac
}

# wait_file <what> <file> <pid> <extended regex>: a line of a file written
# by another process (a server's output), checked on each line it gains;
# fails the test at the deadline or when the process has ended without it.
wait_file() {
  await_state "$2" "$3" "$session_deadline" grep -qsE -- "$4" "$2"
  case $? in
    1) menu_session_fail "never seen in $session_deadline s: $1" ;;
    2) menu_session_fail "never seen (its process ended): $1" ;;
  esac
}

_log_has_since() { tail -n "+$(($1 + 1))" "$game_log" | grep -qF -- "$2"; }
_log_matches_since() { tail -n "+$(($1 + 1))" "$game_log" | grep -qE -- "$2"; }

# wait_log <text> [seconds]: a line holding the text anywhere in the log.
wait_log() { wait_until "$1" "${2:-$session_deadline}" _log_has_since 0 "$1"; }
# wait_log_since <mark> <text> [seconds]: such a line after the mark.
wait_log_since() { wait_until "$2" "${3:-$session_deadline}" _log_has_since "$1" "$2"; }
# wait_log_re_since <mark> <extended regex> [seconds]
wait_log_re_since() { wait_until "$2" "${3:-$session_deadline}" _log_matches_since "$1" "$2"; }

# The watched state as last logged: the current screen, a page's state
# ("shown", "hidden" or nothing), the control with the key focus.
current_screen() { sed -n 's/.*Watch\]frame [0-9]*: screen \(.*\)$/\1/p' "$game_log" | tail -n 1; }
page_state() { sed -n "s/.*Watch\]frame [0-9]*: page $1 \(shown\|hidden\)\$/\1/p" "$game_log" | tail -n 1; }
key_focus() { sed -n 's/.*Watch\]frame [0-9]*: key focus \(.*\)$/\1/p' "$game_log" | tail -n 1; }
# The frame number of the last line holding the text; empty when none.
frame_of() { grep -F -- "$1" "$game_log" | tail -n 1 | sed -n 's/.*Watch\]frame \([0-9]*\):.*/\1/p'; }

_screen_is() { [ "$(current_screen)" = "$1" ]; }
_page_is() { [ "$(page_state "$1")" = "$2" ]; }
_focus_is() { [ "$(key_focus)" = "$1" ]; }
wait_screen() { wait_until "the screen $1" "${2:-$session_deadline}" _screen_is "$1"; }
wait_page() { wait_until "the page $1 shown" "${2:-$session_deadline}" _page_is "$1" shown; }
wait_page_hidden() { wait_until "the page $1 hidden" "${2:-$session_deadline}" _page_is "$1" hidden; }
wait_focus() { wait_until "the key focus on $1" "${2:-$session_deadline}" _focus_is "$1"; }

# The number of the last frame drawn (-1 before the first).
frame_now() { cat "$watch_dir/frame" 2>/dev/null || echo -1; }
_frame_reached() { [ "$(frame_now)" -ge "$1" ]; }
# wait_frames <n>: n more frames drawn.
wait_frames() {
  local target=$(($(frame_now) + $1))
  wait_until "frame $target" "$session_deadline" _frame_reached "$target"
}

# session_shot <name>: a screenshot of the window ($window) as <name>.png in
# $work, of a frame drawn after everything logged so far (three frames on:
# the frame that logged it is on screen). Copied to ZQV_KEEP_SCREENSHOTS.
session_shot() {
  wait_frames 3
  import -window "$window" "$work/$1.png" || menu_session_fail "no screenshot $1"
  if [ -n "${ZQV_KEEP_SCREENSHOTS:-}" ]; then cp "$work/$1.png" "$ZQV_KEEP_SCREENSHOTS"/; fi
}

# session_window: waits for the game's window and leaves its id in window.
# (The test's key tool is in key.)
session_window() {
  window="$("$key" "$title" "$session_deadline" -)" || menu_session_fail "no window"
  session_windows[$session_current]="$window"
}

# session_click <x fraction> <y fraction>: moves the pointer there, presses
# the left button and lets go, each part once the game has read the one
# before (the click tool reads the game's input file): a click the game
# cannot miss, however slow its frames.
session_click() {
  window="$("$click" "$title" "$session_deadline" "$1" "$2" tap "$watch_dir")" ||
    menu_session_fail "the click at $1 $2 was not read"
  session_windows[$session_current]="$window"
}

# session_key <X key name> [frames held]: gives the window the keyboard
# focus and taps the key as a quick finger does (down and up at once; done
# once the game's frames have taken it down and up, so a slow machine never
# holds it into the key repeat), or with frames given holds it until the
# game has drawn that many frames after reading it down.
session_key() {
  "$key" "$title" "$session_deadline" "$1" tap "$watch_dir" "${2:-0}" >/dev/null ||
    menu_session_fail "the key $1 was not read"
}
session_keys() { for name in "$@"; do session_key "$name"; done; }

# session_drag <x fraction> <y fraction> <to x fraction> <to y fraction>:
# holds the left button down from the first point to the second, the press,
# each step of the pointer and the release read by the game before the next.
session_drag() {
  window="$("$click" "$title" "$session_deadline" "$1" "$2" drag "$watch_dir" "$3" "$4")" ||
    menu_session_fail "the drag from $1 $2 to $3 $4 was not read"
  session_windows[$session_current]="$window"
}

# session_release_hold: lets a game started with ZQV_HOLD_PAGE go on.
session_release_hold() { : >"$watch_dir/release"; }

# Waits for the game to end by itself and leaves its exit code in rc. A game
# built with a sanitizer ends with a non-zero code after its report (a leak
# at exit included): the report goes to the test's output.
menu_session_wait_end() {
  await_end_of "$pid" || menu_session_fail "$1"
  wait "$pid"
  rc=$?
  [ "$rc" -eq 0 ] || session_sanitizer_report "$game_log"
}

# session_sanitizer_report <log>: a sanitizer's report in a game's log, from
# its first line on.
session_sanitizer_report() {
  sed -n -E '/^(==[0-9]+==)?(ERROR|WARNING): [A-Za-z]+Sanitizer|runtime error:/,$p' "$1" | grep -v "cXD3D\]GL_"
}

# Closes the window as a window manager would and waits for the exit code.
menu_session_close() {
  "$send_close" "$title" "$session_deadline" || menu_session_fail "no close request"
  menu_session_wait_end "the game did not end after the close request"
}

# The tests' short name: a log line within the deadline.
wait_for() { wait_log "$1"; }
