// SPDX-License-Identifier: MIT
#include "platform.h"

#include "childprocess_linux.h"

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
    // The folder is read in a child process (childprocess_linux.h): this thread only waits on a
    // pipe, which never holds the process up.
    FolderEntries entries;
    const std::optional<QByteArray> name = fileSystemName(path);
    if (!name) {
        entries.error = ENOENT;
        return entries;
    }
    QByteArray pending;
    bool full = false;
    bool whole = false;
    bool open = false;
    const auto take = [&](QByteArrayView chunk) {
        pending.append(chunk);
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
                return false;
            }
        }
        pending.remove(0, start);
        // Every chunk after the open is the file system answering.
        if (open)
            answered();
        return true;
    };
    const int error
        = readFromChild([&name](int out) { listFolderInto(name->constData(), out); }, take);
    // A child killed or failing midway sent part of the list: that is no list at all.
    if (entries.error == 0 && !full)
        entries.error = error != 0 ? error : (whole ? 0 : ECANCELED);
    if (entries.error != 0) {
        entries.folders.clear();
        entries.files.clear();
    }
    return entries;
}

} // namespace platform
