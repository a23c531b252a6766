#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game on the bundled demo content.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/install_deps.sh"
bash "$root/tools/build.sh"
build="${BUILD_DIR:-$root/build}"
cd "$build/app"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  # A 24-bit screen tall enough for the 512 x 908 portrait window.
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./rivovid "$@"
fi
exec ./rivovid "$@"
