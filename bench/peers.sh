#!/bin/sh
# Kestrun beside other games of its kind on this machine: CPU and resident
# memory while in play, and the time to the first frame shown, measured alike
# for each, with Kestrun's ratio to each. A Release build in build-release
# (configured and built here).
#
#   bench/peers.sh                 5 rounds, about 20 minutes
#   PEERS_ROUNDS=1 PEERS_WAIT=8 PEERS_SECS=3 bench/peers.sh     a quick look
#   PEERS_ONLY="kestrun sopwith floor" bench/peers.sh   only these (kestrun,
#                                   dustrac, supertux, sopwith, each also as
#                                   NAME-own, floor, floor-libs)
#   PEERS_SHOTS=DIR bench/peers.sh  also every run's first frame (.ppm) and its
#                                   screen at the start and end of its
#                                   measurement, to see it in play
#
# The peers come from Debian (apt-get install dustracing2d supertux sopwith);
# one that is not installed is skipped. The script needs xvfb, xauth, xdotool,
# a C compiler, libsdl2-dev and libx11-dev; for the second floor line also
# libsdl2-ttf-dev, libsdl2-image-dev and libopenal-dev (tools/install-deps.sh
# has them all but the peers).
#
# Method. Rounds are interleaved (Kestrun, each peer, the floors, then again),
# so that a change in the machine's load falls on all alike; the table gives
# medians. Each run has an Xvfb of its own (1280x1024x24), a throwaway HOME
# (and XDG folders) that makes it a first start, audio on the drivers that
# play nothing (SDL's dummy, OpenAL's null), and is in play from WAIT s (15)
# after its start to WAIT + SECS (20) s (Dust Racing from WAIT + 7 s, when its
# race is under way):
# - CPU: utime + stime of the process (all its threads) over that wall time,
#   in % of one core; beside it the same for the run's X server, and the two
#   together, which is what the table compares: a game that pushes a whole
#   picture every frame makes its X server work for it.
# - RSS: VmRSS at the end of it.
# - First frame: from just before the process is started until a window of
#   that process (_NET_WM_PID) is viewable and something can be seen in it on
#   the screen (a pixel whose colour is more than an eighth of the range away
#   from its top-left one's in some channel), polled every 5 ms from the X
#   server's own picture of the screen. A window just mapped is one colour (its
#   background or the black root), so this is the first frame a player sees,
#   whoever drew it, without trusting any game's own account of it; a game
#   that fades in counts from when its picture shows, not its first dark step.
# Each peer runs twice a round: in the window it makes itself (NAME-own), and
# in a 540x960 one as Kestrun's, since a bigger window costs a game that
# scales its picture more. The contestants:
# - Kestrun: --autopilot --window 540x960, a data folder with the feed
#   offline; its race is under way by 15 s.
# - Dust Racing 2D: window size and windowed mode from its settings file
#   (~/.config/DustRacing2D/Game.conf: [Config] hRes, vRes, fullScreen; it has
#   no such options); Enter four times (play, easy, 5 laps, the first track)
#   starts a race against the computer's cars, and the player holds the
#   accelerator.
# - SuperTux: --window --geometry 540x960 and a level file on the command line
#   (the first level of the first world); Enter past its title card, then the
#   player runs right and jumps every second (it draws 540x720 of the window,
#   black bars above and below).
# - Sopwith: no size option or setting (its window is 640x400); it is resized
#   to 540x960 from outside once shown, as a player could, and draws
#   letterboxed in it. -n starts a novice game; the plane takes off and loops
#   with the stick held back, taking off again after a crash.
# The three peers draw through OpenGL as they do by default, which on a machine
# without a GPU runs on the CPU (Mesa's llvmpipe, with threads of its own and
# LLVM in memory); Kestrun and the floors draw in software.
# - The floor: a bare SDL2 window (bench/floor.c, built here): every frame
#   fills its 540x960 surface and moves a square, shows it with
#   SDL_UpdateWindowSurface straight through shared memory (no GL texture, as
#   Kestrun does without a GPU) and sleeps to the next 1/60 s tick, as a
#   vsync'd game waits. The second floor line (-DWITH_LIBS) also opens an
#   OpenAL device and context, starts SDL_ttf with a font and a line of text
#   drawn every frame, and SDL_image's PNG and JPEG loaders: what a game of
#   this kind has before it does anything.
# Keys reach a game through xdotool, each held a moment (a game may only look
# at the keys that are down at a frame). CI does not run this: it needs the
# peers.
set -eu
cd "$(dirname "$0")/.."
rounds=${PEERS_ROUNDS:-5}
wait=${PEERS_WAIT:-15}
secs=${PEERS_SECS:-20}
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target kestrun >/dev/null
for tool in xvfb-run xdotool cc sdl2-config; do
    command -v $tool >/dev/null 2>&1 || { echo "bench/peers.sh needs $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
median() { sort -n | awk '{a[NR]=$1} END {if (!NR) print "?"; else print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }


cc -O2 -o "$work/firstframe" bench/firstframe.c -lX11
# shellcheck disable=SC2046
cc -O2 -o "$work/floor" bench/floor.c $(sdl2-config --cflags --libs)
# shellcheck disable=SC2046
cc -O2 -DWITH_LIBS -o "$work/floor-libs" bench/floor.c $(sdl2-config --cflags --libs) \
    -lSDL2_ttf -lSDL2_image -lopenal 2>/dev/null || true

# run.sh NAME: one contestant under the display it is given; prints
# "CPU% RSS-MB FIRST-FRAME-MS".
cat >"$work/run.sh" <<'EOF'
#!/bin/sh
set -u
name=$1
# NAME-own: the peer in the window it makes itself, not resized to 540x960.
own=no
case $name in *-own) own=yes name=${name%-own} ;; esac
home=$(mktemp -d -p "$PEERS_WORK")
chmod 700 "$home"
export HOME="$home" XDG_RUNTIME_DIR="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state"
case $name in
kestrun)
    mkdir "$home/data"
    echo '{"urlServer": "offline:"}' >"$home/data/settings.json"
    set -- "$PEERS_KESTRUN" --autopilot --window 540x960 --data-dir "$home/data" ;;
