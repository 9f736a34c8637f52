// SPDX-License-Identifier: MIT
#include "platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// What the lister sends for each entry: a kind, a name (or an error number), a zero byte.
constexpr char openedRecord = 'o';
constexpr char folderRecord = 'd';
constexpr char fileRecord = 'f';
constexpr char errorRecord = 'e';
constexpr char endRecord = 'z'; // the list is whole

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
    put(endRecord, "");
    flush();
    ::_exit(0);
}

} // namespace

FolderEntries readFolder(const QString &path, const std::function<void()> &answered,
    const std::function<bool(QStringView name)> &keepFile)
{
    // The folder is read in a child process: a thread stuck in a file system that never
    // answers can be neither killed nor left behind (the process could not end), a child
    // process can. This thread only waits on a pipe, which never holds the process up.
    FolderEntries entries;
    const std::optional<QByteArray> name = fileSystemName(path);
    if (!name) {
        entries.error = ENOENT;
        return entries;
    }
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
        listFolderInto(name->constData(), out);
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
    bool whole = false;
    bool open = false;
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
                open = true;
                break;
            case endRecord:
                whole = true;
                break;
            case folderRecord:
                entries.folders.append(decodeFileName(text));
                break;
            case fileRecord: {
                QString file = decodeFileName(text);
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
        // Every chunk after the open is the file system answering.
        if (open)
            answered();
    }
    // Closing the pipe ends a child still listing. Waiting for one stuck in the kernel keeps
    // only this thread, in a wait the end of the process cuts short.
    ::close(pipe[0]);
    int status = 0;
    pid_t waited = 0;
    do
        waited = ::waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    // A child killed or failing midway sent part of the list: that is no list at all.
    const bool ended = waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (entries.error == 0 && !full && !(whole && ended))
        entries.error = ECANCELED;
    if (entries.error != 0) {
        entries.folders.clear();
        entries.files.clear();
    }
    return entries;
}

} // namespace platform
