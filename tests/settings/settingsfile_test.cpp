// SPDX-License-Identifier: MIT
#include "picturepath.h"
#include "platform.h"
#include "settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <cstddef>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using settings::Settings;

namespace {

// The marker differs from an empty file's bytes, so a file that cannot be opened fails a
// comparison instead of passing for an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Makes the file or empties it first; the bytes are flushed when the QFile closes on return. A
// failed check here marks the test as failed but returns from this helper alone, and the caller
// goes on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

constexpr uid_t nobody = 65534;

// Follows links, so for a symlink this is the status of its target. If the call fails the fields
// stay zero.
struct stat statusOf(const QString &path)
{
    struct stat status
    {
    };
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

// What makes a save fail besides ownership and mode. With None those two alone must do it.
enum class Fault { None, DiskFull, SizeLimit, ReadOnly };

enum class Kind { Fifo, Socket, NullDevice, Folder };

// How a save puts its bytes in place.
enum class Route { UnnamedFiles, RandomNames, InPlace };

// The file's bytes, read while no save in place writes it (one waits for the other's lock): a
// save in place is no atomic one, and a read in its middle would see it half done.
QByteArray readWhole(const QString &path)
{
    // A save that renames a new file over the path does not disturb this read: the open descriptor
    // still refers to the old file, which is whole.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    ::flock(file.handle(), LOCK_SH);
    // The lock goes when the file closes on return.
    return file.readAll();
}

// Makes a file of kind at path, as root where it must be.
bool makeNode(Kind kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Kind::Fifo:
        return ::mkfifo(name.constData(), 0666) == 0;
    case Kind::Socket: {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // A path of exactly the array's size is refused as well, so a zero byte is left to end it.
        if (size_t(name.size()) >= sizeof address.sun_path)
            return false;
        std::copy(name.begin(), name.end(), address.sun_path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The bind makes the node, and closing the socket does not remove it: a socket file stays
        // behind with nobody listening.
        const bool bound
            = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    case Kind::NullDevice:
        // A node of the test's own with /dev/null's numbers: a save that replaced it would take
        // nothing from the system.
        return ::mknod(name.constData(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    case Kind::Folder:
        return QDir().mkdir(path);
    }
    return false;
}

// Whether nobody or root owns the program folder and kivo.dat, and the file's mode. The saves
// run as nobody, as root passes every permission check.
struct Owners
{
    // False means root, who makes both the folder and the file.
    bool folderNobody = false;
    bool fileNobody = false;
    int fileMode = 0644;
};

// The effective user for the scope: the permission checks of file calls are then that user's.
class ActingAs
{
public:
    // Just the effective user changes. The real one stays root, which is what lets the destructor
    // switch back.
    explicit ActingAs(uid_t user) { QCOMPARE(::seteuid(user), 0); }
    ~ActingAs() { (void)::seteuid(0); }
    ActingAs(const ActingAs &) = delete;
    ActingAs &operator=(const ActingAs &) = delete;
};

// The process's file size limit (ulimit -f) for the scope.
class FileSizeLimit
{
public:
    // A write that would pass the limit fails with EFBIG and also raises SIGXFSZ, which ends the
    // process unless it is ignored, blocked or handled.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &mBefore);
        // The hard limit stays as it was, so the soft one can be raised again afterwards without
        // privileges.
        const rlimit limit { bytes, mBefore.rlim_max };
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &mBefore); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit mBefore {};
};

// A program folder on a 64 KiB tmpfs of the test's own, mounted in a mount namespace of the
// process's own, so nothing outside ever sees it and nothing stays mounted after the process.
// Needs root; isMounted() says whether it worked.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        // Static, so the process leaves the system's mount namespace once, however many folders
        // are made. The order matters: after the unshare, making the mounts private changes the
        // process's own copy, and a tmpfs mounted later does not spread back to the system's
        // namespace.
        static const bool ownNamespace = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
            && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        // The mode lets nobody pass through the mount point; the folder that QTemporaryDir makes,
        // which this covers, is open to its owner alone.
        mMounted = ownNamespace
            && ::mount("tmpfs", mountPoint().constData(), "tmpfs", 0, "size=64k,mode=0755") == 0;
    }
    // Runs before mRoot is destroyed, so the temporary folder is no longer a mount point when
    // QTemporaryDir removes it. The detaching unmount works even while a file there is still open.
    ~ScratchFolder()
    {
        if (mMounted)
            ::umount2(mountPoint().constData(), MNT_DETACH);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    [[nodiscard]] bool isMounted() const { return mMounted; }

    // Makes the program folder with kivo.dat holding bytes, owned as given; the folder's mode
    // is 0755, so only its owner may add files. Returns kivo.dat's path.
    QString prepare(const Owners &owners, const QByteArray &bytes)
    {
        // The path is known before the folder exists. It is returned empty if the folder cannot be
        // made, for instance on a second call.
        QString path = settings::settingsFilePath(folder());
        if (!QDir(mRoot.path()).mkdir(u"prog"_s))
            return {};
        writeAll(path, bytes);
        ::chmod(QFile::encodeName(path).constData(), mode_t(owners.fileMode));
        // The bytes are in place before the owners change. A folder of root's with a file of
        // nobody's is the case for saving in place: nobody can write the file but cannot add or
        // rename one beside it.
        if (owners.folderNobody)
            ::chown(QFile::encodeName(folder()).constData(), nobody, nobody);
        if (owners.fileNobody)
            ::chown(QFile::encodeName(path).constData(), nobody, nobody);
        return path;
    }

    // Takes every free block of the file system.
    void fill()
    {
        // Call it after prepare(), which needs room for the old bytes. The filler lies beside the
        // program folder, so entries() does not list it, and it keeps its blocks after it is
        // closed. Unbuffered, a write that finds no room shows at once and ends the loop; 64 KiB
        // are at most 16 such blocks.
        QFile filler(mRoot.filePath(u"filler"_s));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) { }
    }

    // The kernel refuses this while a file there is open for writing, so what prepare() and fill()
    // opened must be closed by now, as it is.
    [[nodiscard]] bool remountReadOnly()
    {
        return ::mount(nullptr, mountPoint().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr)
            == 0;
    }

    // Every name in the program folder, hidden ones included.
    [[nodiscard]] QStringList entries() const
    {
        // System brings in FIFOs, sockets, devices and broken links, so whatever a save leaves
        // behind shows.
        return QDir(folder()).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    [[nodiscard]] QString folder() const { return mRoot.filePath(u"prog"_s); }
    [[nodiscard]] QByteArray mountPoint() const { return QFile::encodeName(mRoot.path()); }

    QTemporaryDir mRoot;
    bool mMounted = false;
};

// From here on, this process's every open of an unnamed file (O_TMPFILE) fails as on a file
// system that cannot make one, through a seccomp filter that cannot be taken back: for a child.
bool refuseUnnamedFiles()
{
    // The flags are openat's third argument; their low word comes first on a little-endian
    // machine.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, __O_TMPFILE, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
    };
    // How the program runs: for a call other than openat the first jump skips two steps, to the
    // allow. For openat the flags are loaded, and if the __O_TMPFILE bit is set the second jump
    // skips the allow and lands on the error.
    const sock_fprog filter { static_cast<unsigned short>(std::size(program)), program };
    // Without root's privileges a filter is taken just after no_new_privs is set, so that comes
    // first. The open at the end proves that the filter works: it must fail, and with the filter's
    // own error.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0
        && ::open("/", O_TMPFILE | O_WRONLY, 0600) < 0 && errno == EOPNOTSUPP;
}

} // namespace

// Qt Test keeps column values in QVariants, which need these types declared, and the macro must
// stand outside any namespace.
Q_DECLARE_METATYPE(Settings)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Owners)
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Route)

class SettingsFileTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a _data slot before the slot it is named after, then runs that slot once for
    // each row.
    void shouldSplitLinesByTheReadingRules_data();
    void shouldSplitLinesByTheReadingRules();
    void shouldGiveTheSameValuesWhateverTheChunking();
    void shouldCutALongLineAndStillFindEveryLineEnd_data();
    void shouldCutALongLineAndStillFindEveryLineEnd();
    void shouldReadASparseFileAsItsBytes_data();
    void shouldReadASparseFileAsItsBytes();
    void shouldWriteExactBytes_data();
    void shouldWriteExactBytes();
    void shouldReadBackWhatWasWritten();
    void shouldReadEmptyValuesFromWhatIsNoRegularFile();
    void shouldReplaceALongerFileWhole();
    void shouldKeepTheOldBytesWhenASaveFails_data();
    void shouldKeepTheOldBytesWhenASaveFails();
    void shouldWriteInPlaceWhereTheFolderTakesNoNewFile();
    void shouldKeepPermissionsAndLeaveNothingBehind();
    void shouldLeaveWhatIsNoRegularFile_data();
    void shouldLeaveWhatIsNoRegularFile();
    void shouldNeverCrossSavesAtTheSameTime_data();
    void shouldNeverCrossSavesAtTheSameTime();
    void shouldSaveBesideAnotherUsersLeftover();
    void shouldNameNoFileWithANul();
    void shouldPlaceTheFileInTheProgramFolder_data();
    void shouldPlaceTheFileInTheProgramFolder();
    void shouldResolvePicturePaths_data();
    void shouldResolvePicturePaths();
};

