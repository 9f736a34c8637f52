// SPDX-License-Identifier: MIT
#include "platform.h"

#include <cerrno>
#include <cstring>

namespace platform {

FileErrorKind fileErrorKind(int error)
{
    switch (error) {
    case ENOENT:
        return FileErrorKind::NotFound;
    case EACCES:
    case EPERM:
        return FileErrorKind::NotAllowed;
    case ENOSPC:
        return FileErrorKind::DiskFull;
    case EDQUOT:
        return FileErrorKind::OverQuota;
    case EROFS:
        return FileErrorKind::ReadOnly;
    case EFBIG:
        return FileErrorKind::TooLarge;
    case EIO:
        return FileErrorKind::InputOutput;
    case ENOTDIR:
        return FileErrorKind::NotAFolder;
    case EISDIR:
        return FileErrorKind::IsAFolder;
    case EINVAL: // what replaceFile refuses a FIFO, socket or device with
        return FileErrorKind::NotARegularFile;
    case ENOMEDIUM:
        return FileErrorKind::NoMedium;
    case ETIMEDOUT:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
        return FileErrorKind::NotAnswering;
    case ECANCELED:
        return FileErrorKind::CutShort;
    default:
        return FileErrorKind::Other;
    }
}

QString systemErrorWords(int error)
{
    // strerror's words follow the user's locale (LC_MESSAGES), English where none is set.
    char buffer[256] = {};
    return decodeLocal8(::strerror_r(error, buffer, sizeof buffer));
}

} // namespace platform
