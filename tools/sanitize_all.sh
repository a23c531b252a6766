#!/usr/bin/env bash
# The whole suite under the sanitizers: the tree is built twice more, with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) and with
# ThreadSanitizer (build-tsan/, the folder the test command also uses for
# its threaded tests), each in its own folder beside the main build, and
# every test runs in each. Too slow for CI (each build is a full one and
# the tests run several times slower): run it by hand before changes to
# threads or to who owns what.
#
# Mesa's known reports are left out by the library's name
# (tools/sanitizers/): the software rasteriser is preloaded so it stays
# loaded at exit and its remaining blocks are named, not "<unknown module>".
#
#   bash tools/sanitize_all.sh [asan|tsan]...    (both when none is named)
#
# The game's own roads (tests/app) run the game built with the sanitizer: a
# report, a leak at exit included, ends it with a non-zero code, which fails
# the road, and the road prints the report.
#
# Prints a summary per build: tests run, tests failed, and the sanitizer
# reports found in the failed tests' output; the logs stay in each build
# folder (sanitize.log).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The test programs' virtual screen (test_screen).
source "$root/tests/app/screen.sh"
base="${BUILD_DIR:-$root/build}"
jobs="${JOBS:-4}"
kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(asan tsan)
export ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1
# The roads' waits for the game, long enough for a sanitizer build on a busy machine.
export ZQV_WAIT_SECONDS="${ZQV_WAIT_SECONDS:-600}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# As tools/build.sh: a checkout in another folder hits what this one compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
mesa="$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)"
supp="$root/tools/sanitizers"

run_ctest() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 $test_screen -noreset" ctest --output-on-failure -j "$jobs" "$@"
  else
    ctest --output-on-failure -j "$jobs" "$@"
  fi
}

summary=()
for kind in "${kinds[@]}"; do
  case "$kind" in
    asan) dir="$base-asan" options=(-DZQV_ASAN=ON) ;;
    # Every test file, not only the threaded suites' the test command runs.
    tsan) dir="$base-tsan" options=(-DZQV_TSAN=ON -DZQV_TSAN_ALL_TESTS=ON) ;;
    *) echo "unknown sanitizer: $kind" >&2; exit 2 ;;
  esac
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQV_BENCH=OFF -DZQV_TEST_REPEAT=1 "${options[@]}" >/dev/null
  # A target that does not build is named in the summary; the tests of every
  # other one still run (ctest counts the missing executables as failed).
  if ! cmake --build "$dir" -j "$jobs" -- -k 0 > "$dir/build.log" 2>&1; then
    summary+=("$kind: the build failed, see $dir/build.log")
  fi
  (
    cd "$dir"
    if [ "$kind" = asan ]; then
      export ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0"
      export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
      export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    else
      export TSAN_OPTIONS="suppressions=$supp/tsan.supp:second_deadlock_stack=1:print_suppressions=0"
    fi
    [ -n "$mesa" ] && export LD_PRELOAD="$mesa"
    run_ctest > sanitize.log 2>&1
  )
  log="$dir/sanitize.log"
  total="$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)"
  reports="$(grep -Eo 'ERROR: (AddressSanitizer|LeakSanitizer): [a-z-]+|WARNING: ThreadSanitizer: [a-z -]+|[A-Za-z]+Sanitizer: CHECK failed|runtime error' "$log" |
    sort | uniq -c | sed 's/^ */    /')"
  summary+=("$kind: ${total:-no test summary} ($log)")
  [ -n "$reports" ] && summary+=("$reports")
  failed="$(sed -n '/The following tests FAILED/,$p' "$log" | grep -E '^\s+[0-9]+ - ' | sed 's/^ */    /')"
  [ -n "$failed" ] && summary+=("$failed")
done

echo "== sanitizers"
printf '%s\n' "${summary[@]}"
