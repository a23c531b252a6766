#!/usr/bin/env bash
# The end-to-end tests (ctest -L app: the shell tests of tests/app and the
# in-process roads, which run in the WholeBinary.test_app* tests) three times in a row while 2 x cores busy processes keep
# every core loaded, as on a busy machine. Each round must pass. Not part of
# CI (it is slow); it needs a built tree (tools/build.sh or
# tools/run_tests.sh first). The busy processes end with the script.
# Usage: tools/stress_check.sh [ctest arguments...]
# Environment: BUILD_DIR (default build/), ZQV_STRESS_ROUNDS (3),
# ZQV_STRESS_BUSY (2 x cores), ZQV_STRESS_JOBS (ctest -j, default cores).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The test programs' virtual screen (test_screen).
source "$root/tests/app/screen.sh"
build="${BUILD_DIR:-$root/build}"
cores="$(nproc)"
rounds="${ZQV_STRESS_ROUNDS:-3}"
busy="${ZQV_STRESS_BUSY:-$((2 * cores))}"
jobs="${ZQV_STRESS_JOBS:-$cores}"
[ -f "$build/CTestTestfile.cmake" ] || { echo "no built tree in $build"; exit 2; }

busy_pids=()
stop_busy() {
  for p in "${busy_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${busy_pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap stop_busy EXIT
for _ in $(seq 1 "$busy"); do
  sh -c 'while :; do :; done' &
  busy_pids+=($!)
done

export ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1
run_ctest() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 $test_screen -noreset" ctest --output-on-failure -L app -j "$jobs" "$@"
  else
    ctest --output-on-failure -L app -j "$jobs" "$@"
  fi
}
cd "$build"
passed=0
for round in $(seq 1 "$rounds"); do
  echo "=== round $round of $rounds: $busy busy processes on $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
  start=$SECONDS
  if run_ctest "$@"; then
    passed=$((passed + 1))
    echo "=== round $round passed in $((SECONDS - start)) s (load $(cut -d' ' -f1-3 /proc/loadavg))"
  else
    echo "=== round $round FAILED after $((SECONDS - start)) s"
  fi
done
echo "stress check: $passed of $rounds rounds passed"
[ "$passed" -eq "$rounds" ]
