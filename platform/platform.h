// SPDX-License-Identifier: MIT
// The only code that knows the operating system, and its one contract: the rest of the program
// includes this header alone. Linux's side lies in the files named *_linux.cpp, one concern each,
// picked in CMakeLists.txt; a port writes its own for each concern (and the few constants here)
// and picks them there, and nothing outside this folder changes:
//   process_linux.cpp          the program folder, the ways the process ends, memory given back
//   sessionbus_linux.cpp       staying off a session bus that is not there
//   textencoding_linux.cpp     text and file names from and to the system's encoding
//   files_linux.cpp            the names the system's calls take, regular files, holes
//   replacefile_linux.cpp      the atomic replace
//   errors_linux.cpp           what an error number means, and the system's words for it
//   childprocess_linux.cpp     work a file system may hold for good, done in a child process
//   folderlister_linux.cpp     reading a folder in a child process
//   fileinchild_linux.cpp      reading a picture file in a child process
//   volumes_linux.cpp          the volumes, from the kernel's mount table (mounttable_linux.cpp)
//   windowsystem_linux.cpp     X11 and Wayland: the screen, the windows' properties
//   fonts_linux.cpp            fontconfig, and the faces that stand in for the design's fonts
//   systemplugins_linux.cpp    Qt's plugins from the system's folders only
//   accessibilitybus_linux.cpp an accessibility bus that does not answer
// messagehold.cpp, which holds Qt's messages back, is the same on every system.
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

// Makes the system's plugin folder, and those the user names in QT_PLUGIN_PATH, the only places
// Qt looks for plugins: never the program folder, which is writable by design, and where a plugin
// would run as part of the program. (No qt.conf beside the programs is read either: they carry
// their own, which Qt takes first.) Call in main() before the application object exists.
void useSystemPluginsOnly();

// Where the accessibility bus does not answer (its daemon stopped or hung), keeps Qt's
// accessibility bridge from waiting on it, which it would do on the user-interface thread without
// a limit: the program then runs without accessibility. Costs a connection to the bus where it
// answers, and waits a second at most where it does not. Call once the application object exists,
// before anything starts accessibility (a widget shown or changed, QGuiApplication::exec(),
// QAccessible::setRootObject).
void keepAccessibilityOffStuckBus();

// Whether the D-Bus bus at address answers the first line of a new connection within the time
// given. A bus that refuses the connection, or one at an address other than a local socket's
// (unix:path=, unix:abstract=), counts as answering: a connection to it would not wait.
[[nodiscard]] bool busAnswers(const QByteArray &address, std::chrono::milliseconds within);

// Text file bytes from and to the platform's multibyte encoding (UTF-8 here). Bytes that are
// not valid decode to U+FFFD.
[[nodiscard]] QString decodeLocal8(QByteArrayView bytes);
// decodeLocal8 of bytes that may have been cut inside a character: that last part character
// is dropped instead of decoding to U+FFFD.
[[nodiscard]] QString decodeLocal8Prefix(QByteArrayView bytes);
[[nodiscard]] QByteArray encodeLocal8(const QString &text);

// A file name as the system gives it, as text. A name that is not valid text in the system's
// encoding (UTF-8 here) keeps its bytes: each byte outside a valid character becomes a stand-in
// that shows as U+FFFD and that valid text never holds, and encodeFileName gives the bytes back.
[[nodiscard]] QString decodeFileName(QByteArrayView bytes);
[[nodiscard]] QByteArray encodeFileName(QStringView name);
// Whether name holds such a stand-in: it names a file only to this layer, and written as text
// it would name another.
[[nodiscard]] bool holdsStrayBytes(QStringView name);

// The name the system's calls take for path (see encodeFileName); none for an empty path or one
// that holds a NUL, which names no file (the system would read the name only up to the NUL). Every
// path opened through this layer goes through here.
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

// A regular file read by a child process of its own: a read from a file system that never
// answers (a share gone away) holds only that child, which the end of the process leaves behind.
// A thread stuck in the kernel's read of the file itself could neither be killed nor let the
// process end. Use it on one thread.
class FileInChild
{
public:
    FileInChild() = default;
    // Ends the child; one still stuck in the kernel is waited for on this thread, a wait the end
    // of the process cuts short.
    ~FileInChild();
    FileInChild(const FileInChild &) = delete;
    FileInChild &operator=(const FileInChild &) = delete;

