#!/bin/sh
# The browser build's checks: the site built (tools/build-web.sh), the wasm run
# headless under node against the desktop build (build/app/kestrun) for a
# table of seeds, with equal reports and state hashes, and the page played in
# headless Chromium (tests/web/browser-test.js runs every scenario in tests/web/scenarios;
# screenshots in build-web/shots).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
desktop=${KESTRUN_DESKTOP:-build/app/kestrun}
[ -x "$desktop" ] || { echo "run-web-tests: no desktop build at $desktop" >&2; exit 2; }

tools/build-web.sh

echo "== wasm under node against the desktop build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
for run in "1 2" "7 2" "42 3" "1234 2" "99 1"; do
  set -- $run
  seed=$1 courses=$2
  mkdir -p "$work/d$seed" "$work/w$seed"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null "$desktop" --headless --autopilot \
    --seed "$seed" --courses "$courses" --data-dir "$work/d$seed" --report "$work/d$seed.json" 2>/dev/null
  tools/run-web-headless.sh --headless --autopilot --seed "$seed" --courses "$courses" \
    --data-dir "$work/w$seed" --report "$work/w$seed.json" 2>/dev/null
  if python3 - "$work/d$seed.json" "$work/w$seed.json" "$seed" <<'PY'
import json, sys
d, w = (json.load(open(p)) for p in sys.argv[1:3])
ratio = w["wallSeconds"] / max(d["wallSeconds"], 1e-9)
for r in (d, w):
    r.pop("wallSeconds"); r.pop("startupMs")
same = d == w
print("%s seed %s: state %s, wasm/desktop time %.2f" % ("ok  " if same else "FAIL", sys.argv[3], w["stateHash"], ratio))
if not same:
    for k in sorted(set(d) | set(w)):
        if d.get(k) != w.get(k):
            print("     %s: desktop %s, wasm %s" % (k, d.get(k), w.get(k)))
sys.exit(0 if same else 1)
PY
  then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "wasm: $passed passed, $failed failed"

echo "== the page in headless Chromium"
if ! command -v "${KESTRUN_CHROMIUM:-chromium}" >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq chromium >/dev/null
fi
npm_dir=build-web/npm
if [ ! -d "$npm_dir/node_modules/puppeteer-core" ]; then
  # Debian's nodejs comes without npm.
  if ! command -v npm >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq npm >/dev/null
  fi
  mkdir -p "$npm_dir"
  npm install --silent --no-audit --no-fund --prefix "$npm_dir" puppeteer-core@24 >/dev/null
fi
browser=0
NODE_PATH="$root/$npm_dir/node_modules" node tests/web/browser-test.js build-web/site build-web/shots || browser=1
[ "$failed" = 0 ] && [ "$browser" = 0 ]
