// SPDX-License-Identifier: MIT
// The only code that knows the operating system. A port to another system replaces
// platform_linux.cpp and the few constants here; nothing else changes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

#include <chrono>

#include <optional>

class QFile;
class QWindow;

namespace platform {

// The character that separates folders in a path, and the one resolvePicturePath looks for.
inline constexpr QChar separator = u'/';

// Positions and sizes are designed in twips; a device-independent pixel is 15 of them.
inline constexpr int twipsPerPixel = 15;

// The folder of the running executable, symlinks resolved, whatever the working folder.
// It ends in the separator only when it is the root. Works before any Qt application exists.
[[nodiscard]] QString programFolder();

// Where no session bus runs (DBUS_SESSION_BUS_ADDRESS unset and no user bus socket in
// XDG_RUNTIME_DIR), makes every D-Bus connection of this process fail at once. Otherwise libdbus
// autolaunches a bus through dbus-launch the first time Qt asks for one, which its accessibility
// bridge does with the first accessible object or event (and the platform theme, for a global
// menu): that bus outlives the program, and for a user who cannot start one the program waits
// about 3 s. Where a bus runs, nothing changes. Call first thing in main(), before Qt starts.
void stayOffAbsentSessionBus();

// Text file bytes from and to the platform's multibyte encoding (UTF-8 here). Bytes that are
// not valid decode to U+FFFD.
[[nodiscard]] QString decodeLocal8(QByteArrayView bytes);
// decodeLocal8 of bytes that may have been cut inside a character: that last part character
// is dropped instead of decoding to U+FFFD.
[[nodiscard]] QString decodeLocal8Prefix(QByteArrayView bytes);
[[nodiscard]] QByteArray encodeLocal8(const QString &text);

// The name the system's calls take for path; none for an empty path or one that holds a NUL,
// which names no file (the system would read the name only up to the NUL). Every path opened
// through this layer goes through here.
[[nodiscard]] std::optional<QByteArray> fileSystemName(const QString &path);

// Keeps Qt's messages (a picture refused or broken, a missing runtime folder) off standard error
// and the journal: a desktop program here fails silently, like one on a system where such
// programs have no terminal, and shows only its own error boxes. The last few messages are
// held, and written out before a fatal one, so a program that cannot start at all says why.
// Call first in main(), before the application object exists.
void holdMessagesBack();

// Opens file (whose fileName() is set) read-only if it names a regular file. A FIFO, device or
// folder fails at once, never blocking.
[[nodiscard]] bool openRegularFile(QFile &file);

// Moves the read position of file (opened by openRegularFile) past the hole it stands in, if
// any: a stretch of a sparse file that reads as zero bytes and has no storage. It goes to the
// next data, or to the end of the file.
void skipHole(QFile &file);

// Why a file operation failed: the system's error number (errno) and its words for it.
// number is 0, and reason empty, on success.
struct FileError
{
    int number = 0;
    QString reason;
};

// Replaces the contents of the regular file at path (the file a symlink names, through one)
// with bytes, or creates it. The new bytes go to a new file in the same folder, are written and
// synced in full, and only then take the old one's name, so any failure (a full disk, a quota,
// the file size limit, an I/O error, a read-only file system) leaves the old file byte for byte.
// A file the user may not write is left as it is, and so is anything but a regular file: a
// folder fails with EISDIR, a FIFO, socket or device with EINVAL. Where the folder takes no new
// file but the file itself may be written, the file is overwritten in place: not atomic, though
// a lack of room still fails before anything changes, and saves in place at the same time take
// turns (where the file system has locks). The new file has no name until it is complete, or,
// where the file system cannot do that, a random hidden one (".NAME.RANDOM"), so saves at the
// same time never meet: each one that says it succeeded put its whole bytes in place at some
// moment, and the file always holds one save's whole bytes. A save killed part way leaves its
// hidden file behind only on such a file system, or if killed in the moment between naming its
// file and putting it in place.
[[nodiscard]] FileError replaceFile(const QString &path, QByteArrayView bytes);

// A folder lists at most this many names, so that a folder of any size has a bound on memory.
inline constexpr qsizetype maxFolderNames = 5'000'000;

struct FolderEntries
{
    int error = 0; // the error number when the folder could not be read; 0 when it was
    QStringList folders; // the subfolders' names, in the order the file system gives them
    QStringList files; // the kept regular files' names, likewise
};

// Reads the folder at path in one pass: its subfolders and the regular files for which keepFile
// says yes, symbolic links followed; opened runs once the folder is open, before its entries are
// read. Names starting with "." are hidden and left out, as are FIFOs, devices, sockets and broken
// links. The entry's type is taken from the folder where the file system gives it; only links and
// entries of unknown type cost a stat. At most maxFolderNames names are kept. Blocks as long as
// the file system does (a network share gone away blocks for good), so call it off the window's
// thread; the folder is read in a child process, so a call that never returns still lets the
// process end.
[[nodiscard]] FolderEntries readFolder(const QString &path, const std::function<void()> &opened,
    const std::function<bool(QStringView name)> &keepFile);

// A short Japanese text that names path and says what went wrong, for the error number error
// (errno here; ETIMEDOUT also for a file system that did not answer in time); the system's
// own words for numbers the program has no text of its own for.
[[nodiscard]] QString errorText(int error, const QString &path);

struct Volume
{
    QString root; // the folder the volume is mounted on
    QString name; // what to call it beside its root, often empty