// The first line is the speech and the last one the picture path; with a single line there is no
// picture path. CR or CR LF ends a line, LF alone does not, and a line end at the end of the file
// starts no further line.
void SettingsFileTest::shouldSplitLinesByTheReadingRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("speech");
    QTest::addColumn<QString>("picture");

    QTest::newRow("empty file") << QByteArray() << QString() << QString();
    QTest::newRow("as written") << QByteArray("Hello\r\n/p/a.bmp\r\n") << u"Hello"_s
                                << u"/p/a.bmp"_s;
    QTest::newRow("one line, no line end") << QByteArray("Hello") << u"Hello"_s << QString();
    QTest::newRow("one line with its line end")
        << QByteArray("Hello\r\n") << u"Hello"_s << QString();
    QTest::newRow("empty speech line keeps the picture")
        << QByteArray("\r\n/p/a.bmp\r\n") << QString() << u"/p/a.bmp"_s;
    QTest::newRow("both empty") << QByteArray("\r\n\r\n") << QString() << QString();
    QTest::newRow("picture path is the last line")
        << QByteArray("a\r\nb\r\nc\r\n") << u"a"_s << u"c"_s;
    // Three lines, "a", "b" and an empty one, and the last wins even when it is empty.
    QTest::newRow("extra empty line at the end empties the picture path")
        << QByteArray("a\r\nb\r\n\r\n") << u"a"_s << QString();
    QTest::newRow("LF alone is an ordinary character")
        << QByteArray("a\nb\n") << u"a\nb\n"_s << QString();
    QTest::newRow("CR alone ends a line") << QByteArray("a\rb") << u"a"_s << u"b"_s;
    QTest::newRow("CR CR LF: an empty line between") << QByteArray("a\r\r\nb") << u"a"_s << u"b"_s;
    QTest::newRow("LF CR: the LF stays in the line") << QByteArray("a\n\rb") << u"a\n"_s << u"b"_s;
    QTest::newRow("spaces are kept") << QByteArray("  \r\n x \r\n") << u"  "_s << u" x "_s;
    QTest::newRow("UTF-8 text") << QByteArray("おはよう\r\n/写真/朝.jpg\r\n") << u"おはよう"_s
                                << u"/写真/朝.jpg"_s;
    // The literal is split because b is a hex digit: joined, it would become part of the escape
    // before it.
    QTest::newRow("invalid bytes decode to U+FFFD") << QByteArray("a\xff"
                                                                  "b\r\n")
                                                    << u"a\uFFFDb"_s << QString();
    QTest::newRow("a byte-order mark from another editor is no text")
        << QByteArray("\xef\xbb\xbfHi\r\n") << u"Hi"_s << QString();
    // One leading mark is dropped from the first line and one from the last, not just one from the
    // file. The speech keeps one of its two; the path keeps the second at its start and the one at
    // its end.
    QTest::newRow("a U+FEFF after the mark is text")
        << QByteArray("\xef\xbb\xbf\xef\xbb\xbf\r\n\xef\xbb\xbf\xef\xbb\xbf/p\xef\xbb\xbf\r\n")
        << u"\uFEFF"_s << u"\uFEFF/p\uFEFF"_s;
}

void SettingsFileTest::shouldSplitLinesByTheReadingRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, speech);
    QFETCH(QString, picture);

    const Settings read = settings::parseSettings(bytes);
    QCOMPARE(read.speechLine, speech);
    QCOMPARE(read.picturePath, picture);
}

void SettingsFileTest::shouldGiveTheSameValuesWhateverTheChunking()
{
    // A CR LF split between two reads must still count as one line end, and a multibyte
    // character split between two reads must still decode.
    const QByteArray bytes("\xe6\x9c\x9d\r\n\r\nx\ry\r\n/p/\xe5\x86\x99.jpg\r\n");
    const Settings whole = settings::parseSettings(bytes);
    // The first and the last cut feed an empty piece, which must change nothing. Cuts 1 and 2 fall
    // inside the first character, and cut 4 falls between its line's CR and LF.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        settings::SettingsReader reader;
        reader.feed(QByteArrayView(bytes).first(cut));
        reader.feed(QByteArrayView(bytes).sliced(cut));
        QCOMPARE(reader.finish(), whole);
    }
    // Compared with fixed values too, as the loop alone would pass if both ways of reading were
    // wrong alike.
    QCOMPARE(whole, (Settings { u"朝"_s, u"/p/写.jpg"_s }));
}

void SettingsFileTest::shouldCutALongLineAndStillFindEveryLineEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Settings>("read");

    // Counted in bytes of the line, without its line end. For the plain letters used here that is
    // also the count of characters.
    const qsizetype cap = settings::SettingsReader::maxLineBytes;
    const QByteArray full(cap, 'x');
    QTest::newRow("a line of the cap stays whole") << full + "\r\n/p\r\n"
                                                   << Settings { QString(cap, u'x'), u"/p"_s };
    QTest::newRow("a longer line is cut; the next line is still the picture path") << full
            + "yyy\r\n/p\r\n" << Settings { QString(cap, u'x'), u"/p"_s };
    // The character takes three bytes and its first is the last byte within the cap. The whole of
    // it is dropped, so the line ends after cap - 1 letters and no U+FFFD stands for the piece.
    QTest::newRow("a character across the cap goes whole") << full.first(cap - 1)
            + "あ\r\n/p\r\n" << Settings { QString(cap - 1, u'x'), u"/p"_s };
    QTest::newRow("the last line wins after a cut one")
        << "s\r\n" + QByteArray(3 * cap, 'y') + "\r\n/last" << Settings { u"s"_s, u"/last"_s };
    QTest::newRow("a cut last line")
        << "s\r\n/a\r" + full + "zz" << Settings { u"s"_s, QString(cap, u'x') };
}

