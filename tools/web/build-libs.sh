#!/bin/sh
# tools/web/build-libs.sh CACHE JOBS: the game's libraries for the browser,
# from Debian's source packages, installed into CACHE/prefix.
set -eu
cache=$1
jobs=$2
src=$cache/src
prefix=$cache/prefix
mkdir -p "$src" "$prefix"
cache=$(cd "$cache" && pwd)
src=$cache/src
prefix=$cache/prefix

# A private apt configuration that knows the same mirror's source packages;
# the system's own sources and lists stay untouched.
apt=$cache/apt
mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/state"
mirror=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\/debian\)[[:space:]]*$/\1/p' \
  /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1)
if [ -z "$mirror" ]; then
  mirror=$(sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]*\/debian\)[[:space:]]\+bookworm[[:space:]].*/\2/p' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -n1)
fi
[ -n "$mirror" ] || { echo "build-libs: no Debian mirror found in the apt sources" >&2; exit 1; }
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
opts=""
[ -f "$keyring" ] && opts="[signed-by=$keyring] "
# Not bookworm-security: its source indexes are not served through this mirror.
cat >"$apt/sources.list" <<EOF
deb-src ${opts}$mirror bookworm main
deb-src ${opts}$mirror bookworm-updates main
EOF
cat >"$apt/apt.conf" <<EOF
Dir::State "$apt/state";
Dir::State::Lists "$apt/lists";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$apt";
Dir::Cache::Archives "$apt/archives";
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/none";
APT::Sandbox::User "root";
EOF
export APT_CONFIG=$apt/apt.conf

packages="libsdl2 libsdl2-image libsdl2-ttf freetype zlib box2d"
cd "$src"
if ! ls ./*.dsc >/dev/null 2>&1 || [ "$(ls ./*.dsc | wc -l)" -lt 6 ]; then
  echo "== library sources (Debian source packages)"
  apt-get update -qq
  apt-get source --download-only -qq $packages
fi
for dsc in ./*.dsc; do
  name=$(basename "$dsc" .dsc)
  [ -d "$name" ] || dpkg-source --no-check -x "$dsc" "$name" >/dev/null
done
pick() { for d in "$src"/"$1"_*; do [ -d "$d" ] && echo "$d" && return; done; }

common="-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$prefix -DCMAKE_PREFIX_PATH=$prefix \
  -DCMAKE_FIND_ROOT_PATH=$prefix -DBUILD_SHARED_LIBS=OFF -G Ninja"

echo "== zlib"
(cd "$(pick zlib)" && emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
  emmake make -j "$jobs" libz.a >/dev/null && emmake make install >/dev/null)

echo "== freetype"
emcmake cmake -S "$(pick freetype)" -B "$cache/b/freetype" $common -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON >/dev/null
cmake --build "$cache/b/freetype" -j "$jobs" >/dev/null && cmake --install "$cache/b/freetype" >/dev/null

echo "== box2d"
emcmake cmake -S "$(pick box2d)" -B "$cache/b/box2d" $common -DBOX2D_BUILD_UNIT_TESTS=OFF \
  -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF >/dev/null
cmake --build "$cache/b/box2d" -j "$jobs" >/dev/null && cmake --install "$cache/b/box2d" >/dev/null

echo "== SDL2 (its configure checks take a few minutes)"
emcmake cmake -S "$(pick libsdl2)" -B "$cache/b/sdl2" $common -DSDL_SHARED=OFF -DSDL_STATIC=ON \
  -DSDL_THREADS=OFF -DSDL_TEST=OFF >/dev/null
cmake --build "$cache/b/sdl2" -j "$jobs" >/dev/null && cmake --install "$cache/b/sdl2" >/dev/null

echo "== SDL2_image (PNG and JPEG through stb)"
emcmake cmake -S "$(pick libsdl2-image)" -B "$cache/b/sdl2-image" $common -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2" >/dev/null
cmake --build "$cache/b/sdl2-image" -j "$jobs" >/dev/null && cmake --install "$cache/b/sdl2-image" >/dev/null

echo "== SDL2_ttf"
emcmake cmake -S "$(pick libsdl2-ttf)" -B "$cache/b/sdl2-ttf" $common -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
  -DFreetype_DIR="$prefix/lib/cmake/freetype" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" >/dev/null
cmake --build "$cache/b/sdl2-ttf" -j "$jobs" >/dev/null && cmake --install "$cache/b/sdl2-ttf" >/dev/null

# Header-only: the system's copy (nlohmann-json3-dev) serves as it is.
mkdir -p "$prefix/include"
[ -d "$prefix/include/nlohmann" ] || cp -r /usr/include/nlohmann "$prefix/include/"
touch "$prefix/.complete"
