#!/usr/bin/env bash
# Installs what the game needs, builds it with its demo data set and starts it.
# With no display the game runs headless (offscreen video, no audio device).
# Extra arguments go to the game (for example: --frames 600).
set -euo pipefail
cd "$(dirname "$0")/.."
# Let clones in other folders share one compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
./scripts/install-deps.sh
BUILD=${BUILD_DIR:-build/release}
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
  set -- --headless "$@"
fi
exec "$BUILD/src/app/vrkgame" --data "$BUILD/data_root" "$@"
