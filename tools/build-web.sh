#!/bin/sh
# Builds the browser version of Kestrun into build-web/site/: the page, the
# game's js, wasm and data, a web app manifest and a service worker.
#
# On a fresh Debian 12 it installs what it needs (Emscripten among it), takes
# the libraries' sources from Debian's own source packages through a private
# apt configuration (the system's sources are left as they are) and builds
# them once into a cache folder that later runs reuse:
#   KESTRUN_WEB_CACHE   the library cache (default build-web/libs)
#   KESTRUN_WEB_JOBS    parallel jobs (default: the cores, at most 8)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-web
cache=${KESTRUN_WEB_CACHE:-$out/libs}
cores=$(nproc 2>/dev/null || echo 2)
jobs=${KESTRUN_WEB_JOBS:-$((cores < 8 ? cores : 8))}

need=""
for p in emscripten cmake ninja-build dpkg-dev gzip python3 nlohmann-json3-dev fonts-dejavu-core; do
  dpkg -s "$p" >/dev/null 2>&1 || need="$need $p"
done
if [ -n "$need" ]; then
  echo "== installing:$need"
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $need >/dev/null
fi
# Emscripten's optimiser runs on Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

prefix=$cache/prefix
if [ ! -f "$prefix/.complete" ]; then
  "$root/tools/web/build-libs.sh" "$cache" "$jobs"
fi

echo "== game (wasm)"
emcmake cmake -S "$root" -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKESTRUN_WEB_PREFIX="$prefix" -DKESTRUN_TESTS=OFF -DKESTRUN_BENCH=OFF >/dev/null
cmake --build "$out/game" -j "$jobs"

echo "== site"
python3 "$root/tools/web/make-site.py" "$root" "$out/game" "$out/site"
echo "site: $out/site"