void SettingsFileTest::shouldCutALongLineAndStillFindEveryLineEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Settings, read);

    const qsizetype cap = settings::SettingsReader::maxLineBytes;
    // Seven puts the borders at odd places; the three sizes around the cap end a chunk just
    // before, at and just after the point where a long first line is cut; the last size feeds
    // everything in one piece.
    for (const qsizetype chunk : { qsizetype(7), cap - 1, cap, cap + 1, bytes.size() }) {
        settings::SettingsReader reader;
        for (qsizetype at = 0; at < bytes.size(); at += chunk)
            reader.feed(QByteArrayView(bytes).sliced(at, std::min(chunk, bytes.size() - at)));
        QCOMPARE(reader.finish(), read);
    }
}

void SettingsFileTest::shouldReadASparseFileAsItsBytes_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    const QByteArray full(settings::SettingsReader::maxLineBytes + 10, 'x');
    // The line is past the cap before the hole begins, so neither the zeros nor "tail" reach a
    // value, yet the line end after them must still be found for /pic to be the picture path.
    QTest::newRow("a hole in a full line") << "s\r\n" + full << QByteArray("tail\r\n/pic\r\n");
    // The CR has ended its line, and the hole stands between it and the LF. The two are no pair,
    // and the LF is an ordinary character of the last line.
    QTest::newRow("a hole that starts a line") << QByteArray("s\r\n/a\r") << QByteArray("\n/p");
    QTest::newRow("a hole to the end") << "s\r\n" + full << QByteArray();
    QTest::newRow("a hole in a short line") << QByteArray("s\r\nab") << QByteArray("c\r\n");
}

void SettingsFileTest::shouldReadASparseFileAsItsBytes()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    // The hole reads as zero bytes, which the reader takes like any others.
    const qint64 hole = qint64(8) * 1024 * 1024;
    QTemporaryDir folder;
    const QString path = folder.filePath(u"kivo.dat"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(before), before.size());
    // Growing the file writes no bytes, which leaves a hole where the file system can hold one. In
    // the row with nothing after it, this alone gives the file its length.
    QVERIFY(file.resize(before.size() + hole));
    QVERIFY(file.seek(before.size() + hole));
    QCOMPARE(file.write(after), after.size());
    // The bytes must be out of the QFile's buffer before the path is read through another
    // descriptor.
    file.close();
    // The same bytes parsed from memory are the measure, so a reader that skips over holes must
    // still give what reading the zeros would.
    QCOMPARE(settings::readSettingsFile(path).settings,
        settings::parseSettings(before + QByteArray(hole, '\0') + after));
}

void SettingsFileTest::shouldWriteExactBytes_data()
{
    QTest::addColumn<QString>("speech");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("both empty: four bytes") << QString() << QString() << QByteArray("\r\n\r\n");
    QTest::newRow("values unchanged, CR LF after each")
        << u" Hello & bye "_s << u"/home/u/a b.jpg"_s
        << QByteArray(" Hello & bye \r\n/home/u/a b.jpg\r\n");
    // CR LF counts as one break and gives one space, so "a", "b", "c" and "d" end up one space
    // apart.
    QTest::newRow("line breaks in a value become spaces")
        << u"a\r\nb\rc\nd"_s << u"/p/\n.jpg"_s << QByteArray("a b c d\r\n/p/ .jpg\r\n");
    QTest::newRow("UTF-8, no byte-order mark")
        << u"良い一日を"_s << u"/写真/朝.jpg"_s << QByteArray("良い一日を\r\n/写真/朝.jpg\r\n");
    // A reader drops one leading mark from a line, so a value that starts with U+FEFF gets one
    // more in front. The speech here starts with two on disk, and reading it back leaves the one
    // it had.
    QTest::newRow("a leading U+FEFF goes after a mark, any other as it is")
        << u"\uFEFFa\uFEFF"_s << u"\uFEFF\uFEFF/p"_s
        << QByteArray("\xef\xbb\xbf\xef\xbb\xbf"
                      "a\xef\xbb\xbf\r\n"
                      "\xef\xbb\xbf\xef\xbb\xbf\xef\xbb\xbf/p\r\n");
    QTest::newRow("U+FEFF inside a value: no mark")
        << u"a\uFEFF"_s << u"/\uFEFF"_s << QByteArray("a\xef\xbb\xbf\r\n/\xef\xbb\xbf\r\n");
}

void SettingsFileTest::shouldWriteExactBytes()
{
    QFETCH(QString, speech);
    QFETCH(QString, picture);
    QFETCH(QByteArray, bytes);

    QTemporaryDir folder;
    const QString path = settings::settingsFilePath(folder.path());
    const settings::WriteResult result = settings::writeSettingsFile(path, { speech, picture });
    QVERIFY2(result.ok, qPrintable(result.reason));
    QVERIFY(result.reason.isEmpty());
    QCOMPARE(readAll(path), bytes);
    // Hidden files are listed too, so a temporary file left by the save would show.
    QCOMPARE(
        QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"kivo.dat"_s });
}

void SettingsFileTest::shouldReadBackWhatWasWritten()
{
    QTemporaryDir folder;
    const QString path = settings::settingsFilePath(folder.path());
    // The saves go to one path, so from the second on they replace a file. The values starting
    // with U+FEFF come back whole just if writer and reader agree on the extra mark.
    for (const Settings &written : { Settings { u"空の写真"_s, QString() },
             Settings { QString(), u"/p/a.jpg"_s }, Settings { u"\uFEFF"_s, u"\uFEFF"_s },
             Settings { u"\uFEFF\uFEFFHi"_s, u"\uFEFF/p/a.jpg"_s } }) {
        QVERIFY(settings::writeSettingsFile(path, written).ok);
        QCOMPARE(settings::readSettingsFile(path).settings, written);
    }
}