    friend bool operator==(const Volume &, const Volume &) = default;
};

// The volumes a file manager shows as places (the rule is in mounttable.h), the root first.
// Reads only the kernel's mount table, never a file system, so no mount can hold it up.
[[nodiscard]] QList<Volume> mountedVolumes();

// The primary screen's size in twips. Needs a QGuiApplication.
[[nodiscard]] QSizeF screenSizeTwips();

// A size in device pixels that holds the primary screen, asked of the window system directly
// before any QGuiApplication exists (which takes some 20 ms to tell): on X11 the root window's,
// which spans every screen. None where Qt will not show windows on X11 (a Wayland session,
// another platform named) or the X server cannot be reached.
[[nodiscard]] std::optional<QSize> screenSizeBeforeApplication();

// Starts reading the font configuration on a thread of its own, so that the first text laid out
// finds it read or under way; Qt would read it only then. Call before the QGuiApplication exists.
void startFontConfigurationRead();

// Lets the Windows font names the windows ask for ("ＭＳ 明朝", "Arial Black" ...) find the
// nearest faces that are installed here. Call once, after the QGuiApplication exists.
void registerFontSubstitutes();

// Whether the program draws its dialogs' title bars itself: on Wayland, where most compositors
// leave them to the program. Needs a QGuiApplication.
[[nodiscard]] bool drawsOwnTitleBars();

// Keeps window's button off the taskbar (before it is first shown).
void skipTaskbar(QWindow &window);

// Keeps the taskbar button of window, a dialog transient for another window so that it stays in
// front of it (after it is created, before it is first shown).
void keepTaskbarButton(QWindow &window);

// Shows window covering the primary screen, above panels and docks: full screen on that screen,
// and on X11 with its geometry set as well, since without a window manager the full-screen state
// alone does not size it.
void showCoveringScreen(QWindow &window);

// Whether the window system shows window now, asked of it directly: on X11 whether the window
// is viewable, which it knows before Qt has handled the events that say so. False where it
// cannot be asked.
[[nodiscard]] bool isShownNow(const QWindow &window);

// Ends the program at once: every event loop is left, exit code 0. Call leaveProcess with
// exec()'s result at the end of main().
void endProgramAtOnce();

// Ends the process at deadline, exit code 0, from a thread of its own: the end comes even while
// the user-interface thread is held (the accessibility bridge waits on D-Bus without a limit
// when the bus does not answer). Nothing is taken down first; the window system drops the
// windows with the connection.
void endAtOnceBy(std::chrono::steady_clock::time_point deadline);

// Ends the process without running static destructors: a picture decode may still be running
// on a worker thread (a 100-megapixel photo, a hung mount), and tearing Qt down under it could
// crash or wait. The windows are taken down first, so none outstays the end even when the
// process itself cannot end yet. Nothing of ours needs flushing at that point.
[[noreturn]] void leaveProcess(int exitCode);

} // namespace platform
