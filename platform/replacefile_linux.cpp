// SPDX-License-Identifier: MIT
// Replacing a file so that a failure at any step leaves its old bytes: the new bytes go into a
// file of their own, are synced, and only then take the old file's name.
#include "platform.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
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

// A new file in folder for the new bytes: unnamed where the file system can (it vanishes with
// the process), else at temporary, a fixed name, so that a save that was killed leaves at most
// that one file, which the next save takes over.
int createNew(const QByteArray &folder, const QByteArray &temporary, mode_t mode, bool &unnamed)
{
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    unnamed = fd >= 0;
    if (unnamed || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    ::unlink(temporary.constData());
    return ::open(temporary.constData(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
}

} // namespace

std::optional<QByteArray> fileSystemName(const QString &path)
{
    // The system's calls end a name at its first NUL: "a.png", NUL, "junk" would name a.png.
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return std::nullopt;
    return encodeFileName(path);
}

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
    const QByteArray temporary = folder + "/." + name->sliced(slash + 1) + ".new";

    struct stat old
    {
    };
    const bool exists = ::stat(name->constData(), &old) == 0;
    // A file the user may not write stays as it is, although the folder might let it be
    // replaced.
    if (exists && ::faccessat(AT_FDCWD, name->constData(), W_OK, AT_EACCESS) != 0)
        return failure(errno);
    const mode_t mode = exists ? old.st_mode & 07777 : 0666;

    const FileSizeSignalHeld held;
    bool unnamed = false;
    Descriptor file(createNew(folder, temporary, mode, unnamed));
    if (!file.isOpen()) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM))
            return overwrite(*name, bytes);
        return failure(error);
    }
    bool named = !unnamed;
    int error = 0;
    // The umask applies to a new file; the file it replaces keeps its permissions.
    if (exists && ::fchmod(file.get(), mode) != 0)
        error = errno;
    if (!error)
        error = writeSynced(file.get(), bytes);
    if (!error && unnamed) {
        // A link cannot replace a file, so the complete file takes the fixed name first.
        ::unlink(temporary.constData());
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.get());
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporary.constData(), AT_SYMLINK_FOLLOW)
            != 0)
            error = errno;
        named = error == 0;
    }
    if (!error)
        error = file.close();
    if (!error && ::rename(temporary.constData(), name->constData()) != 0)
        error = errno;
    if (error) {
        if (named)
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
