#!/usr/bin/env bash
# Formats the tree's C++ (every tracked .h, .hpp, .c, .cc and .cpp file) with clang-format by .clang-format, but for
# the small trees the layering and clock-read checks are tested on, which they read as text, line by line.
# "--check" changes nothing: it lists the files whose formatting differs and exits non-zero when there is one.
# clang-format comes from Debian (scripts/install-deps.sh); the same version formats alike everywhere.
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
command -v clang-format >/dev/null || { echo "clang-format is missing: scripts/install-deps.sh installs it" >&2; exit 2; }

if [ "$check" = 0 ]; then
  git ls-files -z -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp' ':!tests/layering' ':!tests/clockreads' | xargs -0 -r -P "$(nproc)" -n 50 clang-format -i
  exit 0
fi
# clang-format names a file that would change in its warnings ("<file>:<line>:<column>: warning: ..."); each batch
# sorts out its names before it writes them, so the batches running side by side do not mix their lines.
differ=$(git ls-files -z -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp' ':!tests/layering' ':!tests/clockreads' |
  xargs -0 -r -P "$(nproc)" -n 50 sh -c \
    'clang-format --dry-run "$@" 2>&1 | sed -n "s/^\([^:]*\):[0-9]*:[0-9]*: warning: .*/\1/p" | sort -u' sh |
  sort -u)
if [ -n "$differ" ]; then
  echo "These files are not formatted (scripts/format.sh formats them):" >&2
  echo "$differ" >&2
  exit 1
fi
