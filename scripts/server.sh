#!/usr/bin/env bash
# Builds vrkgame-server and runs it on a local data folder (server-data/ in
# the working tree unless --data names another). Extra arguments go to the
# server (for example: --listen 127.0.0.1:47610, or --database with a
# PostgreSQL connection string; VRKGAME_SERVER_DATABASE gives it too).
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
./scripts/install-deps.sh
BUILD=${BUILD_DIR:-build/release}
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD" --target vrkgame-server
has_data=0
for arg in "$@"; do
  if [ "$arg" = "--data" ]; then has_data=1; fi
done
if [ "$has_data" = 0 ]; then set -- --data server-data "$@"; fi
exec "$BUILD/server/vrkgame-server" "$@"
