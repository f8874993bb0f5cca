#!/usr/bin/env bash
# Installs what is missing, builds the game optimised and starts it on the bundled assets: the intro, then the main
# menu ("options=play=1" goes straight into the player's scene, "options=sample=1" shows the sample dialog).
# With no display and no arguments it shows what the game is instead: a short walk (tests/walk/tour.lua: the intro
# skipped, the menu, a new player, the first scene, a puzzle solved) plays headless at the walks' fixed step in a
# user folder of its own, and its screenshots and their contact sheet are kept in build/release/tour/. With no
# display and arguments it runs headless on them as given (a few seconds and a screenshot, or the walk they name).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  headless=1
  export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
fi
cmake --preset release
if [ "$headless" = 0 ] || [ $# -gt 0 ]; then
  cmake --build --preset release --target brassmoor
  exec build/release/game/brassmoor "$@"
fi

cmake --build --preset release --target brassmoor tool_contactsheet
tour=$PWD/build/release/tour
rm -rf "$tour"
mkdir -p "$tour/home/data"
echo "No display: a short walk shows the game (tests/walk/tour.lua)..."
status=0
HOME="$tour/home" XDG_DATA_HOME="$tour/home/data" build/release/game/brassmoor --multiple \
  "options=playthrough=$PWD/tests/walk/tour.lua&playthroughdir=$tour" >"$tour/log.txt" 2>&1 || status=$?
if [ "$status" != 0 ]; then
  echo "The walk ended with exit code $status; its trace: $tour/trace.txt" >&2
  tail -5 "$tour/trace.txt" >&2 || true
  exit "$status"
fi
build/release/tools/tool_contactsheet "$tour"
echo "The walk's screenshots are in $tour/, their contact sheet is $tour/sheet.png"
