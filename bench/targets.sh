#!/bin/sh
# Every speed, memory, determinism and fault target beside what this machine
# measures now, from a Release build in build-release (configured and built
# here). One core's worth of work each; the windowed figures need xvfb-run.
#
#   bench/targets.sh            all of it (about thirteen minutes: two 10-minute sessions side by side)
#   KESTRUN_TARGETS_SOAK=600 bench/targets.sh   also a soak of that many seconds
#
# Exit code 1 when a target is missed.
set -eu
cd "$(dirname "$0")/.."
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target kestrun kestrun_bench test_e2e >/dev/null
bin="$build/app/kestrun"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A data folder that keeps runs off the network (the feed is refused at once).
fresh() {
    d=$(mktemp -d -p "$work")
    echo '{"urlServer": "offline:"}' >"$d/settings.json"
    echo "$d"
}
json() { python3 -c "import json,sys; print(eval(sys.argv[2], {}, {'r': json.load(open(sys.argv[1]))}))" "$@"; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

missed=0
rows="$work/rows"
: >"$rows"
# row TARGET LIMIT MEASURED OK COMMAND
row() {
    [ "$4" = yes ] || missed=1
    printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$([ "$4" = yes ] && echo met || echo MISSED)" "$5" >>"$rows"
}
ge() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a >= b)}' && echo yes || echo no; }
le() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a <= b)}' && echo yes || echo no; }

# --- simulation speed: a whole level cycle, median of three
cmd="$bin --headless --autopilot --courses 8 --report R"
for i in 1 2 3; do
    "$bin" --headless --autopilot --courses 8 --data-dir "$(fresh)" --report "$work/speed.json" >/dev/null 2>&1
    json "$work/speed.json" "round(r['frames'] / r['wallSeconds'])"
done | median >"$work/fps"
fps=$(cat "$work/fps")
row "simulation speed (frames per wall second)" ">= 20000" "$fps" "$(ge "$fps" 20000)" "$cmd"

# --- the autopilot's own cost: its run against the replay of its input, the
# two at the same time so that the machine's load falls on both alike
"$bin" --headless --autopilot --courses 8 --seed 3 --data-dir "$(fresh)" --record "$work/speed.replay" >/dev/null 2>&1
"$bin" --headless --autopilot --courses 8 --seed 3 --data-dir "$(fresh)" --report "$work/auto.json" >/dev/null 2>&1 &
"$bin" --replay "$work/speed.replay" --data-dir "$(fresh)" --report "$work/replay.json" >/dev/null 2>&1
wait
ratio=$(python3 -c "import json,sys; f=lambda p: (lambda r: r['frames'] / r['wallSeconds'])(json.load(open(p))); print(round(f(sys.argv[1]) / f(sys.argv[2]), 2))" "$work/auto.json" "$work/replay.json")
row "autopilot run against the replay of its input (speed)" ">= 0.6x" "${ratio}x" "$(ge "$ratio" 0.6)" \
    "$bin --headless --autopilot --courses 8 --seed 3 & $bin --replay F (its recording)"

# --- frame cost: the software-rendered 1080x1920 race frame, and the engine-only one
"$build/bench/kestrun_bench" --benchmark_filter='BM_Render' --benchmark_repetitions=5 \
    --benchmark_format=json >"$work/bench.json" 2>/dev/null
race=$(json "$work/bench.json" "[b['real_time'] for b in r['benchmarks'] if b['name'].startswith('BM_RenderedRaceFrame') and b.get('aggregate_name') == 'median'][0]")
engine=$(json "$work/bench.json" "[b['real_time'] for b in r['benchmarks'] if b['name'].startswith('BM_RenderFrame1080x1920') and b.get('aggregate_name') == 'median'][0]")
race=$(printf '%.2f' "$race")
engine=$(printf '%.2f' "$engine")
row "rendered mid-race frame, median (ms)" "<= 3" "$race" "$(le "$race" 3)" \
    "$build/bench/kestrun_bench --benchmark_filter=BM_RenderedRaceFrame"
