#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (under Xvfb when there
# is no display). The physics engine is also built and tested without its
# fast path and for the x86-64-v3 instruction set, each in a build directory
# of its own with only the physics targets. The build without the fast path
# also takes the SIMD layer's scalar form, so the AABB tree's sphere query
# (and its tests) runs on it there. One ThreadSanitizer build directory runs
# the threaded tests, with only their targets built, and of the big test
# binaries only the files of those suites (zqv_test's THREADED): the physics' two
# worlds, the table's golden run and two tables, the table's resource jobs,
# loads, frames and sound jobs, the play screens' table set-up and teardown,
# the editor's GL screen, the display's redraw, the minigame world's
# pipeline, jobs, loader and segments, and two minigame renderers side by
# side. The reports from inside the libraries (Mesa's driver, LLVM's JIT
# under it, OpenAL Soft's mixer) are left out by library name
# (tools/sanitizers/tsan.supp, the driver kept loaded so its name matches);
# any other report fails the run. The whole suite under each sanitizer is
# tools/sanitize_all.sh, run by hand. The variants and the ThreadSanitizer
# tree build at the lowest priority while the main tree's tests run (on the
# processor time those leave idle); their tests run after the main tree's,
# as many at once as there are cores (tools/variant_tests.sh).
# Before the build: the format check and the check that every mutable static
# of src/ and app/ stands on the allow-list (tools/check_statics.py,
# tools/statics_allowlist.txt), and the sources check (tools/check_sources.py:
# all code in namespace zqv, no vector helpers outside src/math/, no GL
# header or gl... call in the minigame), the codes check (tools/check_codes.py:
# no literal table action, table info, UI refresh or store network message
# code at a call site), and the length check (tools/check_function_length.py
# with tools/function_length_allowlist.txt: no function over 80 lines that
# the allow-list does not name), and the minigame's folder check
# (tools/minigame_folders.py: its folders include one way, framework/ none
# of the game's). After the build: the minigame's symbol check
# (tools/minigame_folders.py --symbols, tools/minigame_symbols.py: no
# minigame library leaves a symbol undefined that only a library above it
# defines, so each layer links without the ones above).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The test programs' virtual screen (test_screen).
source "$root/tests/app/screen.sh"
bash "$root/tools/install_deps.sh"
bash "$root/tools/check_format.sh"
python3 "$root/tools/check_statics.py"
python3 "$root/tools/check_sources.py"
python3 "$root/tools/check_codes.py"
python3 "$root/tools/check_function_length.py"
python3 "$root/tools/minigame_folders.py" --check
# The benchmarks are not tests: tools/build.sh alone builds them too.
bash "$root/tools/build.sh" -DZQV_BENCH=OFF
build="${BUILD_DIR:-$root/build}"
python3 "$root/tools/minigame_folders.py" --symbols "$build"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}" CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1
jobs="$(nproc)"

# phy_variant <name> <cmake options...>: configures build-phy-<name> beside
# the main build and builds the physics tests there.
phy_variant() {
  local dir="$build-phy-$1"
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQV_BENCH=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target test_phy test_phy_threads
}
# The physics variants' and the ThreadSanitizer tree's builds; their tests
# run after the main tree's.
build_variants() {
  phy_variant reference -DZQV_PHY_FAST=OFF -DCMAKE_CXX_FLAGS=-DZQV_SIMD_SCALAR_ONLY
  cmake --build "$build-phy-reference" -j "$jobs" --target test_aabb test_math
  phy_variant v3 -DCMAKE_CXX_FLAGS=-march=x86-64-v3
  cmake -S "$root" -B "$build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQV_BENCH=OFF -DZQV_TSAN=ON \
    -DZQV_TSAN_ALL_TESTS=OFF >/dev/null
  cmake --build "$build-tsan" -j "$jobs" --target test_phy_threads test_table_frames test_table test_play \
    test_editor test_dmd test_minigame test_minigame_threads
}
# main_tests [ctest arguments...]: the main tree's CTest run, on the virtual
# screen when there is no display. Twice as many tests as cores run at once:
# the end-to-end tests play in the clock's time at a limited frame rate and
# leave part of their core idle.
main_tests() {
  local run=()
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    # -noreset: the server must not reset between test processes (a reset drops the next client's connection)
    run=(xvfb-run -a -s "-screen 0 $test_screen -noreset")
  fi
  (cd "$build" && "${run[@]}" ctest --output-on-failure -j "$((2 * jobs))" "$@")
}

# Each test binary runs whole, as one process, its cases shuffled and
# repeated (CTest's "WholeBinary.*" tests): the seed is chosen here and
# printed, and ZQV_SHUFFLE_SEED repeats a run's order.
seed="${ZQV_SHUFFLE_SEED:-$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))}"
export GTEST_RANDOM_SEED="$seed"
echo "whole test binaries run shuffled with seed $seed (ZQV_SHUFFLE_SEED=$seed repeats the order)"

# The variants build at the lowest priority while the main tree's tests run:
# they take only the processor time the tests leave idle (the end-to-end
# tests wait on the game's frames), so the tests keep their pace.
variants_log="$build/variants.log"
echo "physics variants and ThreadSanitizer tree: building beside the tests (log: $variants_log)"
(renice -n 19 -p "$BASHPID" >/dev/null; build_variants) >"$variants_log" 2>&1 &
variants=$!
status=0
main_tests "$@" || status=$?
if ! wait "$variants"; then
  cat "$variants_log"
  echo "the physics variants' or the ThreadSanitizer tree's build failed"
  exit 1
fi

# Their tests, as many at once as there are cores (tools/variant_tests.sh).
variant_tests=(bash "$root/tools/variant_tests.sh" "$build")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  variant_tests=(xvfb-run -a -s "-screen 0 $test_screen -noreset" "${variant_tests[@]}")
fi
"${variant_tests[@]}" || status=$?

exit "$status"
