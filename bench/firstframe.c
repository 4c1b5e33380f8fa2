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
