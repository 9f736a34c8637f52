// SPDX-License-Identifier: MIT
// wmping: asks an X window's client whether it answers, as a window manager does before it
// offers to kill a program that hangs.
//
//   wmping WINDOW TIMEOUT_MS
//
// Sends the window _NET_WM_PING and waits for its client to send it back to the root window.
// Prints the milliseconds the answer took and exits 0; exits 1 when none came within
// TIMEOUT_MS, 2 on bad arguments or without an X server.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <poll.h>

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const auto window = static_cast<xcb_window_t>(std::stoul(argv[1], nullptr, 0));
    const std::chrono::milliseconds timeout(std::stol(argv[2]));
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(connection, "_NET_WM_PING");
    // Qt sends the answer to the root window for its structure events.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);

    // The timestamp tells this ping's answer from any other's.
    const std::uint32_t stamp = 0x4b49564f;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols;
    message.data.data32[0] = ping;
    message.data.data32[1] = stamp;
    message.data.data32[2] = window;
    const auto start = std::chrono::steady_clock::now();
    xcb_send_event(
        connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(connection);

    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(
                event, &std::free);
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                continue;
            const auto *answer = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (answer->type == protocols && answer->data.data32[0] == ping
                && answer->data.data32[1] == stamp && answer->data.data32[2] == window) {
                std::printf("%lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                                               .count()));
                return 0;
            }
        }
        if (xcb_connection_has_error(connection))
            return 2;
        const auto left = timeout
            - std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
        if (left.count() <= 0)
            return 1;
        pollfd descriptor { xcb_get_file_descriptor(connection), POLLIN, 0 };
        poll(&descriptor, 1, static_cast<int>(left.count()));
    }
}
