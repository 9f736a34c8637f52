// SPDX-License-Identifier: MIT
#include "platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace platform {

QSizeF screenSizeTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return QSizeF(screen->geometry().size()) * twipsPerPixel;
}

std::optional<QSize> screenSizeBeforeApplication()
{
    // Where Qt picks its platform plugin.
    const QByteArray platformName = qgetenv("QT_QPA_PLATFORM");
    if ((!platformName.isEmpty() && platformName != "xcb")
        || qgetenv("XDG_SESSION_TYPE") == "wayland")
        return std::nullopt;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    std::optional<QSize> size;
    if (xcb_connection_has_error(connection) == 0) {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (; screens.rem > 0 && screenNumber > 0; --screenNumber)
            xcb_screen_next(&screens);
        if (screens.rem > 0)
            size = QSize(screens.data->width_in_pixels, screens.data->height_in_pixels);
    }
    xcb_disconnect(connection);
    return size;
}

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_intern_atom(connection, 0, std::strlen(name), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

bool drawsOwnTitleBars()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

namespace {

// Writes the atom named value into window's property, appended or in place of what stands there.
void setAtomProperty(QWindow &window, const char *property, const char *value, uint8_t mode)
{
    if (!onX11())
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_atom_t name = internAtom(connection, property);
    const xcb_atom_t atom = internAtom(connection, value);
    xcb_change_property(
        connection, mode, xcb_window_t(window.winId()), name, XCB_ATOM_ATOM, 32, 1, &atom);
    xcb_flush(connection);
}

} // namespace

void skipTaskbar(QWindow &window)
{
    // Qt merges what stands in _NET_WM_STATE with its own states when it maps the window.
    setAtomProperty(window, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", XCB_PROP_MODE_APPEND);
}

void keepTaskbarButton(QWindow &window)
{
    // Taskbars leave out a dialog that is transient for another window, but not a normal one.
    // Qt writes the type once, when it creates the window.
    setAtomProperty(
        window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", XCB_PROP_MODE_REPLACE);
}

void showCoveringScreen(QWindow &window)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window.show();
        return;
    }
    window.setScreen(screen);
    // On X11 both: a bare X server sizes a window only by its geometry, while a window manager
    // keeps a plain window clear of its panels and covers them only for a full-screen one. Qt
    // writes the state into _NET_WM_STATE before it maps the window, so the window manager maps
    // it full screen at once, never smaller first. Wayland lets no window place itself.
    if (onX11())
        window.setGeometry(screen->geometry());
    window.showFullScreen();
}

bool isShownNow(const QWindow &window)
{
    auto *x11 = onX11() ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window.handle())
        return false;
    xcb_connection_t *connection = x11->connection();
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, xcb_window_t(window.winId())), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

} // namespace platform
