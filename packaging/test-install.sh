#!/bin/sh
# Installs the build into a fresh prefix and runs the installed game from
# another folder: test-install.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/kestrun share/kestrun/scenes/scene0.json share/kestrun/scenes/scene1.json share/kestrun/settings.json \
         share/kestrun/clips/click.clip share/kestrun/sprites/road.png \
         share/applications/kestrun.desktop share/icons/hicolor/256x256/apps/kestrun.png; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
grep -q '^Exec=kestrun$' "$prefix/share/applications/kestrun.desktop" || fail "desktop entry does not start kestrun"
grep -q '^Icon=kestrun$' "$prefix/share/applications/kestrun.desktop" || fail "desktop entry has no icon"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$prefix/share/applications/kestrun.desktop" || fail "desktop entry does not validate"
fi

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
"$prefix/bin/kestrun" --headless --seconds 2 --data-dir "$tmp/save" || fail "the installed game did not run"
[ -f "$tmp/save/data.dat" ] || fail "the menu wrote no progress file"
# The installed data is complete on its own.
KESTRUN_DATA="$prefix/share/kestrun" "$prefix/bin/kestrun" --headless --seconds 2 --data-dir "$tmp/save" \
  || fail "the installed data does not run the game"
# And it is what the installed game reads, not the source tree it came from.
echo "{ broken" > "$prefix/share/kestrun/scenes/scene0.json"
if "$prefix/bin/kestrun" --headless --seconds 1 --data-dir "$tmp/save" 2>"$tmp/err"; then
  fail "the installed game ignored its installed data"
fi
grep -q "$prefix/bin/../share/kestrun/scenes/scene0.json\|$prefix/share/kestrun/scenes/scene0.json" "$tmp/err" \
  || fail "unexpected error: $(cat "$tmp/err")"
echo "install test: ok"
