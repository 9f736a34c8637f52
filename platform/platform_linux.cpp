// SPDX-License-Identifier: MIT
#include "platform.h"

#include "mounttable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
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

FolderEntries readFolder(const QString &path, const std::function<void()> &opened,
    const std::function<bool(QStringView name)> &keepFile)
{
    FolderEntries entries;
    DIR *folder = ::opendir(QFile::encodeName(path).constData());
    if (!folder) {
        entries.error = errno;
        return entries;
    }
    opened();
    const int descriptor = ::dirfd(folder);
    while (entries.folders.size() + entries.files.size() < maxFolderNames) {
        errno = 0;
        const dirent *entry = ::readdir(folder);
        if (!entry) {
            entries.error = errno;
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat status
            {
            };
            if (::fstatat(descriptor, entry->d_name, &status, 0) != 0)
                continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            entries.folders.append(QFile::decodeName(entry->d_name));
        } else if (type == DT_REG && keepFile) {
            QString name = QFile::decodeName(entry->d_name);
            if (keepFile(name))
                entries.files.append(std::move(name));
        }
    }
    ::closedir(folder);
    return entries;
}

QString errorText(int error, const QString &path)
{
    const char *text = nullptr;
    switch (error) {
    case ENOENT:
        text = "「%1」が見つかりません。";
        break;
    case EACCES:
    case EPERM:
        text = "「%1」へのアクセスが許可されていません。";
        break;
    case ENOSPC:
        text = "「%1」のあるディスクがいっぱいです。";
        break;
    case EDQUOT:
        text = "「%1」のあるディスクで使える容量を超えました。";
        break;
    case EROFS:
        text = "「%1」は読み取り専用のディスクにあります。";
        break;
    case EIO:
        text = "「%1」を読み書きできません（ディスクの入出力エラー）。";
        break;
    case ENOTDIR:
        text = "「%1」はフォルダーではありません。";
        break;
    case EISDIR:
        text = "「%1」はフォルダーです。";
        break;
    case ENOMEDIUM:
        text = "「%1」にメディアが入っていません。";
        break;
    case ETIMEDOUT:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
        text = "「%1」が応答しません。";
        break;
    default:
        break;
    }
    if (text)
        return QString::fromUtf8(text).arg(path);
    // strerror's words follow the user's locale (LC_MESSAGES), English where none is set.
    char buffer[256] = {};
    return QStringLiteral("「%1」: %2")
        .arg(path, decodeLocal8(::strerror_r(error, buffer, sizeof buffer)));
}

namespace {

// Volume labels by device, from udev's links in /dev (devtmpfs, which always answers).
QHash<QString, QString> deviceLabels(const QList<Mount> &mounts)
{
    QHash<QString, QString> byDevice;
    const QDir links(QStringLiteral("/dev/disk/by-label"));
    for (const QString &link : links.entryList(QDir::System | QDir::Files)) {
        const QString device = QFileInfo(links.filePath(link)).canonicalFilePath();
        if (!device.isEmpty())
            byDevice.insert(device, labelFromLinkName(QFile::encodeName(link)));
    }
    QHash<QString, QString> bySource;
    for (const Mount &mount : mounts) {
        if (!mount.source.startsWith(QLatin1String("/dev/")))
            continue;
        const QString label = byDevice.value(QFileInfo(mount.source).canonicalFilePath());
        if (!label.isEmpty())
            bySource.insert(mount.source, label);
    }
    return bySource;
}

QString userName()
{
    passwd entry {};
    passwd *found = nullptr;
    char buffer[4096] = {};
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return {};
    return decodeLocal8(found->pw_name);
}

} // namespace

QList<Volume> mountedVolumes()
{
    // A table larger than this would be a machine with tens of thousands of mounts; what was
    // read still lists the first of them.
    constexpr qint64 maxTableSize = 16 * 1024 * 1024;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    QByteArray text;
    if (table.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        while (text.size() < maxTableSize) {
            const QByteArray chunk = table.read(64 * 1024);
            if (chunk.isEmpty())
                break;
            text += chunk;
        }
    }
    const QList<Mount> mounts = parseMountInfo(text);
    QList<Volume> volumes
        = volumesOfMounts(mounts, QDir::homePath(), userName(), deviceLabels(mounts));
    if (volumes.isEmpty() || volumes.first().root != QLatin1String("/"))
        volumes.prepend({ QStringLiteral("/"), {} });
    return volumes;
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

void endAtOnceBy(std::chrono::steady_clock::time_point deadline)
{
    std::thread([deadline] {
        std::this_thread::sleep_until(deadline);
        std::fflush(nullptr);
        std::_Exit(0);
    }).detach();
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
