#!/bin/sh
# Every speed, memory, determinism and fault target beside what this machine
# measures now, from a Release build in build-release (configured and built
# here). One core's worth of work each; the windowed figures need xvfb-run.
#
#   bench/targets.sh            all of it (about sixteen minutes: two 10-minute sessions side by side)
#   KESTRUN_TARGETS_SOAK=600 bench/targets.sh   also a soak of that many seconds
#   KESTRUN_TARGETS_ROUNDS=7 bench/targets.sh   rounds of the windowed CPU figures (5)
#   KESTRUN_TARGETS_MINUTES=60 bench/targets.sh the windowed race's memory also at that
#                                               many minutes, and its growth from minutes 2-4 (the hour)
#
# The windowed CPU figures count the game's X server with it and are held as
# ratios to a bare SDL2 window (bench/floor.c) measured in the same rounds;
# the browser site and its game are measured when tools/build-web.sh has built them.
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
# The display server of this run: what the game makes it do counts as its own.
xpid=
for p in /proc/[0-9]*; do
    case "$(tr '\0' ' ' 2>/dev/null <"$p/cmdline")" in "Xvfb $DISPLAY "*) xpid=${p#/proc/} && break ;; esac
done
ticks() { awk '{print $14 + $15}' /proc/$1/stat; }
t0=$(ticks $pid); x0=$(ticks $xpid); s0=$(date +%s.%N)
sleep "$secs"
t1=$(ticks $pid); x1=$(ticks $xpid); s1=$(date +%s.%N)
rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
kill $pid; wait $pid 2>/dev/null
echo "$t0 $t1 $s0 $s1 $rss $x0 $x1" | awk -v hz="$(getconf CLK_TCK)" \
    '{printf "%.2f %.1f\n", 100 * ($2 - $1 + $7 - $6) / hz / ($4 - $3), $5 / 1024}'
EOF
    # memory.sh BIN DATA SECONDS: "SECOND KB", the resident memory of a
    # windowed race sampled every second for that long. It moves by a few MB
    # from second to second as pictures come and go, and with where in a
    # course or on which panel the race is; so a figure at a time is the median
    # of the 10 s before it, and growth is told from the medians of whole
    # minutes.
    cat >"$work/memory.sh" <<'EOF'
#!/bin/sh
bin=$1 data=$2 seconds=$3
SDL_VIDEODRIVER= ALSOFT_DRIVERS=null "$bin" --data-dir "$data" --autopilot >/dev/null 2>&1 &
pid=$!
start=$(awk '{print int($1)}' /proc/uptime)
while :; do
    t=$(($(awk '{print int($1)}' /proc/uptime) - start))
    [ "$t" -le "$seconds" ] || break
    echo "$t $(awk '/VmRSS/ {print $2}' /proc/$pid/status)"
    sleep 1
done
kill $pid; wait $pid 2>/dev/null
EOF
    chmod +x "$work/window.sh" "$work/memory.sh"
    xvfb="xvfb-run -a -s \"-screen 0 1280x1024x24\""
    vx() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
    # The floor: a bare SDL2 window that fills and shows its 540x960 surface
    # 60 times a second (bench/floor.c), measured alike, round by round with
    # the game's figures, so that the machine's load falls on both. Every CPU
    # figure is the process's and its X server's together, the median of the
    # rounds, and is held as a ratio to the floor's.
    rounds=${KESTRUN_TARGETS_ROUNDS:-5}
    floor=no
    # shellcheck disable=SC2046
    if command -v sdl2-config >/dev/null 2>&1 &&
        cc -O2 -o "$work/floor" bench/floor.c $(sdl2-config --cflags --libs) 2>/dev/null; then
        floor=yes
    fi
    # first.sh FIRSTFRAME DATA BIN: the first frame seen from outside, from
    # just before the start until the window shows something
    # (bench/firstframe.c, as bench/peers.sh takes it).
    cat >"$work/first.sh" <<'EOF'
#!/bin/sh
SDL_VIDEODRIVER= ALSOFT_DRIVERS=null "$1" "$2/first" "$3" --data-dir "$2" >/dev/null 2>&1 &
launcher=$!
until grep -q '^ms ' "$2/first" 2>/dev/null; do
    kill -0 $launcher 2>/dev/null || break
    sleep 0.02
done
pid=$(sed -n 's/^pid //p' "$2/first")
[ -n "$pid" ] && kill "$pid"
wait $launcher 2>/dev/null
sed -n 's/^ms //p' "$2/first"
EOF
    chmod +x "$work/first.sh"
    first=no
    cc -O2 -o "$work/firstframe" bench/firstframe.c -lX11 2>/dev/null && first=yes
    for f in floor menu pause race; do : >"$work/$f.cpu"; done
    : >"$work/first.ms"
    r=1
    while [ $r -le "$rounds" ]; do
        [ $floor = no ] || vx "$work/window.sh" "$work/floor" 3 20 "$(fresh)" | cut -d' ' -f1 >>"$work/floor.cpu"
        vx "$work/window.sh" "$bin" 3 20 "$(fresh)" | cut -d' ' -f1 >>"$work/menu.cpu"
        if command -v xdotool >/dev/null 2>&1; then
            vx "$work/window.sh" "$bin" 6 20 "$(fresh)" --pause --scene 1 | cut -d' ' -f1 >>"$work/pause.cpu"
        fi
        # The race is under way by 15 s (the start, the countdown).
        vx "$work/window.sh" "$bin" 15 20 "$(fresh)" --autopilot | cut -d' ' -f1 >>"$work/race.cpu"
        r=$((r + 1))
    done
    if [ $first = yes ]; then
        for i in 1 2 3 4 5; do
            vx "$work/first.sh" "$work/firstframe" "$(fresh)" "$bin"
        done | grep -v '?' >"$work/first.ms" || true
    fi
    fcpu=
    [ -s "$work/floor.cpu" ] && fcpu=$(median <"$work/floor.cpu")
    # cpu TARGET RATIO FILE COMMAND: the median against RATIO times the floor's.
    cpu() {
        m=
        [ -s "$3" ] && m=$(median <"$3")
        if [ -z "$m" ]; then
            row "$1" "<= ${2}x the floor" "not measured (no xdotool)" no "-"
        elif [ -z "$fcpu" ]; then
            row "$1" "<= ${2}x the floor" "$m (no floor: no SDL2 headers)" no "$4"
        else
            ratio=$(awk -v m="$m" -v f="$fcpu" 'BEGIN {printf "%.2f", (f > 0 ? m / f : 1e9)}')
            row "$1" "<= ${2}x the floor" "$m (${ratio}x the floor's $fcpu)" "$(le "$ratio" "$2")" "$4"
        fi
    }
    # The menu and the pause panel keep the limits they had over a floor of
    # 2.8 % (2 % and 3 %); the race may cost 1.8x a bare window.
    cpu "windowed idle menu, CPU with its X server (%)" 0.71 "$work/menu.cpu" "$xvfb $bin (20 s)"
    cpu "windowed pause panel, CPU with its X server (%)" 1.07 "$work/pause.cpu" \
        "$xvfb $bin --scene 1, Escape (20 s)"
    cpu "windowed race, CPU with its X server (%)" 1.8 "$work/race.cpu" "$xvfb $bin --autopilot (from 15 s, 20 s)"
    wstart=
    [ -s "$work/first.ms" ] && wstart=$(median <"$work/first.ms")
    row "start-up, windowed, first frame seen from outside (ms)" "<= 150" "${wstart:-not measured (no libx11-dev)}" \
        "$(le "${wstart:-1e9}" 150)" "$xvfb bench/firstframe.c OUT $bin (median of 5)"
    # Ten minutes: alongside the rest (one core each), but only once the CPU
    # figures above are in, which a second game and display would inflate.
    long=${KESTRUN_TARGETS_MINUTES:+$((KESTRUN_TARGETS_MINUTES * 60))}
    vx "$work/memory.sh" "$bin" "$(fresh)" "$([ "${long:-0}" -gt 600 ] && echo "$long" || echo 600)" >"$work/wmemory" &
    wmem=$!
else
    row "windowed CPU, memory and start-up" "<= 0.71/1.07/1.8x the floor, <= 40 MB, <= 150 ms" "not measured (no xvfb-run)" no "-"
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

# --- the browser site: what a phone downloads, each file gzipped as a server sends it
site=build-web/site
if [ -d "$site" ]; then
    gz=$(for f in "$site"/*; do gzip -9c "$f" | wc -c; done | awk '{s += $1} END {printf "%.2f", s / 1e6}')
    row "browser site, gzipped (MB)" "<= 3.0" "$gz" "$(le "$gz" 3.0)" "tools/build-web.sh; gzip -9 each file of $site"
else
    row "browser site, gzipped (MB)" "<= 3.0" "not measured (no $site: tools/build-web.sh)" no "-"
fi

# --- the browser build's game under node against the desktop's: the same
# headless runs (3 courses, seeds 1, 7 and 42), the two side by side seed by
# seed for five rounds so that the machine's load falls on both alike; the
# median of the ratios. The desktop is the README's build in build/ (brought
# up to date, made as the README makes it when there is none), the one the
# browser's game is held against.
if [ -f build-web/game/app/kestrun.js ]; then
    [ -d build ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build --target kestrun >/dev/null
    for r in 1 2 3 4 5; do
        for seed in 1 7 42; do
            build/app/kestrun --headless --autopilot --seed $seed --courses 3 --data-dir "$(fresh)" \
                --report "$work/desktop.json" >/dev/null 2>&1
            tools/run-web-headless.sh --headless --autopilot --seed $seed --courses 3 --data-dir "$(fresh)" \
                --report "$work/wasm.json" >/dev/null 2>&1
            python3 -c "import json,sys; t=[json.load(open(p))['wallSeconds'] for p in sys.argv[1:]]; print(t[0] / t[1])" \
                "$work/wasm.json" "$work/desktop.json"
        done
    done | median >"$work/wasm"
    wasm=$(printf '%.2f' "$(cat "$work/wasm")")
    row "wasm under node against the desktop (time)" "<= 1.6x" "${wasm}x" "$(le "$wasm" 1.6)" \
        "tools/run-web-headless.sh --headless --autopilot --courses 3 --seed 1|7|42 against build/app/kestrun (5 rounds)"
else
    row "wasm under node against the desktop (time)" "<= 1.6x" "not measured (no build-web/game: tools/build-web.sh)" no "-"
fi

# --- memory: a 10-minute autopilot session, sampled every minute
KESTRUN_MEMORY_LOG="$work/memory.log" "$bin" --headless --autopilot --seconds 600 --data-dir "$(fresh)" >/dev/null 2>&1
peak=$(awk '{if ($3 > m) m = $3} END {printf "%.1f", m / 1024}' "$work/memory.log")
drift=$(awk '$1 == 60 {a = $2} $1 == 600 {b = $2} END {d = b - a; if (d < 0) d = -d; printf "%.2f", d / 1024}' "$work/memory.log")
row "peak resident memory, 10-minute session (MB)" "<= 40" "$peak" "$(le "$peak" 40)" \
    "KESTRUN_MEMORY_LOG=F $bin --headless --autopilot --seconds 600"
row "resident memory, minute 10 against minute 1 (MB)" "<= 1" "$drift" "$(le "$drift" 1)" "(the same run)"
if [ -n "${wmem:-}" ]; then
    wait "$wmem"
    # mb FROM TO: the median (MB) of the samples after FROM s up to TO s.
    mb() { awk -v a="$1" -v b="$2" '$1 > a && $1 <= b && $2 != "" {print $2}' "$work/wmemory" | median |
        awk '{printf "%.1f", $1 / 1024}'; }
    at60=$(mb 50 60) at300=$(mb 290 300)
    # Growth is the change of the level memory stays at. Within seconds it
    # swings by about 3 MB as road pieces come and go, the more the faster the
    # race drives, so each end is the median of three minutes, a course or
    # more: minutes 2 to 4 against the last three.
    first=$(mb 60 240)
    row "windowed race, resident memory at 5 minutes (MB)" "<= 40" "$at300" "$(le "$at300" 40)" \
        "$xvfb $bin --autopilot (VmRSS, median of the 10 s before)"
    # growth SECONDS: from minutes 2 to 4 to the three minutes before SECONDS.
    growth() {
        last=$(mb $(($1 - 180)) "$1")
        g=$(awk -v a="$first" -v b="$last" 'BEGIN {printf "%.1f", b - a}')
        row "windowed race, growth over $(($1 / 60)) minutes (MB)" "<= 1.5" \
            "$g ($first to $last; at 60 s $at60, at $(($1 / 60)) min $(mb $(($1 - 10)) "$1"))" "$(le "$g" 1.5)" \
            "(the same run; medians of minutes 2-4 and of the last three)"
    }
    growth 600
    [ -z "${long:-}" ] || [ "$long" -le 600 ] || growth "$long"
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
