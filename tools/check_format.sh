#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what .clang-format makes of it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
list_sources() {
  if git rev-parse --git-dir >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' '*.hpp' '*.cc' '*.c' '*.inl'
  else
    find app bench fuzz src tests tools -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \
      -o -name '*.c' -o -name '*.inl' \) -print0
  fi
}
list_sources |
  xargs -0 -r -n 64 -P "$(nproc)" clang-format --dry-run -Werror
echo "check_format: every source is formatted"