dustrac)
    mkdir -p "$XDG_CONFIG_HOME/DustRacing2D"
    if [ $own = yes ]; then
        printf '[Config]\nfullScreen=false\n' >"$XDG_CONFIG_HOME/DustRacing2D/Game.conf"
    else
        printf '[Config]\nhRes=540\nvRes=960\nfullScreen=false\n' >"$XDG_CONFIG_HOME/DustRacing2D/Game.conf"
    fi
    set -- /usr/games/dustrac-game ;;
supertux)
    if [ $own = yes ]; then
        set -- /usr/games/supertux2 --userdir "$home/supertux" --window "$PEERS_SUPERTUX_LEVEL"
    else
        set -- /usr/games/supertux2 --userdir "$home/supertux" --window --geometry 540x960 "$PEERS_SUPERTUX_LEVEL"
    fi ;;
sopwith)
    set -- /usr/games/sopwith -n ;;
floor)
    set -- "$PEERS_WORK/floor" ;;
floor-libs)
    set -- "$PEERS_WORK/floor-libs" "$PEERS_FONT" ;;
esac
elapsed() { awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {print b - a}'; }
start=$(date +%s.%N)
[ -z "${PEERS_SHOTS:-}" ] || export FIRSTFRAME_PPM="$PEERS_SHOTS/$name-$PEERS_ROUND-first.ppm"
"$PEERS_WORK/firstframe" "$home/first" "$@" >"$home/log" 2>&1 &
launcher=$!
until grep -q '^ms ' "$home/first" 2>/dev/null; do
    kill -0 "$launcher" 2>/dev/null || break
    sleep 0.02
done
pid=$(sed -n 's/^pid //p' "$home/first")
first=$(sed -n 's/^ms //p' "$home/first")
[ -n "$pid" ] || { echo "? ? ?"; exit 0; }

win=
if [ "$first" != "?" ]; then
    win=$(timeout 5 xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
fi
# Keys through the X test extension to the window focused once: some games
# let go of every key held when they see the focus move again.
[ -n "$win" ] && xdotool windowfocus "$win"
press() {
    xdotool keydown "$1"
    sleep 0.15
    xdotool keyup "$1"
}
if [ -n "$win" ]; then
    case $name in
    dustrac)
        # past its title card to the menu; then play, easy, 5 laps, the first track
        sleep 4
        for i in 1 2 3 4; do press Return; sleep 1; done
        # the accelerator once the start lights are out (held through them,
        # they never go out)
        sleep 4
        xdotool keydown Up ;;
    supertux)
        sleep 2
        press Return
        sleep 1
        # Right again now and then: after a death the level starts over with
        # no key held. A jump each second gets over much of what kills.
        while :; do
            xdotool keyup Right
            sleep 0.1
            xdotool keydown Right
            sleep 0.4
            press space
            sleep 0.35
        done &
        pilot=$! ;;
    sopwith)
        sleep 1
        if [ $own = no ]; then
            xdotool windowmove "$win" 0 0
            xdotool windowsize "$win" 540 960
        fi
        sleep 1
        for i in 1 2 3 4; do press x; done
        press comma
        sleep 3
        # Loops in the air with the stick held back; the throttle now and
        # then takes off again after a crash.
        xdotool keydown comma
        while sleep 3; do press x; done &
        pilot=$! ;;
    esac
