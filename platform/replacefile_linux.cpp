// SPDX-License-Identifier: MIT
// Replacing a file so that a failure at any step leaves its old bytes: the new bytes go into a
// file of their own, are synced, and only then take the old file's name.
#include "platform.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

FileError failure(int number)
{
    return { number, qt_error_string(number) };
}

// A write past the process's file size limit (ulimit -f) raises SIGXFSZ, whose default ends the
// process. Held back on this thread, it leaves the write to fail with EFBIG, which the user can
// be told; the signal is then taken, so that it never arrives.
class FileSizeSignalHeld
{
public:
    FileSizeSignalHeld()
    {
        sigemptyset(&mSignal);
        sigaddset(&mSignal, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &mSignal, &mBefore);
    }
    ~FileSizeSignalHeld()
    {
        const timespec none {};
        while (sigtimedwait(&mSignal, nullptr, &none) == SIGXFSZ) { }
        pthread_sigmask(SIG_SETMASK, &mBefore, nullptr);
    }
    FileSizeSignalHeld(const FileSizeSignalHeld &) = delete;
    FileSizeSignalHeld &operator=(const FileSizeSignalHeld &) = delete;

private:
    sigset_t mSignal {};
    sigset_t mBefore {};
};

// A descriptor closed when it goes out of scope, unless close() has told how closing went.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : mFd(fd)
    { }
    ~Descriptor()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    [[nodiscard]] int get() const { return mFd; }
    [[nodiscard]] bool isOpen() const { return mFd >= 0; }
    // 0, or the error number of a close that failed (some file systems report write-back
    // errors only here).
    [[nodiscard]] int close() { return ::close(std::exchange(mFd, -1)) == 0 ? 0 : errno; }

private:
    int mFd;
};

// Writes bytes from the file's start and syncs them: 0, or the first step's error number.
int writeSynced(int fd, QByteArrayView bytes)
{
    off_t offset = 0;
    while (!bytes.isEmpty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), size_t(bytes.size()), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        bytes = bytes.sliced(written);
        offset += written;
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The file itself, for a folder that takes no new file: its bytes are overwritten, so a failure
// part way can leave a mix. Room for the new bytes is claimed first, so that a full disk or the
// size limit fails before anything of the old file changes.
FileError overwrite(const QByteArray &name, QByteArrayView bytes)
{
    Descriptor file(::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.isOpen())
        return failure(errno);
    struct stat status
    {
    };
    if (::fstat(file.get(), &status) != 0)
        return failure(errno);
    if (!S_ISREG(status.st_mode))
        return failure(EINVAL);
    // Two saves in place at once would mix their bytes: one waits for the other. Where the file
    // system has no locks, the save goes on without.
    while (::flock(file.get(), LOCK_EX) != 0 && errno == EINTR) { }
    if (!bytes.isEmpty() && ::fallocate(file.get(), 0, 0, bytes.size()) != 0 && errno != EOPNOTSUPP)
        return failure(errno);
    if (::ftruncate(file.get(), bytes.size()) != 0)
        return failure(errno);
    if (const int error = writeSynced(file.get(), bytes))
        return failure(error);
    if (const int error = file.close())
        return failure(error);
    return {};
}

// A hidden name beside the target's, random, so that two saves never pick the same one and a
// name someone else left there is passed over, not taken over.
QByteArray randomName(const QByteArray &folder, const QByteArray &base)
{
    return folder + "/." + base + "."
        + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

// Tries fresh random names until make takes one (it fails with EEXIST on a name in use): the
// name made, or none with errno set.
template <typename Make>
std::optional<QByteArray> makeUnderRandomName(
    const QByteArray &folder, const QByteArray &base, const Make &make)
{
    // A collision by chance is all but impossible; many in a row mean a folder gone wrong.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = randomName(folder, base);
        if (make(name))
            return name;
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

// A new file in folder for the new bytes: unnamed where the file system can, so that a save
// killed part way leaves nothing; else under a random name, which goes into name.
int createNew(const QByteArray &folder, const QByteArray &base, mode_t mode, QByteArray &name)
{
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    const std::optional<QByteArray> made
        = makeUnderRandomName(folder, base, [&fd, mode](const QByteArray &candidate) {
              fd = ::open(candidate.constData(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
              return fd >= 0;
          });
    if (made)
        name = *made;
    return fd;
}

// Gives the unnamed file fd a random name in folder: the name, or none with errno set.
std::optional<QByteArray> linkUnder(int fd, const QByteArray &folder, const QByteArray &base)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return makeUnderRandomName(folder, base, [&self](const QByteArray &candidate) {
        return ::linkat(
                   AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW)
            == 0;
    });
}

} // namespace

FileError replaceFile(const QString &path, QByteArrayView bytes)
{
    std::optional<QByteArray> name = fileSystemName(path);
    if (!name)
        return failure(ENOENT);
    // Through a symlink the file it names is replaced, not the link.
    if (const QString target = QFileInfo(path).canonicalFilePath(); !target.isEmpty())
        name = QFile::encodeName(target);
    const qsizetype slash = name->lastIndexOf('/');
    const QByteArray folder
        = slash < 0 ? QByteArray(".") : name->first(std::max(slash, qsizetype(1)));
    const QByteArray base = name->sliced(slash + 1);

    struct stat old
    {
    };
    const bool exists = ::stat(name->constData(), &old) == 0;
    // A FIFO, socket or device is no file of settings: a new file in its place would take a
    // device away from the whole system (a link to /dev/null, saved as root).
    if (exists && !S_ISREG(old.st_mode))
        return failure(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
    // A file the user may not write stays as it is, although the folder might let it be
    // replaced.
    if (exists && ::faccessat(AT_FDCWD, name->constData(), W_OK, AT_EACCESS) != 0)
        return failure(errno);
    const mode_t mode = exists ? old.st_mode & 07777 : 0666;

    const FileSizeSignalHeld held;
    QByteArray temporary;
    Descriptor file(createNew(folder, base, mode, temporary));
    if (!file.isOpen()) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM))
            return overwrite(*name, bytes);
        return failure(error);
    }
    int error = 0;
    // The umask applies to a new file; the file it replaces keeps its permissions.
    if (exists && ::fchmod(file.get(), mode) != 0)
        error = errno;
    if (!error)
        error = writeSynced(file.get(), bytes);
    // A link cannot replace a file, so the complete file takes a name of its own first.
    if (!error && temporary.isEmpty()) {
        if (const std::optional<QByteArray> linked = linkUnder(file.get(), folder, base))
            temporary = *linked;
        else
            error = errno;
    }
    if (!error)
        error = file.close();
    if (!error && ::rename(temporary.constData(), name->constData()) != 0)
        error = errno;
    if (error) {
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
        return failure(error);
    }
    // The new file is in place by now; a folder that cannot be synced changes nothing about
    // that, so it is no failure.
    const Descriptor folderHandle(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderHandle.isOpen())
        ::fsync(folderHandle.get());
    return {};
}

} // namespace platform