row "engine-only 1080x1920 frame, median (ms)" "(no target)" "$engine" yes \
    "$build/bench/kestrun_bench --benchmark_filter=BM_RenderFrame1080x1920"

# --- start-up: process start to the first frame of the menu
for i in 1 2 3 4 5; do
    "$bin" --headless --frames 1 --data-dir "$(fresh)" --report "$work/start.json" >/dev/null 2>&1
    json "$work/start.json" "round(r['startupMs'], 1)"
done | median >"$work/start"
start=$(cat "$work/start")
row "start-up, headless (ms)" "<= 150" "$start" "$(le "$start" 150)" "$bin --headless --frames 1 --report R"

# --- the windowed game under a virtual display at 540x960 (the default
# window): CPU in the idle menu, with the pause panel up and in a race, the
# start-up, and the resident memory of a race at 60 s and at 10 minutes
if command -v xvfb-run >/dev/null 2>&1; then
    # window.sh BIN WAIT SECS DATA [--pause] ARGS: "CPU% RSS-MB" of the game from
    # WAIT seconds after its start for SECS seconds (--pause: Escape first).
    cat >"$work/window.sh" <<'EOF'
#!/bin/sh
bin=$1 wait=$2 secs=$3 data=$4; shift 4
pause=no
[ "${1:-}" = --pause ] && { pause=yes; shift; }
# OpenAL's null output mixes in real time as a sound card would; with no
# output at all the game mixes nothing and reads lighter than it is.
SDL_VIDEODRIVER= ALSOFT_DRIVERS=null "$bin" --data-dir "$data" --trace "$data/trace.jsonl" "$@" >/dev/null 2>&1 &
pid=$!
if [ $pause = yes ]; then
    sleep $((wait - 2))
    win=$(xdotool search --sync --pid $pid | head -n 1)
    xdotool key --window "$win" Escape
    sleep 2
else
    sleep "$wait"
fi
t0=$(awk '{print $14 + $15}' /proc/$pid/stat); s0=$(date +%s.%N)
sleep "$secs"
t1=$(awk '{print $14 + $15}' /proc/$pid/stat); s1=$(date +%s.%N)
rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
kill $pid; wait $pid 2>/dev/null
echo "$t0 $t1 $s0 $s1 $rss" | awk -v hz="$(getconf CLK_TCK)" '{printf "%.1f %.1f\n", 100 * ($2 - $1) / hz / ($4 - $3), $5 / 1024}'
EOF
    # memory.sh BIN DATA: the resident memory (MB) of a windowed race at 60 s and at 600 s.
    cat >"$work/memory.sh" <<'EOF'
