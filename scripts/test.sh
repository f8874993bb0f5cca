#!/usr/bin/env bash
# Installs what is missing, builds everything under AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. Pass "tsan" to run the same tests under ThreadSanitizer instead.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-test}"
scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
