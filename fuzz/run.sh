#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz", clang with AddressSanitizer and UndefinedBehaviorSanitizer) and their
# seeds, then runs them:
#   fuzz/run.sh [SECONDS] [TARGET...]   each target for SECONDS (default 60), then a table of runs, CPU seconds,
#                                       coverage and executions per second
#   fuzz/run.sh [SECONDS] --runs N [TARGET...]
#                                       the same, but a target also stops after N executions (whichever comes first)
#   fuzz/run.sh --once [TARGET...]      each target once over its corpus and no further (CI), built by the preset
#                                       "fuzz-check" (unoptimised and in batches, so it compiles sooner; the tsan
#                                       build compiles every file alone, so a missing include still shows there) and
#                                       run one per core. In a batch, a call can bind to another file's helper of
#                                       the same name; its own helper, left unused, then fails the build.
# Targets are the stems of fuzz/*.cpp; none named means all. FUZZ_CPUS="2 3" runs one target per listed core at a
# time, pinned and at low priority (FUZZ_NICE, default 19; where other work runs at 10, 19 starves the targets).
# New inputs go to build/fuzz/corpus/<target>, findings to build/fuzz/findings; a finding that has been mended is
# kept in fuzz/corpus/<target>. Leaks the libraries make and no caller can free are excused in library-leaks.supp.
set -euo pipefail
cd "$(dirname "$0")/.."

once=0
seconds=60
if [ "${1:-}" = "--once" ]; then
  once=1
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
runs=""
if [ $once -eq 0 ] && [ "${1:-}" = "--runs" ]; then
  [[ "${2:-}" =~ ^[0-9]+$ ]] || { echo "--runs takes a number of executions" >&2; exit 2; }
  runs=$2
  shift 2
fi

preset=fuzz
[ $once -eq 1 ] && preset=fuzz-check
build=build/$preset
cmake --preset $preset >/dev/null
cmake --build --preset $preset --target fuzz_all -j "${FUZZ_BUILD_JOBS:-3}"
rm -rf "$build/seeds"
"$build/fuzz/fuzz_seeds" "$build/seeds"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

# Corpus folders of a target: the working one first (libFuzzer writes new inputs there), then the kept findings,
# the generated seeds and files of the game data that suit it.
corpus_dirs() {
  local target=$1
  local dirs=("$build/corpus/$target")
  for extra in "fuzz/corpus/$target" "$build/seeds/$target"; do
    [ -d "$extra" ] && dirs+=("$extra")
  done
  case $target in
    ogg_source) dirs+=(assets/sounds) ;;
    png_decode) dirs+=(assets/pictures "$build/seeds/image_size") ;;
    jpeg_decode | jp2_decode) dirs+=("$build/seeds/image_size") ;;
  esac
  echo "${dirs[@]}"
}

# The longest input a target's fuzzing makes, where libFuzzer's own choice (its longest file, at least 4096 bytes)
# only made runs slower: enough for its seeds and findings. A pass over the corpus (--once) takes whole files.
# ogg_source: its generated seeds, a chain of two short sounds included; the game's sounds and the longer kept
# findings are cut there (a larger file mostly made the library build larger code books and decode more).
max_len() {
  case $1 in
    loader_script) echo 256 ;;
    lua_pattern) echo 128 ;;
    ogg_source) echo 6144 ;;
    text_markup) echo 512 ;;
    hiscore_file | hiscore_reply | image_size | p3d_file | vec_font) echo 1024 ;;
    xml_depth) echo 1200 ;;
    archive_directory | jp2_decode | jpeg_decode | png_decode | settings_xml | string_table) echo 2048 ;;
    collada_file | theora_stream) echo 4500 ;;
  esac
}

# A small quarantine: a run's own frees stay poisoned long enough, and the heap stays in memory instead of touching
# fresh pages all the time (it more than halved the time of the targets that allocate much).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1:quarantine_size_mb=16"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/fuzz/intended-wrap.supp"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/library-leaks.supp:print_suppressions=0"
mkdir -p "$build/logs" "$build/findings"

run_one() {
  local target=$1 cpu=$2
  local dirs log=$build/logs/$target.log
  read -r -a dirs <<<"$(corpus_dirs "$target")"
  mkdir -p "${dirs[0]}"
  local args=(-print_final_stats=1 -timeout=25 -rss_limit_mb=2048 "-artifact_prefix=$build/findings/$target-")
  [ -f "fuzz/$target.dict" ] && args+=("-dict=fuzz/$target.dict")
  if [ $once -eq 1 ]; then
    args+=(-runs=0)
  else
    args+=("-max_total_time=$seconds")
    local length
    length=$(max_len "$target")
    [ -n "$length" ] && args+=("-max_len=$length")
    [ -n "$runs" ] && args+=("-runs=$runs")
  fi
  local prefix=(nice -n "${FUZZ_NICE:-19}")
  [ -n "$cpu" ] && prefix+=(taskset -c "$cpu")
  local TIMEFORMAT='cpu: %U %S' status=0
  { time "${prefix[@]}" "$build/fuzz/fuzz_$target" "${args[@]}" "${dirs[@]}" >"$log" 2>&1 || status=$?; } 2>>"$log.cpu"
  cat "$log.cpu" >>"$log"
  rm -f "$log.cpu"
  [ $status -eq 0 ] && return 0
  echo "fuzz_$target failed; see $log" >&2
  return 1
}

# The last status line libFuzzer printed, and its final statistics.
report() {
  local target=$1 log=$build/logs/$1.log
  local runs cov exec cpu
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  exec=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  cpu=$(awk '/^cpu: / { printf "%.0f", $2 + $3 }' "$log" | tail -1)
  printf '%-18s %12s %9s %8s %10s\n' "$target" "${runs:--}" "${cpu:--}" "${cov:--}" "${exec:--}"
}

# A slot per listed core, pinned to it; else one slot (a pass over the corpora: one per core), not pinned.
read -r -a cpus <<<"${FUZZ_CPUS:-}"
if [ ${#cpus[@]} -eq 0 ]; then
  slots=1
  [ $once -eq 1 ] && slots=$(nproc)
  for ((i = 0; i < slots; i++)); do cpus+=(""); done
fi
failed=0
busy=()
for target in "${targets[@]}"; do
  # Wait for a free slot.
  while :; do
    free=-1
    for i in "${!cpus[@]}"; do
      pid=${busy[$i]:-}
      if [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null; then
        if [ -n "$pid" ]; then wait "$pid" || failed=1; fi
        busy[$i]=""
        free=$i
        break
      fi
    done
    [ $free -ge 0 ] && break
    sleep 1
  done
  run_one "$target" "${cpus[$free]}" &
  busy[$free]=$!
done
for pid in "${busy[@]}"; do
  [ -n "$pid" ] && { wait "$pid" || failed=1; }
done

printf '%-18s %12s %9s %8s %10s\n' target runs cpu-s coverage execs/s
for target in "${targets[@]}"; do report "$target"; done
exit $failed
