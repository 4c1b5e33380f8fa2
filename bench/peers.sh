#!/bin/sh
# Kestrun beside other games of its kind on this machine: CPU and resident
# memory while in play, and the time to the first frame shown, measured alike
# for each, with Kestrun's ratio to each. A Release build in build-release
# (configured and built here).
#
#   bench/peers.sh                 5 rounds, about 20 minutes
#   PEERS_ROUNDS=1 PEERS_WAIT=8 PEERS_SECS=3 bench/peers.sh     a quick look
#   PEERS_ONLY="kestrun sopwith" bench/peers.sh   only these (kestrun dustrac
#                                   supertux sopwith floor floor-libs)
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
#   in % of one core; the X server's own work is not counted, for any of them.
# - RSS: VmRSS at the end of it.
# - First frame: from just before the process is started until a window of
#   that process (_NET_WM_PID) is viewable and something can be seen in it on
#   the screen (a pixel whose colour is more than an eighth of the range away
#   from its top-left one's in some channel), polled every 5 ms from the X
#   server's own picture of the screen. A window just mapped is one colour (its
#   background or the black root), so this is the first frame a player sees,
#   whoever drew it, without trusting any game's own account of it; a game
#   that fades in counts from when its picture shows, not its first dark step.
# The contestants, in a 540x960 window where the game allows it:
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

cat >"$work/firstframe.c" <<'EOF'
/* firstframe OUT CMD [ARG...]: starts CMD, writes "pid N" to OUT at once and
 * then "ms T": milliseconds from just before the start until a window of that
 * process is viewable with something to see in it on the screen ("ms ?" if
 * none within 30 s or the process ended first). Then waits for CMD.
 * FIRSTFRAME_PPM=FILE: that frame is also written there. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Windows come and go while we look: their errors are not ours. */
static int ignore(Display *d, XErrorEvent *e) {
    (void)d;
    (void)e;
    return 0;
}

static long pidOf(Display *d, Window w, Atom atom) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *p = NULL;
    long pid = -1;
    if (XGetWindowProperty(d, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &p) == Success &&
        p) {
        if (type == XA_CARDINAL && format == 32 && n == 1) pid = *(long *)p;
        XFree(p);
    }
    return pid;
}

static void save(XImage *im) {
    const char *path = getenv("FIRSTFRAME_PPM");
    FILE *f = path ? fopen(path, "wb") : NULL;
    if (!f) return;
    fprintf(f, "P6\n%d %d\n255\n", im->width, im->height);
    for (int r = 0; r < im->height; r++)
        for (int c = 0; c < im->width; c++) {
            unsigned long p = XGetPixel(im, c, r);
            unsigned char rgb[3] = {(unsigned char)((p & im->red_mask) >> __builtin_ctzl(im->red_mask)),
                                    (unsigned char)((p & im->green_mask) >> __builtin_ctzl(im->green_mask)),
                                    (unsigned char)((p & im->blue_mask) >> __builtin_ctzl(im->blue_mask))};
            fwrite(rgb, 1, 3, f);
        }
    fclose(f);
}

static int channel(unsigned long p, unsigned long mask) {
    return (int)((p & mask) >> __builtin_ctzl(mask));
}

/* Told apart by an eye: a colour channel more than an eighth of its range
 * away (a fade-in counts from when it shows, not from its first dark step). */
static int apart(const XImage *im, unsigned long p, unsigned long q) {
    const unsigned long masks[3] = {im->red_mask, im->green_mask, im->blue_mask};
    for (int i = 0; i < 3; i++) {
        if (!masks[i]) return p != q;
        int d = channel(p, masks[i]) - channel(q, masks[i]);
        if ((d < 0 ? -d : d) * 8 > channel(masks[i], masks[i])) return 1;
    }
    return 0;
}

/* Its part of the screen when something can be seen in it, else NULL. */
static XImage *drawn(Display *d, Window w) {
    XWindowAttributes a, ra;
    Window root = DefaultRootWindow(d), child;
    int x, y;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return NULL;
    if (!XGetWindowAttributes(d, root, &ra) || !XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child))
        return NULL;
    int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int x1 = x + a.width < ra.width ? x + a.width : ra.width;
    int y1 = y + a.height < ra.height ? y + a.height : ra.height;
    if (x1 <= x0 || y1 <= y0) return NULL;
    XImage *im = XGetImage(d, root, x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
    if (!im) return NULL;
    int found = 0;
    unsigned long first = XGetPixel(im, 0, 0);
    if (im->bits_per_pixel == 32) {
        for (int r = 0; r < im->height && !found; r++) {
            const uint32_t *row = (const uint32_t *)(im->data + (size_t)r * im->bytes_per_line);
            for (int c = 0; c < im->width && !found; c++)
                found = row[c] != first && apart(im, row[c], first);
        }
    } else {
        for (int r = 0; r < im->height && !found; r++)
            for (int c = 0; c < im->width && !found; c++) found = apart(im, XGetPixel(im, c, r), first);
    }
    if (found) return im;
    XDestroyImage(im);
    return NULL;
}

