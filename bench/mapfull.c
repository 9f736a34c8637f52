// SPDX-License-Identifier: MIT
// mapfull: the least an X client can do to show a full-screen window the way the greeting asks for
// one: a window of the root's size with _NET_WM_STATE_FULLSCREEN and _NET_WM_STATE_SKIP_TASKBAR
// and no decorations set before it is mapped, filled with magenta by the server on the first
// Expose; it then stays 300 ms. Timed by firstpixel, it shows what a window manager alone adds
// between the map and the first frame.
// Build: cc -O2 -o mapfull mapfull.c -lxcb (Debian: libxcb1-dev).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

enum { STATE, FULLSCREEN, SKIP_TASKBAR, MOTIF_HINTS, ATOMS };

// The atoms it sets, asked for at once and then read.
static void intern_atoms(xcb_connection_t *c, xcb_atom_t atoms[ATOMS])
{
    static const char *const names[ATOMS] = { "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN",
        "_NET_WM_STATE_SKIP_TASKBAR", "_MOTIF_WM_HINTS" };
    xcb_intern_atom_cookie_t cookies[ATOMS];
    for (int i = 0; i < ATOMS; ++i)
        cookies[i] = xcb_intern_atom(c, 0, (uint16_t)strlen(names[i]), names[i]);
    for (int i = 0; i < ATOMS; ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookies[i], NULL);
        atoms[i] = reply ? reply->atom : XCB_ATOM_NONE;
        free(reply);
    }
}

int main(void)
{
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t attributes[]
        = { XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY };
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screen->width_in_pixels,
        screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, attributes);
    xcb_atom_t atoms[ATOMS];
    intern_atoms(c, atoms);
    const xcb_atom_t states[] = { atoms[FULLSCREEN], atoms[SKIP_TASKBAR] };
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, window, atoms[STATE], XCB_ATOM_ATOM, 32, 2, states);
    // Motif hints: the decorations field alone, and no decorations.
    const uint32_t motif[] = { 2, 0, 0, 0, 0 };
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, window, atoms[MOTIF_HINTS], atoms[MOTIF_HINTS], 32, 5, motif);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t magenta = 0xFF00FF;
    xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &magenta);
    xcb_map_window(c, window);
    xcb_flush(c);

    xcb_generic_event_t *event;
    while ((event = xcb_wait_for_event(c))) {
        const int type = event->response_type & 0x7F;
        free(event);
        if (type == XCB_EXPOSE) {
            const xcb_rectangle_t all = { 0, 0, screen->width_in_pixels, screen->height_in_pixels };
            xcb_poly_fill_rectangle(c, window, gc, 1, &all);
            xcb_flush(c);
            break;
        }
    }
    const struct timespec stay = { 0, 300 * 1000 * 1000 };
    nanosleep(&stay, NULL);
    xcb_disconnect(c);
    return 0;
}