fi

# Dust Racing's race is under way some 7 s after the others are in play: its
# title card, four menus, a fade and the start lights come first.
from=$PEERS_WAIT
[ "$name" = dustrac ] && from=$((from + 7))
left=$(awk -v w="$from" -v e="$(elapsed)" 'BEGIN {print (w > e) ? w - e : 0}')
sleep "$left"
ticks() { awk '{print $14 + $15}' /proc/$1/stat 2>/dev/null; }
# The display server this run has to itself: what the game makes it do counts too.
xpid=
for p in /proc/[0-9]*; do
    case "$(tr '\0' ' ' 2>/dev/null <"$p/cmdline")" in "Xvfb $DISPLAY "*) xpid=${p#/proc/} && break ;; esac
done
shot() { [ -z "${PEERS_SHOTS:-}" ] || import -window root "$PEERS_SHOTS/$name-$PEERS_ROUND-$1.png" 2>/dev/null; }
shot start
t0=$(ticks "$pid"); x0=$(ticks "$xpid"); s0=$(date +%s.%N)
sleep "$PEERS_SECS"
t1=$(ticks "$pid"); x1=$(ticks "$xpid"); s1=$(date +%s.%N)
rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status 2>/dev/null)
shot end
[ -n "${pilot:-}" ] && kill "$pilot" 2>/dev/null
kill "$pid" 2>/dev/null
for i in 1 2 3 4 5 6 7 8 9 10; do [ -d /proc/$pid ] || break; sleep 0.2; done
kill -9 "$pid" 2>/dev/null
wait "$launcher" 2>/dev/null
# A game that ended before its measurement was over has no figures.
[ -n "$t0" ] && [ -n "$t1" ] && [ -n "$rss" ] || { echo "? ? ${first:-?} ?"; exit 0; }
echo "$t0 $t1 $s0 $s1 $rss $first ${x0:-?} ${x1:-?}" | awk -v hz="$(getconf CLK_TCK)" '{
    x = ($7 == "?" || $8 == "?") ? "?" : sprintf("%.1f", 100 * ($8 - $7) / hz / ($4 - $3))
    printf "%.1f %.1f %s %s\n", 100 * ($2 - $1) / hz / ($4 - $3), $5 / 1024, $6, x
}'
EOF
chmod +x "$work/run.sh"

export PEERS_WORK="$work" PEERS_WAIT="$wait" PEERS_SECS="$secs" PEERS_KESTRUN="$PWD/$build/app/kestrun" \
    PEERS_FONT="$PWD/data/fonts/DejaVuSans-Bold-KestrunCut.ttf" \
    PEERS_SUPERTUX_LEVEL=/usr/share/games/supertux2/levels/world1/welcome_antarctica.stl
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
unset SDL_VIDEODRIVER
if [ -n "${PEERS_SHOTS:-}" ]; then
    mkdir -p "$PEERS_SHOTS"
    PEERS_SHOTS=$(cd "$PEERS_SHOTS" && pwd)
    export PEERS_SHOTS
fi

# add NAME LABEL FILE WHY: a contestant, if FILE is there.
contestants=
add() {
    case " ${PEERS_ONLY:-$1} " in *" $1 "*) ;; *) return 0 ;; esac
    if [ -e "$3" ]; then
        contestants="$contestants $1"
        echo "$2" >"$work/$1.label"
        : >"$work/$1.runs"
    else
        echo "$2: skipped, $4"
    fi
}
add kestrun "Kestrun" "$PEERS_KESTRUN" "not built"
add dustrac "Dust Racing 2D, 540x960" /usr/games/dustrac-game "not installed (Debian package dustracing2d)"
add dustrac-own "Dust Racing 2D, its own size" /usr/games/dustrac-game "not installed (Debian package dustracing2d)"
add supertux "SuperTux, 540x960" "$PEERS_SUPERTUX_LEVEL" "not installed (Debian package supertux)"
add supertux-own "SuperTux, its own size" "$PEERS_SUPERTUX_LEVEL" "not installed (Debian package supertux)"
add sopwith "Sopwith, 540x960" /usr/games/sopwith "not installed (Debian package sopwith)"
add sopwith-own "Sopwith, its own 640x400" /usr/games/sopwith "not installed (Debian package sopwith)"
add floor "floor: bare SDL2 window" "$work/floor" "not built"
add floor-libs "floor + OpenAL, SDL_ttf, SDL_image" "$work/floor-libs" \
    "not built (libsdl2-ttf-dev, libsdl2-image-dev or libopenal-dev missing)"

