#!/usr/bin/env bash
# Builds vrkgame-server and runs it on a local data folder (server-data/ in
# the working tree unless --data names another), then prints what a game
# needs to sign in to it: the settings file's [Online] lines, with this
# machine's address and the certificate's fingerprint. Ctrl-C (or SIGTERM)
# stops it.
#
#   ./scripts/server.sh [--postgres URL] [--listen HOST:PORT] [--data DIR] [other server switches]
#
# --postgres URL names a PostgreSQL database that several server processes
# share (handed to the server through VRKGAME_SERVER_DATABASE, so that a
# password stays off the server's command line; set that variable yourself
# to keep it off this script's too). Every other switch goes to the server
# as it is (--listen, --database, --disconnect-grace, ...).
set -euo pipefail
cd "$(dirname "$0")/.."

args=()
has_data=0
while [ $# -gt 0 ]; do
  case "$1" in
    --postgres)
      if [ $# -lt 2 ] || [ -z "$2" ]; then
        echo "server.sh: --postgres needs a connection string" >&2
        exit 2
      fi
      export VRKGAME_SERVER_DATABASE="$2"
      shift 2
      continue
      ;;
    --data) has_data=1 ;;
  esac
  args+=("$1")
  shift
done
if [ "$has_data" = 0 ]; then args=(--data server-data "${args[@]}"); fi

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
./scripts/install-deps.sh
BUILD=${BUILD_DIR:-build/release}
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD" --target vrkgame-server


# What the server prints passes through; once it listens, the lines a
# player's settings file takes follow.
settings() {
  local host=${listen%:*} port=${listen##*:}
  if [ "$host" = "0.0.0.0" ]; then
    host=$(hostname -I 2>/dev/null | awk '{print $1}')
    host=${host:-127.0.0.1}
  fi
  cat <<EOF

A game signs in to this server with these lines in its settings file
(Save/zavpw.ini in its save folder), or with --server $host:$port:

[Online]
Server=$host:$port
Fingerprint=$fingerprint

EOF
}

server=""
trap '[ -n "$server" ] && kill -TERM "$server" 2>/dev/null || true' INT TERM
exec 3< <(exec "$BUILD/server/vrkgame-server" "${args[@]}" 2>&1)
server=$!
listen="" fingerprint=""
while true; do
  if IFS= read -r line <&3; then
    printf '%s\n' "$line"
    case "$line" in
      *"certificate fingerprint SHA256 "*) fingerprint=${line##*SHA256 } ;;
      *"listening on "*)
        listen=${line##*listening on }
        if [ -n "$fingerprint" ]; then settings; fi
        ;;
    esac
  elif [ $? -gt 128 ]; then
    continue  # a signal: the server says when it has stopped
  else
    break
  fi
done
status=0
wait "$server" || status=$?
exit "$status"
