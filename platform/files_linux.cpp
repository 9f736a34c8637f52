// SPDX-License-Identifier: MIT
#include "platform.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<QByteArray> fileSystemName(const QString &path)
{
    // The system's calls end a name at its first NUL: "a.png", NUL, "junk" would name a.png.
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return std::nullopt;
    return encodeFileName(path);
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

} // namespace platform