#!/bin/sh
SDL_VIDEODRIVER= ALSOFT_DRIVERS=null "$1" --data-dir "$2" --autopilot >/dev/null 2>&1 &
pid=$!
sleep 60; a=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
sleep 540; b=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
kill $pid; wait $pid 2>/dev/null
echo "$a $b" | awk '{printf "%.1f %.1f\n", $1 / 1024, $2 / 1024}'
EOF
    chmod +x "$work/window.sh" "$work/memory.sh"
    xvfb="xvfb-run -a -s \"-screen 0 1280x1024x24\""
    vx() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
    # The floor: a bare SDL2 window that fills and shows its 540x960 surface
    # 60 times a second (bench/floor.c), measured alike before and after the
    # game's figures. It reads 2.8 % on a quiet machine; a busy one raises it
    # and the game's figures alike, so each CPU target also holds as a ratio
    # to it (the limit over 2.8 %), which is the reading to trust then.
    floor=
    # shellcheck disable=SC2046
    if command -v sdl2-config >/dev/null 2>&1 &&
        cc -O2 -o "$work/floor" bench/floor.c $(sdl2-config --cflags --libs) 2>/dev/null; then
        floor=$(vx "$work/window.sh" "$work/floor" 3 20 "$(fresh)" | cut -d' ' -f1)
    fi
    d=$(fresh)
    menu=$(vx "$work/window.sh" "$bin" 3 20 "$d" | cut -d' ' -f1)
    wstart=$(sed -n 's/.*"event":"startup".*"ms":\([0-9.]*\).*/\1/p' "$d/trace.jsonl" | head -n 1)
    pause=
    if command -v xdotool >/dev/null 2>&1; then
        pause=$(vx "$work/window.sh" "$bin" 6 20 "$(fresh)" --pause --scene 1 | cut -d' ' -f1)
    fi
    # The race is under way by 15 s (the start, the countdown).
    race=$(vx "$work/window.sh" "$bin" 15 20 "$(fresh)" --autopilot | cut -d' ' -f1)
    if [ -n "$floor" ]; then
        after=$(vx "$work/window.sh" "$work/floor" 3 20 "$(fresh)" | cut -d' ' -f1)
        floor=$(awk -v a="$floor" -v b="$after" 'BEGIN {printf "%.2f", (a + b) / 2}')
    fi
    # cpu TARGET LIMIT MEASURED COMMAND: met at the limit, or at its ratio to the floor.
    cpu() {
        if [ -z "$3" ]; then
            row "$1" "<= $2" "not measured (no xdotool)" no "-"
        elif [ -z "$floor" ]; then
            row "$1" "<= $2" "$3 (no floor: no SDL2 headers)" "$(le "$3" "$2")" "$4"
        else
            limit=$(awk -v l="$2" 'BEGIN {printf "%.2f", l / 2.8}')
            ratio=$(awk -v m="$3" -v f="$floor" 'BEGIN {printf "%.2f", (f > 0 ? m / f : 1e9)}')
            ok=$(le "$3" "$2")
            [ "$ok" = yes ] || ok=$(le "$ratio" "$limit")
            row "$1" "<= $2, or ${limit}x the floor" "$3 (${ratio}x the floor's $floor)" "$ok" "$4"
        fi
    }
    cpu "windowed idle menu, CPU (% of a core)" 2 "$menu" "$xvfb $bin (20 s)"
    cpu "windowed pause panel, CPU (% of a core)" 3 "$pause" "$xvfb $bin --scene 1, Escape (20 s)"
    cpu "windowed race, CPU (% of a core)" 7 "$race" "$xvfb $bin --autopilot (from 15 s, 20 s)"
    row "start-up, windowed, first frame shown (ms)" "<= 150" "${wstart:-?}" "$(le "${wstart:-1e9}" 150)" \
        "$xvfb $bin --trace T (the startup event)"
    # Ten minutes: alongside the rest (one core each), but only once the CPU
    # figures above are in, which a second game and display would inflate.
    vx "$work/memory.sh" "$bin" "$(fresh)" >"$work/wmemory" &
    wmem=$!
else
    row "windowed CPU, memory and start-up" "<= 2/3/7 %, <= 45/46 MB, <= 150 ms" "not measured (no xvfb-run)" no "-"
fi

# --- screenshots: the same bytes from run to run
shots() {
    s=$(fresh)
    for args in "0 1" "1 20 --autopilot" "1 110 --ads off"; do
        set -- $args
        scene=$1 at=$2
        shift 2
        rm -f "$s/data.dat"
        "$bin" --screenshot "$work/shot-$scene-$at.png" --scene "$scene" --at "$at" --window 540x960 --seed 1 \
            --data-dir "$s" "$@" >/dev/null 2>&1
    done
    cat "$work"/shot-*.png | cksum
}
first=$(shots)
second=$(shots)
same=$([ "$first" = "$second" ] && echo yes || echo no)
row "screenshots (menu, race, game over) from run to run" "the same bytes" \
    "$([ $same = yes ] && echo same || echo DIFFERENT)" "$same" "tools/screenshots.sh twice"

