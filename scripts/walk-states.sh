#!/usr/bin/env bash
# Regenerates the chapters' committed start states (tests/walk/states/) from one serial run of the chapter walks:
# each chapter starts from the state the previous one has just saved. Run it when a change to content or scenes
# moves what a chapter hands on, then look at the diff before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
# The build the walk tests run, so the states are the ones they will see.
cmake --preset test >/dev/null
cmake --build --preset test --target brassmoor
program=build/test/game/brassmoor
states=tests/walk/states
work=$(mktemp -d)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true
export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0

# The chain in play order: the walk files of a chapter (run one after another on one player, each with the options
# after its "@", if any: a part that starts from the menu has none) and the state its end saves.
chain=(
  "chapter1.lua@&play=1 chapter1b.lua@&play=1 chapter1c.lua@&play=1:chapter2"
  "chapter2.lua chapter2b.lua@&play=1:chapter3"
  "chapter3.lua chapter3b.lua@&play=1 chapter3c.lua@&play=1:chapter4"
  "chapter4.lua chapter4b.lua@&play=1 chapter4c.lua@&play=1:chapter5"
  "chapter5.lua chapter5b.lua@&play=1:finale"
  "finale.lua finaleb.lua@&play=1:end"
)

for link in "${chain[@]}"; do
  IFS=: read -r walks state <<<"$link"
  home="$work/$state"
  mkdir -p "$home/data"
  for entry in $walks; do
    walk=${entry%%@*}
    options=${entry#"$walk"}
    options=${options#@}
    echo "== $walk"
    HOME="$home" XDG_DATA_HOME="$home/data" "$program" --multiple \
      "options=playthrough=$PWD/tests/walk/$walk&playthroughdir=$home/out$options" >"$home/log.txt" 2>&1 || {
      echo "$walk failed; its log: $home/log.txt" >&2
      tail -20 "$home/log.txt" >&2
      exit 1
    }
  done
  cp "$home/out/$state.txt" "$states/$state.txt"
  echo "-> $states/$state.txt"
done
rm -rf "$work"