void SettingsFileTest::shouldReadEmptyValuesFromWhatIsNoRegularFile()
{
    QTemporaryDir folder;
    const QString path = settings::settingsFilePath(folder.path());
    // Missing is no error: the first start of all.
    const settings::SettingsRead missing = settings::readSettingsFile(path);
    QCOMPARE(missing.settings, Settings {});
    QCOMPARE(missing.error, 0);

    QVERIFY(QDir(folder.path()).mkdir(u"kivo.dat"_s));
    QCOMPARE(settings::readSettingsFile(path).settings, Settings {});
    // Out of the way, as the FIFO takes the same name.
    QVERIFY(QDir(folder.path()).rmdir(u"kivo.dat"_s));

    // Opening a FIFO for reading would wait for a writer for ever.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QCOMPARE(settings::readSettingsFile(path).settings, Settings {});
    QVERIFY(QFile::remove(path));

    // A symlink to a regular file is read through.
    writeAll(folder.filePath(u"real.dat"_s), "Hi\r\n/a.jpg\r\n");
    QVERIFY(QFile::link(folder.filePath(u"real.dat"_s), path));
    QCOMPARE(settings::readSettingsFile(path).settings, (Settings { u"Hi"_s, u"/a.jpg"_s }));
}

void SettingsFileTest::shouldReplaceALongerFileWhole()
{
    QTemporaryDir folder;
    const QString path = settings::settingsFilePath(folder.path());
    // Were the new bytes written over the start of the old ones without cutting the file, its tail
    // would stay and "more" would be read as the picture path.
    writeAll(path, QByteArray(100000, 'x') + "\r\nold\r\nmore\r\n");
    QVERIFY(settings::writeSettingsFile(path, { u"a"_s, u"b"_s }).ok);
    QCOMPARE(readAll(path), QByteArray("a\r\nb\r\n"));
}

void SettingsFileTest::shouldKeepTheOldBytesWhenASaveFails_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<Owners>("owners");
    QTest::addColumn<int>("error");

    // Nobody owns both the folder and the file, so permissions allow the save and the fault alone
    // can stop it.
    const Owners ours { true, true, 0644 };
    QTest::newRow("full disk") << Fault::DiskFull << ours << ENOSPC;
    QTest::newRow("file size limit") << Fault::SizeLimit << ours << EFBIG;
    QTest::newRow("read-only file system") << Fault::ReadOnly << ours << EROFS;
    // Renaming a new file over this one needs no right to write the old one, just the folder. The
    // error expected here means that the save respects the file's own mode all the same.
    QTest::newRow("read-only file in a folder the user may write")
        << Fault::None << Owners { true, true, 0444 } << EACCES;
    QTest::newRow("locked folder, file the user may not write")
        << Fault::None << Owners { false, false, 0644 } << EACCES;
    // No new file can be made here, so the save must write over the one good copy. It has to find
    // out that there is no room before it harms the old bytes.
    QTest::newRow("locked folder, writable file, full disk")
        << Fault::DiskFull << Owners { false, true, 0644 } << ENOSPC;
    QTest::newRow("locked folder, writable file, file size limit")
        << Fault::SizeLimit << Owners { false, true, 0644 } << EFBIG;
}

void SettingsFileTest::shouldKeepTheOldBytesWhenASaveFails()
{
    QFETCH(Fault, fault);
    QFETCH(Owners, owners);
    QFETCH(int, error);

    ScratchFolder scratch;
    if (!scratch.isMounted())
        QSKIP("needs root, to mount a file system of its own");
    const QByteArray old("old line\r\n/old.jpg\r\n");
    const QString path = scratch.prepare(owners, old);
    // Both faults come after prepare(), which has to write the old file first.
    if (fault == Fault::DiskFull)
        scratch.fill();
    if (fault == Fault::ReadOnly)
        QVERIFY(scratch.remountReadOnly());
    // Declared outside the scope, so the checks run as root again and without the size limit,
    // which would also hit a test log written to a file.
    settings::WriteResult result;
    {
        const ActingAs user(nobody);
        // Eight bytes are fewer than the 20 of the old file and far fewer than the new text.
        const FileSizeLimit limit(fault == Fault::SizeLimit ? 8 : RLIM_INFINITY);
        // More than a block, so that written in place too it needs room.
        result = settings::writeSettingsFile(path, { QString(5000, u'n'), u"/new.jpg"_s });
    }
    QVERIFY(!result.ok);
    QCOMPARE(result.error, error);
    QCOMPARE(result.reason, qt_error_string(error));
    QCOMPARE(readAll(path), old);
    // The temporary file of a failed save must be gone as well.
    QCOMPARE(scratch.entries(), QStringList { u"kivo.dat"_s });
}

