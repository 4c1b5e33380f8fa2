#!/bin/sh
# Installs the Debian packages the game and its tests need (Debian 12).
set -e
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev \
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core python3-fonttools \
  libopenal-dev libbox2d-dev nlohmann-json3-dev libcurl4-openssl-dev zlib1g-dev \
  libgtest-dev libgmock-dev libcpp-httplib-dev libbenchmark-dev clang-format \
  xvfb xauth xdotool >/dev/null
# (xvfb, xauth, xdotool: the windowed measurements of bench/targets.sh)
# (python3-fonttools: tools/make-game-font.py cuts the game's font; a build needs only its result)
