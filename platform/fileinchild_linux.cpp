// SPDX-License-Identifier: MIT
#include "childprocess_linux.h"
#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// Whole messages over a stream socket, or false once the other end has gone. send() does not
// raise SIGPIPE for an end that has gone.
bool sendAll(int socket, const void *data, size_t size)
{
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= size_t(sent);
    }
    return true;
}

bool receiveAll(int socket, void *data, size_t size)
{
    char *bytes = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t got = ::recv(socket, bytes, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= size_t(got);
    }
    return true;
}

// What the file's reader asks for: length bytes from offset.
struct ReadRequest
{
    qint64 offset;
    qint64 length;
};

// Runs in a child process: opens the file at name and answers its size (a negative error number
// when it is no regular file), then answers each request with pieces, each its length and its
// bytes, and a piece of length 0 at its end or a negative error number in its stead. Ends once
// the socket's other end has gone.
[[noreturn]] void serveFile(const char *name, int socket)
{
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat status
    {
    };
    qint64 answer = 0;
    if (fd < 0)
        answer = -errno;
    else if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        answer = -EINVAL;
    else
        answer = status.st_size;
    if (!sendAll(socket, &answer, sizeof answer) || answer < 0)
        ::_exit(0);
    char buffer[64 * 1024];
    ReadRequest request {};
    while (receiveAll(socket, &request, sizeof request)) {
        qint64 piece = 0;
        while (request.length > 0) {
            piece = ::pread(fd, buffer, size_t(std::min<qint64>(request.length, sizeof buffer)),
                request.offset);
            if (piece < 0 && errno == EINTR)
                continue;
            if (piece <= 0)
                break;
            if (!sendAll(socket, &piece, sizeof piece) || !sendAll(socket, buffer, size_t(piece)))
                ::_exit(0);
            request.offset += piece;
            request.length -= piece;
        }
        const qint64 end = piece < 0 ? -errno : 0;
        if (!sendAll(socket, &end, sizeof end))
            ::_exit(0);
    }
    ::_exit(0);
}

} // namespace

FileInChild::~FileInChild()
{
    // The child ends once it finds the socket closed, at its next request or answer.
    if (mSocket >= 0)
        ::close(mSocket);
    if (mChild > 0)
        ::waitpid(mChild, nullptr, 0);
}

bool FileInChild::open(const QString &path)
{
    const std::optional<QByteArray> name = fileSystemName(path);
    int ends[2] = { -1, -1 };
    if (!name || mSocket >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    mChild = startChild(ends[1], [&name](int socket) { serveFile(name->constData(), socket); });
    ::close(ends[1]);
    mSocket = ends[0];
    qint64 answer = -1;
    if (mChild < 0 || !receiveAll(mSocket, &answer, sizeof answer) || answer < 0)
        return false;
    mSize = answer;
    return true;
}

qint64 FileInChild::readAt(qint64 offset, char *data, qint64 maxSize)
{
    const ReadRequest request { offset, maxSize };
    if (mSocket < 0 || !sendAll(mSocket, &request, sizeof request))
        return -1;
    qint64 done = 0;
    for (;;) {
        qint64 piece = 0;
        if (!receiveAll(mSocket, &piece, sizeof piece) || piece < 0 || piece > maxSize - done)
            return -1;
        if (piece == 0)
            return done;
        if (!receiveAll(mSocket, data + done, size_t(piece)))
            return -1;
        done += piece;
    }
}

} // namespace platform
