#!/bin/sh
# tools/run-web-headless.sh ARGS...: the browser build of the game under node,
# with the desktop's command line (--headless --autopilot --seed N --courses N
# --report F.json ...). The machine's files are seen under /host, so paths on
# the command line are mapped there. KESTRUN_WEB_BUILD names the build folder
# (default build-web/game, made by tools/build-web.sh).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRUN_WEB_BUILD:-$root/build-web/game}
js=$build/app/kestrun.js
[ -f "$js" ] || { echo "run-web-headless: no $js; run tools/build-web.sh first" >&2; exit 2; }
for a in "$@"; do
  shift
  case $a in
  /*) set -- "$@" "/host$a" ;;
  *) set -- "$@" "$a" ;;
  esac
done
# The runtime finds its data beside it, in the folder it is started from; the
# game works in the caller's. Without node's own fetch it reads the wasm from disk.
KESTRUN_CWD=$(pwd) && export KESTRUN_CWD
cd "$(dirname "$js")"
exec node --no-experimental-fetch kestrun.js "$@"
