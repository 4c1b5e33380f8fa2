#!/usr/bin/env bash
# How lucky a car that never steers is at each screen shape: for each level
# chosen in the menu, seeds FIRST..LAST, a headless run of S game seconds from
# the menu with house ads on (so the continue offer is there), and how many of
# the runs won at least one course. A tall or wide shape should be no easier
# than the reference 1080x1920.
#
# With --why, each run also writes a trace, and a second table sums what the
# car met: its crashes into trucks and holes, the fuel cans it took, and the
# traffic that holes wrecked before the car got there (and how much of that
# above height 16, the top of the reference view).
#
#   tools/nosteer-shapes.sh [--seeds "101 160"] [--seconds 150] [--shapes "1080x1920 600x1800 ..."] [--bin PATH] [--why]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
bin=${KESTRUN:-$here/build/app/kestrun}
first=101 last=160 seconds=150 why=0
shapes="1080x1920 600x1800 1080x2400 1080x2520 2520x1080"
while [ $# -gt 0 ]; do
  case $1 in
    --seeds) read -r first last <<<"$2"; shift ;;
    --seconds) seconds=$2; shift ;;
    --shapes) shapes=$2; shift ;;
    --bin) bin=$2; shift ;;
    --why) why=1 ;;
    -h|--help) sed -n 2,13p "$0"; exit 0 ;;
    *) echo "nosteer-shapes: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[ -x "$bin" ] || { echo "nosteer-shapes: no kestrun binary at $bin (set KESTRUN or --bin)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=${JOBS:-8}

n=$((last - first + 1))
echo "never steering, $seconds s from the menu, seeds $first..$last: runs that won a course (courses won)"
printf '%-10s %-16s %-16s\n' shape "level 0" "level 1"
for shape in $shapes; do
  row=()
  for level in 0 1; do
    for seed in $(seq "$first" "$last"); do
      run=$work/$shape-l$level-s$seed
      mkdir -p "$run"
      # At most $jobs at a time: the machine is shared.
      while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
      trace=()
      [ "$why" = 1 ] && trace=(--trace "$run/trace.jsonl")
      KESTRUN_AUTOPILOT_LEVEL=$level KESTRUN_AUTOPILOT_NOSTEER=1 \
        "$bin" --headless --autopilot --window "$shape" --seconds "$seconds" --seed "$seed" \
        --data-dir "$run" --report "$run/report.json" "${trace[@]}" >"$run/log" 2>&1 &
    done
    wait
    runs=0 won=0
    for seed in $(seq "$first" "$last"); do
      report=$work/$shape-l$level-s$seed/report.json
      [ -s "$report" ] || { echo "nosteer-shapes: $shape level $level seed $seed: no report" >&2; exit 1; }
      c=$(grep -o '"coursesWon": *[0-9]*' "$report" | grep -o '[0-9]*$')
      won=$((won + c))
      [ "$c" -gt 0 ] && runs=$((runs + 1))
    done
    row+=("$runs/$n ($won)")
  done
  printf '%-10s %-16s %-16s\n' "$shape" "${row[0]}" "${row[1]}"
done

[ "$why" = 1 ] || exit 0
echo
echo "what the car met, summed over the runs: crashes into trucks / holes, fuel cans taken, traffic wrecked by holes (above 16)"
printf '%-10s %-6s %-8s %-8s %-8s %s\n' shape level trucks holes cans "wrecked by holes"
for shape in $shapes; do
  for level in 0 1; do
    cat "$work/$shape-l$level-s"*/trace.jsonl | awk -v shape="$shape" -v level="$level" '
      /"event":"crash"/ && /"tag":"truck"/ { trucks++ }
      /"event":"crash"/ && /"tag":"hole"/ { holes++ }
      /"event":"pickup"/ { cans++ }
      /"event":"enemyWrecked"/ && /"by":"hole"/ {
        wrecked++
        if (match($0, /"y":-?[0-9.e+-]+/) && substr($0, RSTART + 4, RLENGTH - 4) + 0 > 16) high++
      }
      END { printf "%-10s %-6s %-8d %-8d %-8d %d (%d)\n", shape, level, trucks, holes, cans, wrecked, high }'
  done
done