void SettingsFileTest::shouldWriteInPlaceWhereTheFolderTakesNoNewFile()
{
    ScratchFolder scratch;
    if (!scratch.isMounted())
        QSKIP("needs root, to mount a file system of its own");
    // Longer than the old file, then shorter: nothing of the old bytes may stay.
    const QString path = scratch.prepare({ false, true, 0640 }, "old\r\n/o.jpg\r\n");
    // The same inode afterwards proves that the file was written and not replaced.
    const ino_t inode = statusOf(path).st_ino;
    // Declared after scratch and so destroyed before it: the process is root again when the file
    // system is unmounted.
    const ActingAs user(nobody);
    for (const Settings &values : { Settings { u"a longer line"_s, u"/a/longer/path.jpg"_s },
             Settings { u"b"_s, u"/b.jpg"_s } }) {
        const settings::WriteResult result = settings::writeSettingsFile(path, values);
        QVERIFY2(result.ok, qPrintable(result.reason));
        QCOMPARE(result.error, 0);
        QCOMPARE(readAll(path), settings::serializeSettings(values));
    }
    QCOMPARE(statusOf(path).st_ino, inode);
    // The mask takes off the file type and keeps the permission bits.
    QCOMPARE(statusOf(path).st_mode & 07777, 0640u);
    QCOMPARE(scratch.entries(), QStringList { u"kivo.dat"_s });
}

void SettingsFileTest::shouldKeepPermissionsAndLeaveNothingBehind()
{
    QTemporaryDir folder;
    const QString path = settings::settingsFilePath(folder.path());
    writeAll(path, "old\r\n");
    // Narrower than what a new file commonly gets, so a replacement that did not take over the old
    // mode would show.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    // Whoever left a file under the name an earlier version saved through, it is not ours to
    // take: it stays as it is, and the save goes on beside it.
    writeAll(folder.filePath(u".kivo.dat.new"_s), "half a sa");
    QVERIFY(settings::writeSettingsFile(path, { u"a"_s, u"b"_s }).ok);
    QCOMPARE(readAll(path), QByteArray("a\r\nb\r\n"));
    QCOMPARE(statusOf(path).st_mode & 07777, 0600u);
    QCOMPARE(readAll(folder.filePath(u".kivo.dat.new"_s)), QByteArray("half a sa"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
        (QStringList { u".kivo.dat.new"_s, u"kivo.dat"_s }));
}

// A save must refuse these, not replace them or write into them. A null device would take the
// bytes without an error, and the text would be lost though the save seemed to succeed.
void SettingsFileTest::shouldLeaveWhatIsNoRegularFile_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<bool>("lockedFolder");

    const std::pair<const char *, Kind> kinds[] = { { "FIFO", Kind::Fifo },
        { "socket", Kind::Socket }, { "device", Kind::NullDevice }, { "folder", Kind::Folder } };
    for (const auto &[name, kind] : kinds) {
        QTest::addRow("%s", name) << kind << false << false;
        QTest::addRow("%s through a link", name) << kind << true << false;
    }
    // Where the folder takes no new file, the file would be written in place.
    QTest::newRow("FIFO in a locked folder") << Kind::Fifo << false << true;
    QTest::newRow("device through a link in a locked folder") << Kind::NullDevice << true << true;
}

void SettingsFileTest::shouldLeaveWhatIsNoRegularFile()
{
    QFETCH(Kind, kind);
    QFETCH(bool, throughLink);
    QFETCH(bool, lockedFolder);

    // The other kinds can be made by an ordinary user, so those rows run without root.
    if ((kind == Kind::NullDevice || lockedFolder) && ::geteuid() != 0)
        QSKIP("needs root, to make a device or act as another user");
    QTemporaryDir folder;
    // QTemporaryDir makes a folder for its owner alone. With 0755 nobody can reach the file but
    // cannot add one.
    QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    // Without a link the target is kivo.dat itself; with one, kivo.dat is the link.
    const QString target = folder.filePath(throughLink ? u"target"_s : u"kivo.dat"_s);
    QVERIFY(makeNode(kind, target));
    // Nobody may write the node, so the refusal must come from what it is and not from a missing
    // permission.
    if (lockedFolder)
        QCOMPARE(::chown(QFile::encodeName(target).constData(), nobody, nobody), 0);
    const QString path = settings::settingsFilePath(folder.path());
    if (throughLink)
        QVERIFY(QFile::link(target, path));
    const struct stat before = statusOf(target);
    const QStringList names
        = QDir(folder.path())
              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    settings::WriteResult result;
    {
        // Optional, as one row in two kinds of folder needs another user. The scope ends it before
        // the checks and the removal of the folder.
        std::optional<ActingAs> user;
        if (lockedFolder)
            user.emplace(nobody);
        result = settings::writeSettingsFile(path, { u"x"_s, u"/p.jpg"_s });
    }
    QVERIFY(!result.ok);
    QCOMPARE(result.error, kind == Kind::Folder ? EISDIR : EINVAL);
    const struct stat after = statusOf(target);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    // For a device these are its numbers, so a node of another device in its place would show.
    QCOMPARE(after.st_rdev, before.st_rdev);
    // Renaming a new file over the path would have replaced the link itself.
    QCOMPARE(QFileInfo(path).isSymLink(), throughLink);
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        names);
}

