#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with, in one go.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config g++ clang lld libclang-rt-14-dev clang-format git llvm
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libx11-dev
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libluajit-5.1-dev
  libtinyxml-dev
  libpng-dev libjpeg62-turbo-dev libopenjp2-7-dev zlib1g-dev
  libogg-dev libvorbis-dev libtheora-dev
  libprotobuf-dev protobuf-compiler
  libsqlite3-dev
  libbox2d-dev
  libcurl4-openssl-dev libssl-dev
  libfreetype-dev fonts-dejavu-core
  xvfb xdotool
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
