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
#include <QStringDecoder>
#include <QWindow>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

void stayOffAbsentSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // The user bus of a systemd session, where libdbus looks before it autolaunches.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status
    {
    };
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &status) == 0
        && S_ISSOCK(status.st_mode))
        return;
    // libdbus's address for "no bus here": connecting fails without starting anything.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

QString decodeLocal8(QByteArrayView bytes)
{
    return QString::fromLocal8Bit(bytes);
}

QString decodeLocal8Prefix(QByteArrayView bytes)
{
    // Stateful, and never flushed: an incomplete sequence at the end stays in the decoder.
    QStringDecoder decoder(QStringDecoder::System);
    return decoder.decode(bytes);
}

QByteArray encodeLocal8(const QString &text)
{
    return text.toLocal8Bit();
}

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

// What the handler keeps; messages arrive from the picture decode's thread too.
struct MessageHold
{
    std::mutex mutex;
    std::deque<HeldMessage> messages;
    QtMessageHandler previous = nullptr;
};

// Enough for the cause of a failed start (the display that cannot be reached, the plugin that
// does not load), bounded however much a damaged picture makes Qt say.
constexpr std::size_t heldMessageCount = 8;
constexpr qsizetype heldMessageLength = 1000;

MessageHold &messageHold()
{
    static MessageHold hold;
    return hold;
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    MessageHold &hold = messageHold();
    const std::lock_guard lock(hold.mutex);
    if (type != QtFatalMsg) {
        if (hold.messages.size() == heldMessageCount)
            hold.messages.pop_front();
        hold.messages.push_back(
            { type, QByteArray(context.category), text.left(heldMessageLength) });
        return;
    }
    for (const HeldMessage &message : hold.messages) {
        const QMessageLogContext heldContext(nullptr, 0, nullptr,
            message.category.isNull() ? nullptr : message.category.constData());
        hold.previous(message.type, heldContext, message.text);
    }
    hold.previous(type, context, text);
}

} // namespace

void holdMessagesBack()
{
    MessageHold &hold = messageHold();
    const std::lock_guard lock(hold.mutex);
    hold.previous = qInstallMessageHandler(holdMessage);
}

bool openRegularFile(QFile &file)
{
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer; the type is then checked on
    // the descriptor itself, so nothing can be swapped in between.
    const std::optional<QByteArray> name = fileSystemName(file.fileName());
    if (!name)
        return false;
    const int fd = ::open(name->constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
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

void skipHole(QFile &file)
{
    const qint64 at = file.pos();
    const off_t data = ::lseek(file.handle(), at, SEEK_DATA);
    // No data after the position (ENXIO): the rest of the file is a hole. On any other failure
    // the position stays, and the hole is read.
    if (data >= 0)
        (void)file.seek(data);
    else
        (void)file.seek(errno == ENXIO ? file.size() : at);
}

namespace {

// What the lister sends for each entry: a kind, a name (or an error number), a zero byte.
constexpr char openedRecord = 'o';
constexpr char folderRecord = 'd';
constexpr char fileRecord = 'f';
constexpr char errorRecord = 'e';

// Runs in a child process: lists the folder at path into out and ends. It uses nothing but
// system calls (and opendir's malloc, which glibc keeps usable after fork).
[[noreturn]] void listFolderInto(const char *path, int out)
{
    char buffer[64 * 1024];
    size_t used = 0;
    const auto flush = [&] {
        for (size_t done = 0; done < used;) {
            const ssize_t written = ::write(out, buffer + done, used - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                ::_exit(0); // the reader has gone
            done += size_t(written);
        }
        used = 0;
    };
    const auto put = [&](char kind, const char *text) {
        const size_t length = std::strlen(text);
        if (used + length + 2 > sizeof buffer)
            flush();
        buffer[used++] = kind;
        std::memcpy(buffer + used, text, length + 1);
        used += length + 1;
    };
    const auto putError = [&](int error) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", error);
        put(errorRecord, number);
        flush();
        ::_exit(0);
    };

    DIR *folder = ::opendir(path);
    if (!folder)
        putError(errno);
    put(openedRecord, "");
    flush();
    const int descriptor = ::dirfd(folder);
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(folder);
        if (!entry) {
            if (errno != 0)
                putError(errno);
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
        if (type == DT_DIR)
            put(folderRecord, entry->d_name);
        else if (type == DT_REG)
            put(fileRecord, entry->d_name);
    }
    flush();
    ::_exit(0);
}

} // namespace

FolderEntries readFolder(const QString &path, const std::function<void()> &opened,
    const std::function<bool(QStringView name)> &keepFile)
{
    // The folder is read in a child process: a thread stuck in a file system that never
    // answers can be neither killed nor left behind (the process could not end), a child
    // process can. This thread only waits on a pipe, which never holds the process up.
    FolderEntries entries;
    const QByteArray name = QFile::encodeName(path);
    int pipe[2] = { -1, -1 };
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        entries.error = errno;
        return entries;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // Only its own pipe stays open: a child stuck for good must not hold the pipe of
        // another read, which would then never end.
        constexpr int out = 3;
        if (pipe[1] != out && ::dup2(pipe[1], out) != out)
            ::_exit(0);
        ::close_range(out + 1, ~0U, 0);
        listFolderInto(name.constData(), out);
    }
    ::close(pipe[1]);
    if (child < 0) {
        entries.error = errno;
        ::close(pipe[0]);
        return entries;
    }

    QByteArray pending;
    char chunk[64 * 1024];
    bool full = false;
    while (!full) {
        const ssize_t got = ::read(pipe[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        pending.append(chunk, got);
        qsizetype start = 0;
        for (qsizetype end; (end = pending.indexOf('\0', start)) >= 0; start = end + 1) {
            const QByteArrayView record(pending.constData() + start, end - start);
            const QByteArrayView text = record.sliced(1);
            switch (record.front()) {
            case openedRecord:
                opened();
                break;
            case folderRecord:
                entries.folders.append(QFile::decodeName(text.toByteArray()));
                break;
            case fileRecord: {
                QString file = QFile::decodeName(text.toByteArray());
                if (keepFile(file))
                    entries.files.append(std::move(file));
                break;
            }
            default:
                entries.error = text.toInt();
                break;
            }
            if (entries.folders.size() + entries.files.size() >= maxFolderNames) {
                full = true;
                break;
            }
        }
        pending.remove(0, start);
    }
    // Closing the pipe ends a child still listing. Waiting for one stuck in the kernel keeps
    // only this thread, in a wait the end of the process cuts short.
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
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
    case EFBIG:
        text = "「%1」はファイルの大きさの上限を超えます。";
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
    case EINVAL: // what replaceFile refuses a FIFO, socket or device with
        text = "「%1」は通常のファイルではありません。";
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
    constexpr qint64 maxTableSize = qint64(16) * 1024 * 1024;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    QByteArray text;
    if (table.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        while (text.size() < maxTableSize) {
            const QByteArray chunk = table.read(qint64(64) * 1024);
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

void startFontConfigurationRead()
{
    try {
        // Some 70 configuration and 30 cache files.
        std::thread([] { FcInit(); }).detach();
    } catch (const std::system_error &) {
        // Qt reads it itself.
    }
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
