// SPDX-License-Identifier: MIT
// firstpixel: starts a program and measures, from outside it, how long it takes until a colour
// is on the X screen, then how much memory the program used at its peak.
//
//   firstpixel [-p X,Y | -t TITLE] -c RRGGBB [-d TOLERANCE] [-s SETTLE_MS] [-w TIMEOUT_MS]
//              -- PROGRAM [ARG...]
//
// -p watches one pixel of the root window; -t waits for a visible top-level window of that
// title and watches all of it (at least 64 pixels of the colour). A pixel matches when each
// channel is within TOLERANCE (default 40) of the colour. After the match the program may run
// SETTLE_MS more (default 1000) to end by itself, then gets SIGTERM. Prints
// "MILLISECONDS PEAK_KB": process start to first match, and the program's ru_maxrss; when the
// colour never showed, "never PEAK_KB" and exit status 1.
// Build: cc -O2 -o firstpixel firstpixel.c -lxcb (Debian: libxcb1-dev).
#define _GNU_SOURCE
#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

enum { MIN_WINDOW_MATCHES = 64 };

struct options
{
    int x, y;
    const char *title;
    uint32_t colour;
    int tolerance;
    int settle_ms;
    int timeout_ms;
    char **command;
};

static void usage(void)
{
    fprintf(stderr,
        "usage: firstpixel [-p X,Y | -t TITLE] -c RRGGBB [-d TOLERANCE] "
        "[-s SETTLE_MS] [-w TIMEOUT_MS] -- PROGRAM [ARG...]\n");
    exit(2);
}

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void sleep_ms(double ms)
{
    struct timespec ts = { (time_t)(ms / 1e3), (long)((ms - (time_t)(ms / 1e3) * 1e3) * 1e6) };
    nanosleep(&ts, NULL);
}

static struct options parse_options(int argc, char **argv)
{
    struct options o = { .x = -1,
        .y = -1,
        .colour = UINT32_MAX,
        .tolerance = 40,
        .settle_ms = 1000,
        .timeout_ms = 20000 };
    int opt;
    while ((opt = getopt(argc, argv, "+p:t:c:d:s:w:")) != -1) {
        switch (opt) {
        case 'p':
            if (sscanf(optarg, "%d,%d", &o.x, &o.y) != 2 || o.x < 0 || o.y < 0)
                usage();
            break;
        case 't':
            o.title = optarg;
            break;
        case 'c':
            o.colour = (uint32_t)strtoul(optarg, NULL, 16);
            break;
        case 'd':
            o.tolerance = atoi(optarg);
            break;
        case 's':
            o.settle_ms = atoi(optarg);
            break;
        case 'w':
            o.timeout_ms = atoi(optarg);
            break;
        default:
            usage();
        }
    }
    if ((o.x < 0) == (o.title == NULL) || o.colour > 0xFFFFFF || optind >= argc)
        usage();
    o.command = argv + optind;
    return o;
}

static int near(uint32_t pixel, uint32_t colour, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        int d = (int)((pixel >> shift) & 255) - (int)((colour >> shift) & 255);
        if (d > tolerance || -d > tolerance)
            return 0;
    }
    return 1;
}

// How many pixels of the root window's rectangle match; -1 if it cannot be read. Assumes the
// 32-bit pixels that a depth-24 X server (Xvfb among them) uses.
static int count_matches(
    xcb_connection_t *c, xcb_window_t root, int x, int y, int w, int h, const struct options *o)
{
    xcb_get_image_reply_t *image = xcb_get_image_reply(c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, (int16_t)x, (int16_t)y, (uint16_t)w,
            (uint16_t)h, UINT32_MAX),
        NULL);
    if (!image)
        return -1;
    int matches = -1;
    if (xcb_get_image_data_length(image) == w * h * 4) {
        const uint32_t *pixels = (const uint32_t *)xcb_get_image_data(image);
        matches = 0;
        for (int i = 0; i < w * h; ++i)
            matches += near(pixels[i] & 0xFFFFFF, o->colour, o->tolerance);
    }
    free(image);
    return matches;
}