static XImage *shown(Display *d, Window w, Atom atom, long pid) {
    XImage *im = pidOf(d, w, atom) == pid ? drawn(d, w) : NULL;
    Window root, parent, *kids = NULL;
    unsigned n = 0;
    if (im || !XQueryTree(d, w, &root, &parent, &kids, &n)) return im;
    for (unsigned i = 0; i < n && !im; i++) im = shown(d, kids[i], atom, pid);
    if (kids) XFree(kids);
    return im;
}

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: firstframe OUT CMD [ARG...]\n");
        return 2;
    }
    FILE *out = fopen(argv[1], "we");
    if (!out) return 2;
    double t0 = now();
    pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    fprintf(out, "pid %d\n", (int)pid);
    fflush(out);
    Display *d = XOpenDisplay(NULL);
    double ms = -1;
    int status = 0, ended = 0;
    if (d) {
        XSetErrorHandler(ignore);
        Atom atom = XInternAtom(d, "_NET_WM_PID", False);
        while (now() - t0 < 30000) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = 1;
                break;
            }
            XImage *im = shown(d, DefaultRootWindow(d), atom, pid);
            if (im) {
                ms = now() - t0;
                save(im);
                XDestroyImage(im);
                break;
            }
            struct timespec t = {0, 5000000};
            nanosleep(&t, NULL);
        }
        XCloseDisplay(d);
    }
    if (ms >= 0)
        fprintf(out, "ms %.0f\n", ms);
    else
        fprintf(out, "ms ?\n");
    fclose(out);
    if (!ended) waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
EOF

cc -O2 -o "$work/firstframe" "$work/firstframe.c" -lX11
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
    printf '[Config]\nhRes=540\nvRes=960\nfullScreen=false\n' >"$XDG_CONFIG_HOME/DustRacing2D/Game.conf"
    set -- /usr/games/dustrac-game ;;
supertux)
    set -- /usr/games/supertux2 --userdir "$home/supertux" --window --geometry 540x960 "$PEERS_SUPERTUX_LEVEL" ;;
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
        xdotool windowmove "$win" 0 0
        xdotool windowsize "$win" 540 960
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
ticks() { awk '{print $14 + $15}' /proc/$pid/stat 2>/dev/null; }
shot() { [ -z "${PEERS_SHOTS:-}" ] || import -window root "$PEERS_SHOTS/$name-$PEERS_ROUND-$1.png" 2>/dev/null; }
shot start
t0=$(ticks); s0=$(date +%s.%N)
sleep "$PEERS_SECS"
t1=$(ticks); s1=$(date +%s.%N)
rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status 2>/dev/null)
shot end
[ -n "${pilot:-}" ] && kill "$pilot" 2>/dev/null
kill "$pid" 2>/dev/null
for i in 1 2 3 4 5 6 7 8 9 10; do [ -d /proc/$pid ] || break; sleep 0.2; done
kill -9 "$pid" 2>/dev/null
wait "$launcher" 2>/dev/null
# A game that ended before its measurement was over has no figures.
[ -n "$t0" ] && [ -n "$t1" ] && [ -n "$rss" ] || { echo "? ? ${first:-?}"; exit 0; }
echo "$t0 $t1 $s0 $s1 $rss $first" | awk -v hz="$(getconf CLK_TCK)" \
    '{printf "%.1f %.1f %s\n", 100 * ($2 - $1) / hz / ($4 - $3), $5 / 1024, $6}'
EOF
chmod +x "$work/run.sh"

export PEERS_WORK="$work" PEERS_WAIT="$wait" PEERS_SECS="$secs" PEERS_KESTRUN="$PWD/$build/app/kestrun" \
    PEERS_FONT="$PWD/data/fonts/DejaVuSans-Bold.ttf" \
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
add dustrac "Dust Racing 2D" /usr/games/dustrac-game "not installed (Debian package dustracing2d)"
add supertux "SuperTux" "$PEERS_SUPERTUX_LEVEL" "not installed (Debian package supertux)"
add sopwith "Sopwith" /usr/games/sopwith "not installed (Debian package sopwith)"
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

# Medians, then each beside Kestrun's: how many times more the other takes.
for c in $contestants; do
    for f in 1 2 3; do
        cut -d' ' -f$f "$work/$c.runs" | grep -v '?' | median
    done | tr '\n' ' ' | awk '{for (i = 1; i <= 3; i++) printf (i < 3 ? "%s " : "%s\n"), \
        ($i == "?") ? "?" : sprintf(i < 3 ? "%.1f" : "%.0f", $i)}' >"$work/$c.median"
done
kcpu='?' krss='?' kfirst='?'
[ -f "$work/kestrun.median" ] && read -r kcpu krss kfirst <"$work/kestrun.median"
echo
echo "Kestrun $(git rev-parse --short HEAD), $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores," \
    "$(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -n 1)"
later=
case " $contestants " in *" dustrac "*) later=" (Dust Racing 2D from $((wait + 7)) s)" ;; esac
echo "medians of $rounds interleaved runs under Xvfb, 540x960 windows; CPU and memory in play" \
    "from $wait s$later for $secs s"
echo
printf '%-36s %8s %8s %10s   %s\n' "contestant" "CPU %" "RSS MB" "1st frame" "Kestrun against it"
for c in $contestants; do
    read -r cpu rss first <"$work/$c.median"
    printf '%-36s %8s %8s %7s ms   ' "$(cat "$work/$c.label")" "$cpu" "$rss" "$first"
    if [ "$c" = kestrun ]; then
        echo "-"
    else
        awk -v c="$cpu" -v kc="$kcpu" -v r="$rss" -v kr="$krss" -v f="$first" -v kf="$kfirst" 'BEGIN {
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
echo "each run, in order (CPU %/RSS MB/first frame ms):"
for c in $contestants; do
    printf '%-36s %s\n' "$(cat "$work/$c.label")" "$(tr ' ' '/' <"$work/$c.runs" | tr '\n' ' ')"
done
