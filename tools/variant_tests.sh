#!/usr/bin/env bash
# variant_tests.sh <main build dir>: the tests of the physics variants'
# trees and the threaded suites of the ThreadSanitizer tree, as many at once
# as there are cores, on one display (tools/run_tests.sh gives it a virtual
# screen when there is none). Each run's output is printed whole, in the
# order below, after all have ended; any failed run fails the script.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
jobs="$(nproc)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

titles=()
commands=()
# add <title> <command...>
add() {
  titles+=("$1")
  shift
  commands+=("$(printf '%q ' "$@")")
}
# add_tsan <title> <executable> <filter>: the executable's threaded suites
# under ThreadSanitizer. The reports from inside the libraries (Mesa's
# driver, LLVM's JIT under it, OpenAL Soft's mixer) are left out by library
# name (tools/sanitizers/tsan.supp, the driver kept loaded so its name
# matches).
mesa="$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)"
add_tsan() {
  add "$1" env LD_PRELOAD="$mesa" \
    TSAN_OPTIONS="suppressions=$root/tools/sanitizers/tsan.supp:second_deadlock_stack=1" \
    "$build-tsan/tests/$2" --gtest_brief=1 --gtest_filter="$3"
}

for variant in reference v3; do
  if [ "$variant" = v3 ] && ! { grep -qw avx2 /proc/cpuinfo && grep -qw fma /proc/cpuinfo &&
    grep -qw bmi2 /proc/cpuinfo && grep -qw movbe /proc/cpuinfo; }; then
    echo "physics, v3: built; this processor cannot run it"
    continue
  fi
  add "physics, $variant:" "$build-phy-$variant/tests/phy/test_phy" --gtest_brief=1
  add "physics, $variant, two worlds:" "$build-phy-$variant/tests/phy_threads/test_phy_threads" --gtest_brief=1
done
add "AABB tree, scalar form:" "$build-phy-reference/tests/aabb/test_aabb" --gtest_brief=1
add "SIMD layer, scalar form:" "$build-phy-reference/tests/math/test_math" --gtest_brief=1
add_tsan "physics, two worlds under ThreadSanitizer:" phy_threads/test_phy_threads '*'
add_tsan "table, the golden run and two tables under ThreadSanitizer:" table_frames/test_table_frames '*'
add_tsan "table, resource jobs, loads, frames, sound jobs and rules under ThreadSanitizer:" table/test_table \
  'ResourceJobs.*:TableLoad.*:TableFrame.*:TableFramePrepare.*:TableSoundJobs.*:TableRules.*'
add_tsan "play screens, the table's set-up and teardown under ThreadSanitizer:" play/test_play \
  'DemoTableScreen.*:TableScreen.*:PlayScreen.LeavingTakesTheTableDownInOrder:PlayScreen.ADownloadedReplay*'
add_tsan "editor, the GL screen under ThreadSanitizer:" editor/test_editor \
  'EditorScreenGL.SavedObjects*:EditorScreenGL.InitMakes*'
add_tsan "display, the redraw under ThreadSanitizer:" dmd/test_dmd 'RedrawGL.*'
add_tsan "minigame, the world's pipeline, jobs, renderer, loader and segments under ThreadSanitizer:" \
  minigame/test_minigame 'WorldPipeline.*:WorldJobs.*:WorldRenderer.*:WorldLoader.*:Segments.*:SegmentFlash.*'
add_tsan "minigame, two world renderers side by side under ThreadSanitizer:" minigame_threads/test_minigame_threads '*'

# Each run writes its output and then its exit code; at most $jobs run at once.
for i in "${!commands[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n
  done
  (eval "${commands[$i]}" >"$out/$i.log" 2>&1
    echo $? >"$out/$i.rc") &
done
wait

status=0
for i in "${!commands[@]}"; do
  echo "${titles[$i]}"
  cat "$out/$i.log"
  rc="$(cat "$out/$i.rc" 2>/dev/null || echo 1)"
  if [ "$rc" != 0 ]; then
    echo "failed (exit code $rc): ${titles[$i]}"
    status=1
  fi
done
exit "$status"
