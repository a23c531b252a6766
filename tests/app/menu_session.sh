# Shared by the main menu's end-to-end tests (sourced): the virtual screen,
# the game started in its own folder, and its end by a close request.
# Expects game and send_close to be set; leaves work, pid and rc.

# Re-runs the calling script under its own virtual screen (exit 77 without
# xvfb-run or imagemagick).
menu_session_enter_xvfb() {
  if [ -z "${ZQV_INSIDE_XVFB:-}" ]; then
    if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null; then
      echo "xvfb-run or imagemagick missing"
      exit 77
    fi
    ZQV_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@"
  fi
}

# The game reads its packages from Content/ in the folder it runs in.
menu_session_start() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  cd "$(dirname "$game")" || exit 1
  export HOME="$work" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
  "$game" "$@" >"$work/game.log" 2>&1 &
  pid=$!
}

menu_session_fail() {
  echo "$1"
  kill "$pid" 2>/dev/null
  wait "$pid"
  grep -v "cXD3D\]GL_" "$work/game.log"
  exit 1
}

# Waits for a line in the game's log while the game runs (up to the second
# argument in tenths of a second, 600 by default).
menu_session_wait_for() {
  for _ in $(seq 1 "${2:-600}"); do
    grep -qF "$1" "$work/game.log" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  menu_session_fail "never seen: $1"
}

# Waits up to 30 s for the game to end by itself and leaves its exit code in rc.
menu_session_wait_end() {
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && menu_session_fail "$1"
  wait "$pid"
  rc=$?
}

# Closes the window as a window manager would and waits for the exit code.
menu_session_close() {
  "$send_close" "Brivanta_Rivovid" 10 || menu_session_fail "no close request"
  menu_session_wait_end "the game did not end after the close request"
}

# The tests' short name: a log line within 60 s.
wait_for() { menu_session_wait_for "$1"; }