static int has_title(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
    const char *title)
{
    xcb_get_property_reply_t *reply
        = xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), NULL);
    if (!reply)
        return 0;
    const int length = xcb_get_property_value_length(reply);
    const int same = length == (int)strlen(title)
        && memcmp(xcb_get_property_value(reply), title, (size_t)length) == 0;
    free(reply);
    return same;
}

static xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return result;
}

// The rectangle, in root coordinates, of a viewable top-level window named title; 0 if none.
static int find_window(
    xcb_connection_t *c, xcb_window_t root, const char *title, int *x, int *y, int *w, int *h)
{
    static xcb_atom_t net_wm_name, utf8_string;
    if (!net_wm_name) {
        net_wm_name = atom(c, "_NET_WM_NAME");
        utf8_string = atom(c, "UTF8_STRING");
    }
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), NULL);
    if (!tree)
        return 0;
    int found = 0;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && !found; --i) {
        xcb_get_window_attributes_reply_t *attributes
            = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), NULL);
        const int viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (!viewable
            || !(has_title(c, children[i], net_wm_name, utf8_string, title)
                || has_title(c, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title)))
            continue;
        xcb_get_geometry_reply_t *geometry
            = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), NULL);
        if (geometry) {
            *x = geometry->x;
            *y = geometry->y;
            *w = geometry->width;
            *h = geometry->height;
            found = 1;
            free(geometry);
        }
    }
    free(tree);
    return found;
}

// Whether the colour is on screen now, as the options ask.
static int colour_shown(xcb_connection_t *c, xcb_window_t root, const struct options *o)
{
    if (!o->title)
        return count_matches(c, root, o->x, o->y, 1, 1, o) == 1;
    int x, y, w, h;
    return find_window(c, root, o->title, &x, &y, &w, &h)
        && count_matches(c, root, x, y, w, h, o) >= MIN_WINDOW_MATCHES;
}

int main(int argc, char **argv)
{
    const struct options o = parse_options(argc, argv);
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "firstpixel: cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    // What the previous run left must be gone first, or the start would be measured as 0.
    const double clear_deadline = now_ms() + 5000;
    while (colour_shown(c, root, &o)) {
        if (now_ms() > clear_deadline) {
            fprintf(stderr, "firstpixel: the colour is on screen before the start\n");
            return 1;
        }
        sleep_ms(10);
    }

    const double start = now_ms();
    const pid_t child = fork();
    if (child < 0) {
        perror("firstpixel: fork");
        return 1;
    }
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(127);
        execvp(o.command[0], o.command);
        _exit(127);
    }

    // Polls once a millisecond: often enough for the figures, rare enough not to slow the
    // program on a machine with few cores.
    double shown_at = -1;
    int status = 0;
    struct rusage usage = { 0 };
    int ended = 0;
    while (shown_at < 0) {
        if (wait4(child, &status, WNOHANG, &usage) == child) {
            ended = 1;
            break;
        }
        if (colour_shown(c, root, &o))
            shown_at = now_ms();
        else if (now_ms() - start > o.timeout_ms)
            break;
        else
            sleep_ms(1);
    }

    const double settle_deadline = now_ms() + o.settle_ms;
    while (!ended && now_ms() < settle_deadline) {
        if (wait4(child, &status, WNOHANG, &usage) == child)
            ended = 1;
        else
            sleep_ms(5);
    }
    if (!ended) {
        kill(child, SIGTERM);
        while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) { }
    }
    xcb_disconnect(c);

    if (shown_at < 0) {
        fprintf(stderr, "firstpixel: %s\n",
            ended ? "the program ended before the colour showed" : "the colour never showed");
        printf("never %ld\n", usage.ru_maxrss);
        return 1;
    }
    printf("%.1f %ld\n", shown_at - start, usage.ru_maxrss);
    return 0;
}
