#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (under Xvfb when there
# is no display).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/install_deps.sh"
bash "$root/tools/build.sh"
build="${BUILD_DIR:-$root/build}"
export ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1
jobs="$(nproc)"
cd "$build"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a ctest --output-on-failure -j "$jobs" "$@"
fi
exec ctest --output-on-failure -j "$jobs" "$@"
