// SPDX-License-Identifier: MIT
// folderopen: in kivoset's dialog (the X window WINDOW, with the keyboard), opens the folder
// list's first subfolder by keyboard and measures, from outside the program, how long until
// the file list shows names, and how long the dialog holds input meanwhile.
//
//   folderopen [-e] WINDOW
//
// Presses Tab (to the folder list), Down (to the subfolder) and Return (opens it), then Shift+Tab
// (back to the text box) and, until the file list shows names and 300 ms more, "x" and
// BackSpace in turn, each once the last one has shown: the time from a key to the text box's
// change is how long that input was held. (The folder list itself is no probe: its current
// row moves when the opened folder shows.)
// With -e the subfolder holds no picture: the opening ends when the folder list changes, and
// nothing is probed. Prints "OPEN_MS MAX_HELD_MS PROBES".
// Build: cc -O2 -o folderopen folderopen.c -lxcb -lxcb-xtest (Debian: libxcb-xtest0-dev).
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

// The dialog's client area is 336 x 330 pixels below its menu bar; Dir1 and File1 in it.
enum { CLIENT_HEIGHT = 330, LIST_X = 176, LIST_W = 129, DIR_Y = 128, DIR_H = 48, FILE_Y = 184,
    FILE_H = 102, TEXT_PIXELS = 30, TEXT1_X = 16, TEXT1_Y = 32, TEXT1_W = 313, TEXT1_H = 33 };

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void sleep_ms(double ms)
{
    struct timespec ts = { 0, (long)(ms * 1e6) };
    nanosleep(&ts, NULL);
}

static xcb_connection_t *c;
static xcb_window_t root;
static int origin_x, origin_y; // the client area's top-left corner on the root window

// The rectangle's pixels: a hash, and how many are dark as text is.
static int read_region(int x, int y, int w, int h, uint64_t *hash)
{
    xcb_get_image_reply_t *image = xcb_get_image_reply(c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, (int16_t)(origin_x + x),
            (int16_t)(origin_y + y), (uint16_t)w, (uint16_t)h, UINT32_MAX),
        NULL);
    if (!image)
        return -1;
    const uint32_t *pixels = (const uint32_t *)xcb_get_image_data(image);
    const int count = xcb_get_image_data_length(image) / 4;
    uint64_t sum = 1469598103934665603ULL;
    int dark = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t p = pixels[i] & 0xFFFFFF;
        sum = (sum ^ p) * 1099511628211ULL;
        dark += ((p >> 16) & 255) < 80 && ((p >> 8) & 255) < 80 && (p & 255) < 80;
    }
    free(image);
    if (hash)
        *hash = sum;
    return dark;
}

static uint64_t folder_list(void)
{
    uint64_t hash = 0;
    read_region(LIST_X, DIR_Y, LIST_W, DIR_H, &hash);
    return hash;
}

static uint64_t text_box(void)
{
    uint64_t hash = 0;
    read_region(TEXT1_X, TEXT1_Y, TEXT1_W, TEXT1_H, &hash);
    return hash;
}

static int file_list_has_names(void)
{
    return read_region(LIST_X, FILE_Y, LIST_W, FILE_H, NULL) >= TEXT_PIXELS;
}

static xcb_keycode_t keycode(xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, (uint8_t)count), NULL);
    xcb_keycode_t found = 0;
    if (map) {
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int i = 0; i < count * map->keysyms_per_keycode && !found; ++i) {
            if (syms[i] == keysym)
                found = (xcb_keycode_t)(setup->min_keycode + i / map->keysyms_per_keycode);
        }
        free(map);
    }
    if (!found) {
        fprintf(stderr, "folderopen: no key for keysym 0x%x\n", keysym);
        exit(1);
    }
    return found;
}

// Presses key, with modifier held if it is not 0.
static void press(xcb_keycode_t key, xcb_keycode_t modifier)
{
    if (modifier)
        xcb_test_fake_input(c, XCB_KEY_PRESS, modifier, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (modifier)
        xcb_test_fake_input(c, XCB_KEY_RELEASE, modifier, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
}

// Waits until the folder list differs from before; the time it took, or -1 after 5 s.
static double wait_change(uint64_t before, double since)
{
    while (folder_list() == before) {
        if (now_ms() - since > 5000)
            return -1;
        sleep_ms(0.5);
    }
    return now_ms() - since;
}

int main(int argc, char **argv)
{
    int empty = 0;
    if (argc == 3 && strcmp(argv[1], "-e") == 0)
        empty = 1;
    else if (argc != 2)
        return fprintf(stderr, "usage: folderopen [-e] WINDOW\n"), 2;
    const xcb_window_t window = (xcb_window_t)strtoul(argv[argc - 1], NULL, 0);
    c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        return fprintf(stderr, "folderopen: cannot open the display\n"), 1;
    root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_geometry_reply_t *geometry
        = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), NULL);
    xcb_translate_coordinates_reply_t *at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, root, 0, 0), NULL);
    if (!geometry || !at)
        return fprintf(stderr, "folderopen: no window %s\n", argv[argc - 1]), 1;
    origin_x = at->dst_x;
    origin_y = at->dst_y + geometry->height - CLIENT_HEIGHT;
    free(geometry);
    free(at);

    const xcb_keycode_t tab = keycode(0xff09), down = keycode(0xff54), enter = keycode(0xff0d),
                        shift = keycode(0xffe1), x = keycode(0x78), backspace = keycode(0xff08);
    uint64_t before = folder_list();
    press(tab, 0);
    if (wait_change(before, now_ms()) < 0)
        return fprintf(stderr, "folderopen: Tab showed nothing\n"), 1;
    before = folder_list();
    press(down, 0);
    if (wait_change(before, now_ms()) < 0)
        return fprintf(stderr, "folderopen: Down showed nothing\n"), 1;
    if (file_list_has_names())
        return fprintf(stderr, "folderopen: the file list is not empty before\n"), 1;

    before = folder_list();
    const double start = now_ms();
    press(enter, 0);
    double opened = -1, held = 0;
    int probes = 0;
    if (empty) {
        opened = wait_change(before, start);
    } else {
        double filled_at = -1;
        int next = 0; // Shift+Tab, then "x" and BackSpace in turn
        while (filled_at < 0 || now_ms() - filled_at < 300) {
            before = text_box();
            const double sent = now_ms();
            if (next == 0)
                press(tab, shift);
            else
                press(next % 2 ? x : backspace, 0);
            ++next;
            double took;
            while ((took = now_ms() - sent), text_box() == before && took < 60000) {
                if (filled_at < 0 && file_list_has_names())
                    filled_at = now_ms();
                sleep_ms(0.5);
            }
            if (took >= 60000)
                return fprintf(stderr, "folderopen: a key showed nothing for 60 s\n"), 1;
            held = took > held ? took : held;
            ++probes;
            if (filled_at < 0 && file_list_has_names())
                filled_at = now_ms();
            if (now_ms() - start > 60000)
                return fprintf(stderr, "folderopen: the file list never filled\n"), 1;
        }
        opened = filled_at - start;
    }
    xcb_disconnect(c);
    if (opened < 0)
        return fprintf(stderr, "folderopen: the folder never opened\n"), 1;
    printf("%.1f %.1f %d\n", opened, held, probes);
    return 0;
}
