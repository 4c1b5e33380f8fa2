#!/usr/bin/env bash
# How well the autopilot drives: for each starting level (chosen in the menu)
# and seeds 1..10, a headless run of N courses (default 10) from the menu, and
# the courses won per seed. With --no-steer the autopilot presses the menu and
# panel buttons but never steers: the baseline a course must beat.
#
#   tools/autopilot-stats.sh [--no-steer] [--courses N] [--seeds "1 2 3"] [--levels "0 1"]
#                            [--window WxH] [--bin PATH]
#
# --window sets the simulated screen (default 1080x1920).
# The binary defaults to $KESTRUN, else build/app/kestrun under the repo.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
bin=${KESTRUN:-$here/build/app/kestrun}
courses=10
seeds=$(seq 1 10)
levels="0 1"
nosteer=0
window=1080x1920
while [ $# -gt 0 ]; do
  case $1 in
    --no-steer) nosteer=1 ;;
    --courses) courses=$2; shift ;;
    --seeds) seeds=$2; shift ;;
    --levels) levels=$2; shift ;;
    --window) window=$2; shift ;;
    --bin) bin=$2; shift ;;
    -h|--help) sed -n 2,12p "$0"; exit 0 ;;
    *) echo "autopilot-stats: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[ -x "$bin" ] || { echo "autopilot-stats: no kestrun binary at $bin (set KESTRUN or --bin)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every run in parallel: each has its own data folder, report and trace.
for level in $levels; do
  for seed in $seeds; do
    run=$work/l$level-s$seed
    mkdir -p "$run/data"
    KESTRUN_AUTOPILOT_LEVEL=$level KESTRUN_AUTOPILOT_NOSTEER=$nosteer \
      "$bin" --headless --autopilot --ads off --window "$window" --courses "$courses" --seed "$seed" --data-dir "$run/data" \
      --report "$run/report.json" --trace "$run/trace.jsonl" >"$run/log" 2>&1 &
  done
done
wait

num() { grep -o "\"$2\": *[0-9]*" "$1" | head -1 | grep -o '[0-9]*$'; }

mode=steering
[ "$nosteer" = 1 ] && mode="no steering"
echo "autopilot, $mode: $courses courses per run from the menu at $window"
printf '%-6s %-5s %-8s %-9s %-8s %-7s %s\n' level seed won lost crashes pushes "won at level 0 / 1"
for level in $levels; do
  tw=0; tp=0
  for seed in $seeds; do
    run=$work/l$level-s$seed
    if [ ! -s "$run/report.json" ]; then
      echo "level $level seed $seed: no report"; cat "$run/log"; continue
    fi
    won=$(num "$run/report.json" coursesWon)
    crashes=$(num "$run/report.json" crashes)
    pushes=$(num "$run/report.json" pushes)
    # A course lost is one whose fuel ran out (a continue that then won counts
    # as lost and won).
    lost=$(grep -c '"event":"gameOver"' "$run/trace.jsonl" || true)
    # Wins by the level the course was raced at.
    perLevel=$(awk '/"event":"raceStart"/ { match($0, /"level":[0-9]/); lv = substr($0, RSTART + 8, 1) }
                    /"event":"win"/ { w[lv]++ }
                    END { printf "%d / %d", w[0], w[1] }' "$run/trace.jsonl")
    printf '%-6s %-5s %-8s %-9s %-8s %-7s %s\n' "$level" "$seed" "$won" "$lost" "$crashes" "$pushes" "$perLevel"
    tw=$((tw + won)); tp=$((tp + won + lost))
  done
  echo "starting at level $level: won $tw of $tp courses"
done
