// SPDX-License-Identifier: MIT
#include "platform.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace platform {

QString programFolder()
{
    // /proc/self/exe is the executable itself, every symlink on the way resolved.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const qsizetype slash = exe.lastIndexOf(separator);
    return slash <= 0 ? QString(separator) : exe.left(slash);
}

QString decodeLocal8(QByteArrayView bytes)
{
    return QString::fromLocal8Bit(bytes);
}

QByteArray encodeLocal8(const QString &text)
{
    return text.toLocal8Bit();
}

bool openRegularFile(QFile &file)
{
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer; the type is then checked on
    // the descriptor itself, so nothing can be swapped in between.
    const QByteArray name = QFile::encodeName(file.fileName());
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

QSizeF screenSizeTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return QSizeF(screen->geometry().size()) * twipsPerPixel;
}

void registerFontSubstitutes()
{
    // Without these, fontconfig picks DejaVu for most names, and its pick changes with the
    // user's locale.
    QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(
        QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitutions(QStringLiteral("Arial Black"),
        { QStringLiteral("Lato Black"), QStringLiteral("DejaVu Sans") });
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

void skipTaskbar(QWindow &window)
{
    if (!onX11())
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    // Qt merges what stands in _NET_WM_STATE with its own states when it maps the window.
    xcb_connection_t *connection = x11->connection();
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skip = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(window.winId()), state,
        XCB_ATOM_ATOM, 32, 1, &skip);
    xcb_flush(connection);
}

void showCoveringScreen(QWindow &window)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    window.setScreen(screen);
    if (onX11() || !screen) {
        if (screen)
            window.setGeometry(screen->geometry());
        window.show();
    } else {
        window.showFullScreen();
    }
}

void endProgramAtOnce()
{
    QCoreApplication::exit(0);
}

void leaveProcess(int exitCode)
{
    // A decode stuck in the kernel (a hung mount) keeps the process, and with it the connection
    // to the window system, alive past _Exit: take every window down first.
    if (qGuiApp) {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows)
            window->destroy();
        QGuiApplication::sync();
    }
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace platform
