// SPDX-License-Identifier: MIT
#include "childprocess_linux.h"

#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

struct LeftBehind
{
    pid_t pid;
    QString key;
};

struct LeftBehindChildren
{
    std::mutex mutex;
    std::vector<LeftBehind> children;
};

LeftBehindChildren &leftBehind()
{
    static LeftBehindChildren children;
    return children;
}

// Whether a child left behind for key is still running; those that ended are reaped.
bool stillHeld(const QString &key)
{
    LeftBehindChildren &left = leftBehind();
    const std::lock_guard lock(left.mutex);
    std::erase_if(left.children,
        [](const LeftBehind &child) { return ::waitpid(child.pid, nullptr, WNOHANG) != 0; });
    return std::any_of(left.children.begin(), left.children.end(),
        [&key](const LeftBehind &child) { return child.key == key; });
}

void leaveBehind(pid_t child, const QString &key)
{
    LeftBehindChildren &left = leftBehind();
    const std::lock_guard lock(left.mutex);
    left.children.push_back({ child, key });
}

// Whether the pipe has something to read (or its end) before deadline.
bool readableBy(int pipe, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready { pipe, POLLIN, 0 };
        const int got = ::poll(&ready, 1, int(std::min<long long>(left.count(), 60'000)));
        if (got > 0)
            return true;
        if (got < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

int readFromChild(const std::function<void(int out)> &work,
    const std::function<bool(QByteArrayView bytes)> &take,
    const std::optional<ChildDeadline> &deadline)
{
    if (deadline && stillHeld(deadline->key))
        return ETIMEDOUT;
    int pipe[2] = { -1, -1 };
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return errno;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // A child left behind ends with the thread that started it, at the latest once the
        // file system lets it.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(1);
        // Only its own pipe stays open: a child stuck for good must not hold the pipe of
        // another read, which would then never end.
        constexpr int out = 3;
        if (pipe[1] != out && ::dup2(pipe[1], out) != out)
            ::_exit(1);
        ::close_range(out + 1, ~0U, 0);
        work(out);
        ::_exit(0);
    }
    const int forkError = errno;
    ::close(pipe[1]);
    if (child < 0) {
        ::close(pipe[0]);
        return forkError;
    }

    char chunk[64 * 1024];
    bool stopped = false;
    for (;;) {
        if (deadline && !readableBy(pipe[0], deadline->at)) {
            ::close(pipe[0]);
            leaveBehind(child, deadline->key);
            return ETIMEDOUT;
        }
        const ssize_t got = ::read(pipe[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (!take(QByteArrayView(chunk, got))) {
            stopped = true;
            break;
        }
    }
    // Closing the pipe ends a child still writing. Waiting for one stuck in the kernel keeps
    // only this thread, in a wait the end of the process cuts short.
    ::close(pipe[0]);
    int status = 0;
    pid_t waited = 0;
    do
        waited = ::waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    const bool ended = waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return stopped || ended ? 0 : ECANCELED;
}

ChildAnswer answerInChild(
    const std::function<QByteArray()> &work, std::chrono::milliseconds within, const QString &key)
{
    ChildAnswer answer;
    answer.error = readFromChild(
        [&work](int out) {
            const QByteArray bytes = work();
            for (qsizetype done = 0; done < bytes.size();) {
                const ssize_t written = ::write(out, bytes.constData() + done, bytes.size() - done);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    ::_exit(1);
                done += written;
            }
        },
        [&answer](QByteArrayView bytes) {
            answer.bytes.append(bytes);
            return true;
        },
        ChildDeadline { std::chrono::steady_clock::now() + within, key });
    if (answer.error != 0)
        answer.bytes.clear();
    return answer;
}

} // namespace platform
