// SPDX-License-Identifier: MIT
// holdfs BACKING MOUNTPOINT GATE: a FUSE file system that shows the folder BACKING at
// MOUNTPOINT and, as network and FUSE file systems often do, makes no unnamed temporary files
// (O_TMPFILE). While the file GATE exists, every write waits, so that a test can kill a
// program in the middle of a save. Runs in the foreground until it is unmounted.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opened once by main before the FUSE loop starts and used as the base folder of the *at calls
// below. main also makes it the working folder, which truncateFile depends on.
int backing = -1;
const char *gate = nullptr;

// A FUSE path ("/", "/a/b") as a path relative to the backing folder.
const char *relative(const char *path)
{
    // Skipping the slash keeps the *at calls inside the backing folder, since they ignore their
    // base for an absolute path. "/a/b" gives "a/b", a pointer into the same string; "/" would
    // give an empty name, which fails with ENOENT, so it becomes ".".
    return path[1] == '\0' ? "." : path + 1;
}

int result(long value)
{
    // FUSE wants a negative errno for a failure and takes zero or a byte count as success. Pass
    // the system call's value straight in, as any call in between could change errno.
    return value < 0 ? -errno : static_cast<int>(value);
}

int descriptor(const fuse_file_info *file)
{
    // openFile and createFile put the descriptor in fh; it stays valid until releaseFile closes
    // it.
    return static_cast<int>(file->fh);
}

void *start(fuse_conn_info * /*connection*/, fuse_config *config)
{
    // Shows the inode numbers of the backing files instead of ones FUSE makes up.
    config->use_ino = 1;
    // Every call reaches the backing folder: the kernel keeps no names or attributes.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}

int getAttributes(const char *path, struct stat *status, fuse_file_info *file)
{
    // With an open file the descriptor is asked, so the answer does not depend on the file's
    // present name.
    if (file)
        return result(fstat(descriptor(file), status));
    return result(fstatat(backing, relative(path), status, AT_SYMLINK_NOFOLLOW));
}

int readLink(const char *path, char *buffer, size_t size)
{
    // readlinkat writes no terminating NUL, so one byte is kept back for it. FUSE expects 0 here,
    // not the length.
    const ssize_t length = readlinkat(backing, relative(path), buffer, size - 1);
    if (length < 0)
        return -errno;
    buffer[length] = '\0';
    return 0;
}

int readFolder(const char *path, void *buffer, fuse_fill_dir_t fill, off_t /*offset*/,
    fuse_file_info * /*file*/, fuse_readdir_flags /*flags*/)
{
    const int fd = openat(backing, relative(path), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return -errno;
    // On success the stream owns fd and closedir closes it; on failure fd is still ours to close.
    DIR *folder = fdopendir(fd);
    if (!folder) {
        close(fd);
        return -errno;
    }
    // Offset 0 in each fill call means the whole listing goes out in one go, so the offset asked
    // for can be ignored.
    for (const dirent *entry = readdir(folder); entry; entry = readdir(folder))
        fill(buffer, entry->d_name, nullptr, 0, fuse_fill_dir_flags {});
    closedir(folder);
    return 0;
}

int openFile(const char *path, fuse_file_info *file)
{
    const int fd = openat(backing, relative(path), file->flags & ~O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    file->fh = static_cast<uint64_t>(fd);
    return 0;
}

int createFile(const char *path, mode_t mode, fuse_file_info *file)
{
    const int fd = openat(backing, relative(path), file->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    file->fh = static_cast<uint64_t>(fd);
    return 0;
}

int readFile(const char * /*path*/, char *buffer, size_t size, off_t offset, fuse_file_info *file)
{
    return result(pread(descriptor(file), buffer, size, offset));
}

int writeFile(
    const char * /*path*/, const char *buffer, size_t size, off_t offset, fuse_file_info *file)
{
    // The wait comes before pwrite, so while the gate exists none of this call's bytes are in the
    // backing file. The gate is looked for again every 20 ms.
    while (access(gate, F_OK) == 0)
        usleep(20000);
    return result(pwrite(descriptor(file), buffer, size, offset));
}

int syncFile(const char * /*path*/, int dataOnly, fuse_file_info *file)
{
    return result(dataOnly ? fdatasync(descriptor(file)) : fsync(descriptor(file)));
}

int releaseFile(const char * /*path*/, fuse_file_info *file)
{
    close(descriptor(file));
    return 0;
}

int truncateFile(const char *path, off_t size, fuse_file_info *file)
{
    if (file)
        return result(ftruncate(descriptor(file), size));
    // There is no truncate call that takes a base folder, so this relative path works through the
    // fchdir in main.
    return result(truncate(relative(path), size));
}

int renameFile(const char *from, const char *to, unsigned int flags)
{
    // renameat cannot honour flags such as RENAME_NOREPLACE, so they are refused rather than
    // dropped, which could overwrite a file the caller wanted kept.
    if (flags != 0)
        return -EINVAL;
    return result(renameat(backing, relative(from), backing, relative(to)));
}

int removeFile(const char *path)
{
    return result(unlinkat(backing, relative(path), 0));
}

int changeMode(const char *path, mode_t mode, fuse_file_info *file)
{
    if (file)
        return result(fchmod(descriptor(file), mode));
    return result(fchmodat(backing, relative(path), mode, 0));
}

int setTimes(const char *path, const timespec times[2], fuse_file_info *file)
{
    if (file)
        return result(futimens(descriptor(file), times));
    return result(utimensat(backing, relative(path), times, AT_SYMLINK_NOFOLLOW));
}

fuse_operations operations()
{
    // Operations not set below stay null, and FUSE then reports them as not supported; mkdir and
    // symlink are among them.
    fuse_operations calls {};
    calls.init = start;
    calls.getattr = getAttributes;
    calls.readlink = readLink;
    calls.readdir = readFolder;
    calls.open = openFile;
    calls.create = createFile;
    calls.read = readFile;
    calls.write = writeFile;
    calls.fsync = syncFile;
    calls.release = releaseFile;
    calls.truncate = truncateFile;
    calls.rename = renameFile;
    calls.unlink = removeFile;
    calls.chmod = changeMode;
    calls.utimens = setTimes;
    return calls;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: holdfs BACKING MOUNTPOINT GATE\n");
        return 2;
    }
    backing = open(argv[1], O_RDONLY | O_DIRECTORY);
    if (backing < 0 || fchdir(backing) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    // Looked up by access from the working folder, which is now BACKING, so a relative name would
    // be searched for there.
    gate = argv[3];
    static char foreground[] = "-f";
    static char options[] = "-o";
    static char permissions[] = "default_permissions";
    // Running in the foreground also keeps the working folder set above. default_permissions has
    // the kernel check owners and modes itself. The count 5 passed on leaves out the closing
    // nullptr.
    char *arguments[] = { argv[0], foreground, options, permissions, argv[2], nullptr };
    const fuse_operations calls = operations();
    return fuse_main(5, arguments, &calls, nullptr);
}