void SettingsFileTest::shouldNeverCrossSavesAtTheSameTime_data()
{
    QTest::addColumn<Route>("route");
    QTest::newRow("unnamed new files") << Route::UnnamedFiles;
    QTest::newRow("a file system without them: random names") << Route::RandomNames;
    QTest::newRow("a folder that takes no new file: in place") << Route::InPlace;
}

void SettingsFileTest::shouldNeverCrossSavesAtTheSameTime()
{
    QFETCH(Route, route);

    if (route == Route::InPlace && ::geteuid() != 0)
        QSKIP("needs root, to act as another user");
    QTemporaryDir folder;
    const QString path = settings::settingsFilePath(folder.path());
    // Far apart in length, so that a file torn or mixed from the two would show.
    const auto valuesOf = [](char saver, int save) {
        // Saver a's 17th save is 3000 letters a followed by 17, with the path /p/a; saver b's has
        // ten letters b. A text thus tells its saver and its save number, which the checks below
        // rely on.
        return Settings { QString(saver == 'a' ? 3000 : 10, QChar::fromLatin1(saver))
                + QString::number(save),
            u"/p/"_s + QChar::fromLatin1(saver) };
    };
    // A valid text is there before the first read.
    QVERIFY(settings::writeSettingsFile(path, valuesOf('b', 0)).ok);
    // Root's folder, nobody's file.
    QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    // With the folder still root's, the savers running as nobody have no other way than to write
    // in place.
    if (route == Route::InPlace)
        QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    const ino_t inode = statusOf(path).st_ino;
    // Held open, the first file keeps its inode number: a file system may give a freed number to
    // a later file, which would look like a save in place.
    QFile first(path);
    QVERIFY(first.open(QIODevice::ReadOnly));

    // Each saver checks that a save said to have succeeded is in place: after it, the file
    // holds that save's text or the other saver's, never an older one of its own.
    constexpr int savesEach = 1500;
    // A saver's exit codes: 0 for success, 1 for a failed save, 2 for an older text of its own
    // found after a save, 3 for a refused filter, 4 for a user that could not be changed.
    constexpr int noFilter = 3;
    pid_t savers[2] = {};
    for (int i = 0; i < 2; ++i) {
        const char saver = "ab"[i];
        savers[i] = ::fork();
        QVERIFY(savers[i] >= 0);
        // The parent goes on to the next fork; what follows in the loop is the child's. The child
        // leaves through _exit, so it does not run the rest of the test or the parent's exit
        // handlers.
        if (savers[i] > 0)
            continue;
        // Done in the child because the filter stays for the life of the process.
        if (route == Route::RandomNames && !refuseUnnamedFiles())
            ::_exit(noFilter);
        if (route == Route::InPlace && ::seteuid(nobody) != 0)
            ::_exit(4);
        for (int save = 1; save <= savesEach; ++save) {
            const Settings values = valuesOf(saver, save);
            const settings::WriteResult result = settings::writeSettingsFile(path, values);
            if (!result.ok) {
                qWarning("saver %c, save %d: %s", saver, save, qPrintable(result.reason));
                ::_exit(1);
            }
            const Settings read = settings::parseSettings(readWhole(path));
            // The path tells whose text it is. The other saver's is fine, as it may have saved in
            // between; one's own must be from this very save.
            if (read.picturePath == values.picturePath && read != values)
                ::_exit(2);
        }
        ::_exit(0);
    }

    // Meanwhile every read finds one save's whole text.
    int reads = 0;
    QByteArray mixed;
    int status[2] = {};
    for (bool running = true; running;) {
        const QByteArray bytes = readWhole(path);
        const Settings read = settings::parseSettings(bytes);
        // An empty line gives a question mark, for which no expected text matches, so an emptied
        // file counts as mixed.
        const char saver = read.speechLine.isEmpty() ? '?' : read.speechLine.front().toLatin1();
        // The number follows the letters. Where a torn text has none this is 0, and the comparison
        // below fails on the rest of the bytes.
        const int save = read.speechLine.mid(saver == 'a' ? 3000 : 10).toInt();
        // The text is built again from the saver and the number and compared byte for byte. The
        // first bad one is kept for the message.
        if (bytes != settings::serializeSettings(valuesOf(saver, save)) && mixed.isEmpty())
            mixed = bytes;
        ++reads;
        // A wait that returns 0 means that the saver still runs. Once it has ended its entry
        // becomes 0, so it is not waited for twice, and the loop stops when both are through.
        running = false;
        for (int i = 0; i < 2; ++i)
            if (savers[i] > 0 && ::waitpid(savers[i], &status[i], WNOHANG) == 0)
                running = true;
            else
                savers[i] = 0;
    }
    // Checked before the statuses are compared, so a system without such filters skips the row
    // instead of failing it.
    if (WEXITSTATUS(status[0]) == noFilter || WEXITSTATUS(status[1]) == noFilter)
        QSKIP("this system refuses a seccomp filter");
    // Zero means a normal exit with code 0; a saver killed by a signal has another status.
    QCOMPARE(status[0], 0);
    QCOMPARE(status[1], 0);
    QVERIFY2(mixed.isEmpty(), mixed.left(80).constData());
    // More than one read means that the file was read again while a saver still ran.
    QVERIFY(reads > 1);
    // Which saver finishes last is open, but the text must be the last save of one of them.
    const Settings last = settings::readSettingsFile(path).settings;
    QVERIFY(last == valuesOf('a', savesEach) || last == valuesOf('b', savesEach));
    // Shows that the row took the route it is named after: the same inode in place, another one
    // after a replacement.
    QCOMPARE(statusOf(path).st_ino == inode, route == Route::InPlace);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
        QStringList { u"kivo.dat"_s });
}