    // Opens the file at path read-only if it is a regular file (a FIFO, device or folder fails
    // at once, never blocking). Blocks as long as the file system does. Call once.
    [[nodiscard]] bool open(const QString &path);

    // The file's size when it was opened.
    [[nodiscard]] qint64 size() const { return mSize; }

    // Reads up to maxSize bytes from offset into data: the number read, fewer only at the end of
    // the file; -1 on an error. Blocks as long as the file system does.
    [[nodiscard]] qint64 readAt(qint64 offset, char *data, qint64 maxSize);

private:
    int mSocket = -1;
    int mChild = -1;
    qint64 mSize = 0;
};

// Gives the memory that the heap holds free back to the system, as a long-running program does
// once a big piece of work (a picture's decode) has ended: the heap of each thread keeps what it
// once held otherwise.
void giveMemoryBack();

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

// What a child process of answerInChild gave.
struct ChildAnswer
{
    int error = 0; // 0 when the child answered; then bytes are what its work returned
    QByteArray bytes;
};

// Runs work, which may read from a file system that never answers (a network share gone away),
// in a child process of its own, and returns what work returned once the child has ended. work
// runs in a copy of the process that has only the calling thread, so it must not wait for another
// thread nor take a lock that one may hold (Qt's messages take one). When the child has not
// answered within the time given, error is ETIMEDOUT and the child is left behind, holding
// nothing of the program's: the program may end at any time, and the child ends with the thread
// that started it or once it is done. Until it is done, another call for the same key (the file
// work reads) fails at once with ETIMEDOUT, as the file would hold it too. error is ECANCELED
// when the child ended before it answered in full (killed, out of memory), and the error number
// when no child could be started.
[[nodiscard]] ChildAnswer answerInChild(
    const std::function<QByteArray()> &work, std::chrono::milliseconds within, const QString &key);

// A folder lists at most this many names, so that a folder of any size has a bound on memory.
inline constexpr qsizetype maxFolderNames = 5'000'000;

struct FolderEntries
{
    int error = 0; // the error number when the folder could not be read; 0 when it was
    QStringList folders; // the subfolders' names, in the order the file system gives them
    QStringList files; // the kept regular files' names, likewise
};

// Reads the folder at path in one pass: its subfolders and the regular files for which keepFile
// says yes, symbolic links followed; answered runs once the folder is open, before its entries
// are read, and again each time more of them come. Names starting with "." are hidden and left
// out, as are FIFOs, devices, sockets and broken links; names are decoded by decodeFileName. The
// entry's type is taken from the folder where the file system gives it; only links and entries
// of unknown type cost a stat. At most maxFolderNames names are kept. A read that breaks off
// before the folder's end (its child killed or failing) gives ECANCELED and no names: never a
// part of the list as if it were the whole. Blocks as long as the file system does (a network
// share gone away blocks for good), so call it off the window's thread; the folder is read in a
// child process, so a call that never returns still lets the process end.
[[nodiscard]] FolderEntries readFolder(const QString &path, const std::function<void()> &answered,
    const std::function<bool(QStringView name)> &keepFile);

// What an error number of a file operation means, for the windows to say in their own words.
enum class FileErrorKind {
    Other,
    NotFound,
    NotAllowed,
    DiskFull,
    OverQuota,
    ReadOnly,
    TooLarge, // over the size limit for one file
    InputOutput,
    NotAFolder,
    IsAFolder,
    NotARegularFile, // a FIFO, socket or device where a file was wanted
    NoMedium,
    NotAnswering, // a file system that did not answer in time, or a share gone away
    CutShort, // a read that broke off before its end
};

// The kind of the error number error (errno here; ETIMEDOUT also for a file system that did not
// answer in time).
[[nodiscard]] FileErrorKind fileErrorKind(int error);

// The system's own words for the error number error, in the user's language where it has them.
[[nodiscard]] QString systemErrorWords(int error);

struct Volume
{
    QString root; // the folder the volume is mounted on
    QString name; // what to call it beside its root, often empty

    friend bool operator==(const Volume &, const Volume &) = default;
};

// The volumes a file manager shows as places (the rule is in mounttable_linux.h), the root first.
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