round=1
while [ "$round" -le "$rounds" ]; do
    echo "round $round of $rounds" >&2
    for c in $contestants; do
        PEERS_ROUND=$round xvfb-run -a -s "-screen 0 1280x1024x24" "$work/run.sh" "$c" >>"$work/$c.runs"
    done
    round=$((round + 1))
done

# Medians (CPU, RSS, first frame, X server CPU, and the game's CPU with its X
# server's), then each beside Kestrun's and beside the floor's.
for c in $contestants; do
    awk '{print $1, $2, $3, $4, ($1 == "?" || $4 == "?") ? "?" : $1 + $4}' "$work/$c.runs" >"$work/$c.all"
    for f in 1 2 3 4 5; do
        cut -d' ' -f$f "$work/$c.all" | grep -v '?' | median
    done | tr '\n' ' ' | awk '{for (i = 1; i <= 5; i++) printf (i < 5 ? "%s " : "%s\n"), \
        ($i == "?") ? "?" : sprintf(i != 3 ? "%.1f" : "%.0f", $i)}' >"$work/$c.median"
done
kcpu='?' krss='?' kfirst='?' kx='?' kall='?'
[ -f "$work/kestrun.median" ] && read -r kcpu krss kfirst kx kall <"$work/kestrun.median"
fall='?' frss='?'
[ -f "$work/floor.median" ] && read -r _ frss _ _ fall <"$work/floor.median"
echo
echo "Kestrun $(git rev-parse --short HEAD), $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores," \
    "$(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -n 1)"
later=
case " $contestants " in *" dustrac"*) later=" (Dust Racing 2D from $((wait + 7)) s)" ;; esac
echo "medians of $rounds interleaved runs under Xvfb; CPU (the game's, its X server's, both) and memory in play" \
    "from $wait s$later for $secs s; the floor is the bare SDL2 window of the same runs"
echo
printf '%-36s %7s %7s %7s %7s %10s  %-22s %s\n' "contestant" "CPU %" "X %" "both %" "RSS MB" "1st frame" \
    "to the floor (both/RSS)" "Kestrun against it (both CPU, memory, first frame)"
for c in $contestants; do
    read -r cpu rss first x all <"$work/$c.median"
    tofloor=$(awk -v a="$all" -v fa="$fall" -v r="$rss" -v fr="$frss" 'BEGIN {
        printf "%s / %s", (a == "?" || fa == "?" || fa <= 0) ? "?" : sprintf("%.2fx", a / fa),
            (r == "?" || fr == "?" || fr <= 0) ? "?" : sprintf("%.2fx", r / fr)
    }')
    printf '%-36s %7s %7s %7s %7s %7s ms  %-22s ' "$(cat "$work/$c.label")" "$cpu" "$x" "$all" "$rss" "$first" "$tofloor"
    if [ "$c" = kestrun ]; then
        echo "-"
    else
        awk -v c="$all" -v kc="$kall" -v r="$rss" -v kr="$krss" -v f="$first" -v kf="$kfirst" 'BEGIN {
            print x(c, kc, "CPU", "less CPU", "more CPU") ", " x(r, kr, "memory", "less memory", "more memory") ", " \
                x(f, kf, "first frame", "sooner first frame", "later first frame")
        }
        function x(peer, k, what, fewer, more) {
            if (peer == "?" || k == "?" || peer <= 0 || k <= 0) return "?"
            if (sprintf("%.1f", (peer >= k) ? peer / k : k / peer) == "1.0") return "the same " what
            return (peer >= k) ? sprintf("%.1fx %s", peer / k, fewer) : sprintf("%.1fx %s", k / peer, more)
        }'
    fi
done
echo
echo "each run, in order (CPU %/RSS MB/first frame ms/X server CPU %):"
for c in $contestants; do
    printf '%-36s %s\n' "$(cat "$work/$c.label")" "$(tr ' ' '/' <"$work/$c.runs" | tr '\n' ' ')"
done
