#!/usr/bin/env bash
# Rewrites every fuzz target's seed corpus (fuzz/<folder>/corpus/<target>/)
# from the game's own writers and the demo data set, both built in the test
# build (build/test, or BUILD_DIR). Run it when a format or the demo data
# changes in a way the seeds should follow, and commit what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
BUILD=${BUILD_DIR:-build/test}
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGAME_SANITIZE=ON -DGAME_WERROR=ON -DGAME_BENCH=ON >/dev/null
fi
cmake --build "$BUILD" --target fuzzseeds demo_data
ASAN_OPTIONS=detect_leaks=0 "$BUILD/tools/fuzzseeds/fuzzseeds" "$PWD" "$BUILD/data_root"