void SettingsFileTest::shouldSaveBesideAnotherUsersLeftover()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to act as two users");
    // A folder every user may write, where only a file's owner may remove or replace it.
    QTemporaryDir root;
    QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    QVERIFY(QDir(root.path()).mkdir(u"shared"_s));
    const QString folder = root.filePath(u"shared"_s);
    // Set by chmod, since the mode a folder is made with is narrowed by the umask.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    const QString path = settings::settingsFilePath(folder);
    writeAll(path, "old\r\n");
    // In a sticky folder nobody may replace this file because nobody owns it, while the leftover
    // is out of reach.
    QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    // Root's, so the saver may not remove it.
    const QString leftover = folder + u"/.kivo.dat.new"_s;
    writeAll(leftover, "root's");

    const Settings values { u"a"_s, u"/b.jpg"_s };
    settings::WriteResult result;
    {
        const ActingAs user(nobody);
        result = settings::writeSettingsFile(path, values);
    }
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(readAll(path), settings::serializeSettings(values));
    QCOMPARE(readAll(leftover), QByteArray("root's"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
        (QStringList { u".kivo.dat.new"_s, u"kivo.dat"_s }));
}

void SettingsFileTest::shouldNameNoFileWithANul()
{
    QTemporaryDir folder;
    const QString cut = folder.filePath(u"pic.dat"_s);
    writeAll(cut, "Hi\r\n");
    // As a C string this name would end at the NUL and mean pic.dat, which exists. Reading it
    // would give "Hi" and saving to it would overwrite a file the caller did not name.
    const QString withNul = cut + QChar(u'\0') + u"junk"_s;
    QCOMPARE(settings::readSettingsFile(withNul).settings, Settings {});
    const settings::WriteResult result = settings::writeSettingsFile(withNul, { u"x"_s, {} });
    QVERIFY(!result.ok);
    QCOMPARE(readAll(cut), QByteArray("Hi\r\n"));
    QCOMPARE(platform::fileSystemName(withNul), std::nullopt);
    // A name without a NUL comes back in the file system's encoding, so the refusal is for the NUL
    // alone.
    QCOMPARE(platform::fileSystemName(cut), std::optional(QFile::encodeName(cut)));
}

void SettingsFileTest::shouldPlaceTheFileInTheProgramFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");

    QTest::newRow("below the root") << u"/opt/kivo"_s << u"/opt/kivo/kivo.dat"_s;
    // The separator is added whatever the folder ends in. On Linux the doubled one names the same
    // file.
    QTest::newRow("root doubles the separator") << u"/"_s << u"//kivo.dat"_s;
}

void SettingsFileTest::shouldPlaceTheFileInTheProgramFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QCOMPARE(settings::settingsFilePath(folder), path);
}

// A value without a slash is joined to the folder; one that holds a slash anywhere is left as it
// is, even when it is relative.
void SettingsFileTest::shouldResolvePicturePaths_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("resolved");

    const QString prog = u"/opt/kivo"_s;
    QTest::newRow("bare name joined") << prog << u"pic.bmp"_s << u"/opt/kivo/pic.bmp"_s;
    // An empty value has no slash either, so it is joined like a bare name and gives a folder, not
    // a file.
    QTest::newRow("empty gives the folder and a separator") << prog << QString() << u"/opt/kivo/"_s;
    QTest::newRow("absolute unchanged") << prog << u"/home/u/pic.bmp"_s << u"/home/u/pic.bmp"_s;
    QTest::newRow("relative with a separator unchanged")
        << prog << u"pics/a.jpg"_s << u"pics/a.jpg"_s;
    QTest::newRow("folder ending in a separator unchanged")
        << prog << u"/opt/kivo/"_s << u"/opt/kivo/"_s;
    QTest::newRow("backslash is an ordinary character here")
        << prog << u"C:\\pic.bmp"_s << u"/opt/kivo/C:\\pic.bmp"_s;
    // U+FF0F looks like a slash but is another character, so the name counts as a bare one.
    QTest::newRow("full-width solidus is no separator")
        << prog << u"a\uFF0Fb.jpg"_s << u"/opt/kivo/a\uFF0Fb.jpg"_s;
    QTest::newRow("root joins with two separators") << u"/"_s << u"pic.bmp"_s << u"//pic.bmp"_s;
}

void SettingsFileTest::shouldResolvePicturePaths()
{
    QFETCH(QString, folder);
    QFETCH(QString, picture);
    QFETCH(QString, resolved);
    // The picture comes first here, the other way round than in the columns. Both are strings, so
    // swapping them would still compile.
    QCOMPARE(settings::resolvePicturePath(picture, folder), resolved);
}

QTEST_GUILESS_MAIN(SettingsFileTest)
#include "settingsfile_test.moc"
