#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game on the bundled demo content.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/install_deps.sh"
bash "$root/tools/build.sh"
build="${BUILD_DIR:-$root/build}"
cd "$build/app"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a ./rivovid "$@"
fi
exec ./rivovid "$@"
