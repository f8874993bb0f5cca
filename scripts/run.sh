#!/usr/bin/env bash
# Installs what is missing, builds the game optimised and starts it on the bundled assets: the intro, then the main
# menu ("options=play=1" goes straight into the player's scene, "options=sample=1" shows the sample dialog).
# With no display it runs headless for a few seconds and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --target brassmoor
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
fi
exec build/release/game/brassmoor "$@"
