# SPDX-License-Identifier: MIT
# A file system that stops answering, as a network share gone away does: it lists two files,
# picture.jpg and other.jpg, and has a file of every other name too; it tells their size, but a read of one
# never returns. A read that waits keeps its page locked, and a later reader of that page cannot
# even be killed: each run of a program should read a file of its own.
#   python3 hung_fs.py MOUNTPOINT
# Runs until killed; killing it fails the reads still waiting.
import errno
import stat
import sys
import threading

from fusepy import FUSE, FuseOSError, Operations


class Hung(Operations):
    def getattr(self, path, fh=None):
        if path == '/':
            return {'st_mode': stat.S_IFDIR | 0o755, 'st_nlink': 2}
        if path.count('/') == 1:
            return {'st_mode': stat.S_IFREG | 0o644, 'st_nlink': 1, 'st_size': 1 << 20}
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return ['.', '..', 'other.jpg', 'picture.jpg']

    def open(self, path, flags):
        return 0

    def read(self, path, size, offset, fh):
        threading.Event().wait()

    def statfs(self, path):
        return {'f_bsize': 4096, 'f_blocks': 1}


FUSE(Hung(), sys.argv[1], foreground=True, ro=True)