# --- memory: a 10-minute autopilot session, sampled every minute
KESTRUN_MEMORY_LOG="$work/memory.log" "$bin" --headless --autopilot --seconds 600 --data-dir "$(fresh)" >/dev/null 2>&1
peak=$(awk '{if ($3 > m) m = $3} END {printf "%.1f", m / 1024}' "$work/memory.log")
drift=$(awk '$1 == 60 {a = $2} $1 == 600 {b = $2} END {d = b - a; if (d < 0) d = -d; printf "%.2f", d / 1024}' "$work/memory.log")
row "peak resident memory, 10-minute session (MB)" "<= 40" "$peak" "$(le "$peak" 40)" \
    "KESTRUN_MEMORY_LOG=F $bin --headless --autopilot --seconds 600"
row "resident memory, minute 10 against minute 1 (MB)" "<= 1" "$drift" "$(le "$drift" 1)" "(the same run)"
if [ -n "${wmem:-}" ]; then
    wait "$wmem"
    read -r at60 at600 <"$work/wmemory"
    row "windowed race, resident memory at 60 s (MB)" "<= 45" "$at60" "$(le "$at60" 45)" \
        "$xvfb $bin --autopilot (VmRSS at 60 s)"
    row "windowed race, resident memory at 10 minutes (MB)" "<= 46" "$at600" "$(le "$at600" 46)" "(the same run)"
fi

# --- determinism: the same seed twice, and a recording of a whole level cycle
# (eight courses, from either level) replayed
same=yes
for i in a b; do
    "$bin" --headless --autopilot --courses 2 --seed 7 --data-dir "$(fresh)" --report "$work/$i.json" >/dev/null 2>&1
done
h=$(json "$work/a.json" "r['stateHash'] + ' ' + ','.join(r['courseHashes'])")
[ "$(json "$work/b.json" "r['stateHash'] + ' ' + ','.join(r['courseHashes'])")" = "$h" ] || same=no
for level in 0 1; do
    KESTRUN_AUTOPILOT_LEVEL=$level "$bin" --headless --autopilot --courses 8 --seed 7 --data-dir "$(fresh)" \
        --record "$work/run$level.replay" --report "$work/c$level.json" >/dev/null 2>&1
    "$bin" --replay "$work/run$level.replay" --data-dir "$(fresh)" --report "$work/d$level.json" >/dev/null 2>&1
    [ "$(json "$work/c$level.json" "','.join(r['courseHashes'])")" = \
        "$(json "$work/d$level.json" "','.join(r['courseHashes'])")" ] || same=no
done
row "same seed and input, same state hashes" "equal" "$([ $same = yes ] && echo equal || echo DIFFERENT) (${h%% *})" \
    "$same" "$bin --headless --autopilot --courses 2 --seed 7 (twice); --courses 8 --record F, --replay F (both levels)"

# --- faults: saves killed with SIGKILL, a full disk
if "$build/tests/test_e2e" --gtest_filter='SaveFault*:FullDisk*' >"$work/faults.out" 2>&1; then ok=yes; else ok=no; fi
skipped=$(grep -c '^\[  SKIPPED' "$work/faults.out" || true)
row "saves killed 300 times, a full disk: nothing lost" "pass" \
    "$([ $ok = yes ] && echo pass || echo FAIL)$([ "$skipped" -gt 0 ] && echo ", full disk skipped: no mount")" "$ok" \
    "$build/tests/test_e2e --gtest_filter='SaveFault*:FullDisk*'"

# --- endurance: only when asked for, it takes its time
if [ -n "${KESTRUN_TARGETS_SOAK:-}" ]; then
    if tools/soak.sh "$KESTRUN_TARGETS_SOAK" >"$work/soak.out" 2>&1; then ok=yes; else ok=no; fi
    row "soak under the sanitizers, ${KESTRUN_TARGETS_SOAK} s" "no error, no leak" "$(tail -n 1 "$work/soak.out")" "$ok" \
        "tools/soak.sh $KESTRUN_TARGETS_SOAK"
fi

printf '%-52s %-26s %-34s %-7s %s\n' "target" "limit" "measured" "" "command"
while IFS="$(printf '\t')" read -r t l m s c; do
    printf '%-52s %-26s %-34s %-7s %s\n' "$t" "$l" "$m" "$s" "$c"
done <"$rows"
exit "$missed"
