#!/bin/sh
# Soak: autopilot runs back to back for SECONDS of wall time (default 600)
# under the address, leak and undefined-behaviour sanitizers, in the build
# folder build-asan (KESTRUN_SOAK_BUILD=DIR for another), configured and built
# here when needed.
#
#   tools/soak.sh [SECONDS]
#
# The runs take turns: the autopilot driving level 1, driving level 2, and
# pressing the buttons without steering (it crashes, runs dry, watches the
# video to continue, reaches game over and presses replay), every run also
# pausing and resuming the race now and then (KESTRUN_AUTOPILOT_SOAK=1) and
# closing the house ads. All runs share one data folder, so each loads what
# the one before saved. Every run is recorded: a failed one is kept in
# soak-failure/ (output, replay, trace) to be replayed with --replay.
#
# It fails on a sanitizer report, a leak, a non-zero exit, a save that failed
# or a run that did not play; it ends with what the runs covered.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=${KESTRUN_SOAK_BUILD:-build-asan}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=exitcode=23

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRUN_SANITIZE=ON -DKESTRUN_BENCH=OFF >/dev/null
cmake --build "$build" --target kestrun >/dev/null
bin="$build/app/kestrun"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
mkdir -p "$data"
# Off the network: the more-games feed is refused at once.
echo '{"urlServer": "offline:"}' >"$data/settings.json"

count() { grep -c "$1" "$2" || true; }

start=$(date +%s)
end=$((start + seconds))
runs=0 won=0 crashes=0 continues=0 overs=0 pauses=0 ads=0 saves=0 frames=0
levels=""
while :; do
    now=$(date +%s)
    left=$((end - now))
    [ "$left" -ge 5 ] || break
    runs=$((runs + 1))
    case $((runs % 3)) in
    1) level=0 nosteer=0 ;;
    2) level=1 nosteer=0 ;;
    *) level=$(((runs / 3) % 2)) nosteer=1 ;;
    esac
    # Up to five minutes of game a run; the last one fits the time left
    # (a sanitized build plays some 15 game seconds a second).
    game=$((left * 12))
    [ "$game" -le 300 ] || game=300
    set +e
    KESTRUN_AUTOPILOT_SOAK=1 KESTRUN_AUTOPILOT_LEVEL=$level KESTRUN_AUTOPILOT_NOSTEER=$nosteer \
        "$bin" --headless --autopilot --seconds "$game" --seed "$runs" --data-dir "$data" \
        --record "$work/run.replay" --trace "$work/trace.jsonl" --report "$work/report.json" >"$work/out" 2>&1
    rc=$?
    set -e
    problem=""
    [ "$rc" -eq 0 ] || problem="exit code $rc"
    if grep -q -E "AddressSanitizer|LeakSanitizer|runtime error|UndefinedBehaviorSanitizer" "$work/out"; then
        problem="a sanitizer report"
    fi
    [ -s "$work/report.json" ] || problem="${problem:-no report}"
    if grep -q '"event":"save".*"ok":false' "$work/trace.jsonl" 2>/dev/null; then problem="${problem:-a failed save}"; fi
    if [ -n "$problem" ]; then
        rm -rf soak-failure
        mkdir -p soak-failure
        cp "$work/out" "$work/run.replay" "$work/trace.jsonl" soak-failure/ 2>/dev/null || true
        echo "soak: run $runs (level $level, steering $((1 - nosteer)), seed $runs) failed: $problem" >&2
        tail -n 40 "$work/out" >&2
        echo "soak: its output, replay and trace are in soak-failure/" >&2
        exit 1
    fi
    t="$work/trace.jsonl"
    won=$((won + $(count '"event":"win"' "$t")))
    crashes=$((crashes + $(count '"event":"crash"' "$t")))
    continues=$((continues + $(count '"event":"continue"' "$t")))
    overs=$((overs + $(count '"event":"gameOver"' "$t")))
    pauses=$((pauses + $(count '"event":"show".*"object":"PausePanel"' "$t")))
    ads=$((ads + $(count '"event":"adShow"' "$t")))
    saves=$((saves + $(count '"event":"save"' "$t")))
    f=$(sed -n 's/.*"frames": *\([0-9]*\).*/\1/p' "$work/report.json")
    frames=$((frames + ${f:-0}))
    case " $levels " in *" $level "*) ;; *) levels="$levels $level" ;; esac
done

wall=$(($(date +%s) - start))
echo "soak: $runs runs in $wall s, $frames frames: $won courses won (levels:$levels), $crashes crashes," \
    "$continues continues, $overs game overs, $pauses pauses, $ads ads shown, $saves saves; no sanitizer report, no leak"
if [ "$runs" -eq 0 ]; then
    echo "soak: no run fitted in $seconds s" >&2
    exit 1
fi
