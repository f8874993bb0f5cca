#!/usr/bin/env bash
# Installs what is missing, checks that the C++ is formatted (scripts/format.sh --check), builds everything under
# AddressSanitizer and UndefinedBehaviorSanitizer, runs every test, then builds the fuzz targets and runs each once
# over its corpus, so they keep compiling and passing. Pass "tsan" to run the same tests under ThreadSanitizer
# instead (without the fuzz step).
# Ends by printing how long each step took, also when one fails.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-test}"

finished=()
running=""
running_start=0
took() {
  local seconds=$((SECONDS - running_start))
  printf '%s %dm%02ds' "$1" $((seconds / 60)) $((seconds % 60))
}
step() {
  running=$1
  running_start=$SECONDS
  shift
  "$@"
  finished+=("$(took "$running")")
  running=""
}
summary() {
  [ -n "$running" ] && finished+=("$(took "$running") (failed)")
  local IFS=,
  echo "scripts/test.sh $preset times:${finished[*]/#/ }"
}
trap summary EXIT

step install scripts/install-deps.sh
step format scripts/format.sh --check
step configure cmake --preset "$preset"
step build cmake --build --preset "$preset"
step tests ctest --preset "$preset" -j "$(nproc)"
if [ "$preset" = test ]; then
  export FUZZ_BUILD_JOBS="$(nproc)"
  step fuzz fuzz/run.sh --once
fi
