#!/bin/sh
# tools/serve-web.sh [PORT]: serves build-web/site/ (made by tools/build-web.sh)
# on http://127.0.0.1:PORT/ (default 8017) for play on this machine. Phones need
# the site on an HTTPS host: motion sensors and offline play want a secure page.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
site=${KESTRUN_SITE:-$root/build-web/site}
port=${1:-8017}
[ -f "$site/index.html" ] || { echo "serve-web: no site in $site; run tools/build-web.sh first" >&2; exit 2; }
echo "Kestrun: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
