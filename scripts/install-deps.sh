#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang lld libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev lua5.4
  libsdl2-dev libepoxy-dev libgl1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libopenal-dev libopenal1
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-ipafont-gothic fonts-noto-cjk
  zlib1g-dev libogg-dev libvorbis-dev libsqlite3-dev libpng-dev libenet-dev libxxhash-dev
  libgrpc++-dev protobuf-compiler-grpc libprotobuf-dev protobuf-compiler libsodium-dev
  libpq-dev postgresql-15 libssl-dev
  iproute2 nftables vde2
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
