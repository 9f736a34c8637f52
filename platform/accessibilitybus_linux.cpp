// SPDX-License-Identifier: MIT
#include "platform.h"

#include <QByteArrayList>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

// How long the bus may take to answer a new connection before it counts as stuck: a bus that
// works answers at once, even on a busy machine.
constexpr std::chrono::milliseconds busAnswerDeadline { 1000 };

// The address that the accessibility bus's launcher puts on the X root window, where Qt looks
// first.
std::optional<QByteArray> addressOnRootWindow()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return std::nullopt;
    xcb_connection_t *connection = x11->connection();
    const char name[] = "AT_SPI_BUS";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_STRING, 0, 1024), nullptr),
        &std::free);
    if (!property || property->format != 8 || xcb_get_property_value_length(property.get()) == 0)
        return std::nullopt;
    return QByteArray(static_cast<const char *>(xcb_get_property_value(property.get())),
        xcb_get_property_value_length(property.get()));
}

// The address that the launcher gives on the session bus, where Qt asks otherwise; none when
// no launcher runs (asked by name, the session bus would start one) or it does not answer.
std::optional<QByteArray> addressFromLauncher()
{
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return std::nullopt;
    const int timeout = int(busAnswerDeadline.count());
    const QDBusMessage owned
        = session.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                           QStringLiteral("/org/freedesktop/DBus"),
                           QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"))
                << QStringLiteral("org.a11y.Bus"),
            QDBus::Block, timeout);
    if (owned.arguments().value(0).toBool() != true)
        return std::nullopt;
    const QDBusMessage address
        = session.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
                           QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
                           QStringLiteral("GetAddress")),
            QDBus::Block, timeout);
    if (address.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return address.arguments().value(0).toString().toUtf8();
}

} // namespace

bool busAnswers(const QByteArray &address, std::chrono::milliseconds within)
{
    sockaddr_un socketAddress {};
    socketAddress.sun_family = AF_UNIX;
    socklen_t length = 0;
    for (const QByteArray &option : address.split(';').value(0).split(',')) {
        const bool abstract = option.startsWith("unix:abstract=");
        if (!abstract && !option.startsWith("unix:path="))
            continue;
        const QByteArray path = option.mid(option.indexOf('=') + 1);
        if (path.isEmpty() || size_t(path.size()) >= sizeof socketAddress.sun_path)
            return true;
        // An abstract name starts with a zero byte in place of a path.
        std::memcpy(
            socketAddress.sun_path + (abstract ? 1 : 0), path.constData(), size_t(path.size()));
        length = socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + path.size());
    }
    if (length == 0)
        return true;
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (connection < 0)
        return true;
    bool answered = true;
    if (::connect(connection, reinterpret_cast<const sockaddr *>(&socketAddress), length) == 0) {
        // The authentication the bus expects first; any line back is an answer.
        const QByteArray hello = QByteArray(1, '\0') + "AUTH EXTERNAL "
            + QByteArray::number(::getuid()).toHex() + "\r\n";
        pollfd ready { connection, POLLIN, 0 };
        answered = ::send(connection, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL)
                == hello.size()
            && ::poll(&ready, 1, int(within.count())) > 0;
    }
    ::close(connection);
    return answered;
}

void keepAccessibilityOffStuckBus()
{
    std::optional<QByteArray> address = addressOnRootWindow();
    if (!address)
        address = addressFromLauncher();
    if (!address || busAnswers(*address, busAnswerDeadline))
        return;
    // Qt's bridge connects under this name, and takes a connection of that name that exists
    // already: one that has failed leaves the program without accessibility, never waiting. A
    // reader could not have read it over that bus anyway.
    (void)QDBusConnection::connectToBus(QStringLiteral("none:"), QStringLiteral("a11y"));
}

} // namespace platform
