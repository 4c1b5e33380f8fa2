#!/bin/sh
# Regenerates the README's screenshots from a build: tools/screenshots.sh [BUILD_DIR]
# Headless and seeded, with a throwaway progress folder, so the pictures
# come out the same each time and the player's own progress is left alone.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
game="$build/app/kestrun"
[ -x "$game" ] || { echo "no $game: build the game first" >&2; exit 1; }
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT
mkdir -p docs
shot() { # FILE SCENE SECONDS [MORE ARGS]
  file=$1 scene=$2 at=$3
  shift 3
  rm -f "$save/data.dat"
  "$game" --screenshot "docs/$file" --scene "$scene" --at "$at" --window 540x960 --seed 1 --data-dir "$save" "$@"
  echo "docs/$file"
}
shot menu.png 0 1
shot race.png 1 20 --autopilot
# Nobody steers: the car runs dry and the game-over panel is up by 110 s.
shot gameover.png 1 110 --ads off
