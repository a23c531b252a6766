#!/usr/bin/env bash
# Installs what the game needs, builds only the game and its content, and
# starts it on the bundled demo content.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/install_deps.sh" game
build="${BUILD_DIR:-$root/build-game}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DZQV_TESTS=OFF \
  -DZQV_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target rivovid
cd "$build/app"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  # A 24-bit screen tall enough for the 512 x 908 portrait window.
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./rivovid "$@"
fi
exec ./rivovid "$@"
