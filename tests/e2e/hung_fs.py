# SPDX-License-Identifier: MIT
# A FUSE file system that never answers, as a network share gone away.
#   /usr/bin/python3 hung_fs.py MOUNT_POINT [reads|listing]
# Alone, its statfs, getattr, opendir, readdir and open wait for good; only access (the check
# chdir makes) answers, so a process can be started in it. With "listing", its root folder
# answers and opens, but the read of its entries never returns. With "reads", all answers but the
# reads of files: it lists picture.jpg and other.jpg, has a file of every other name too and
# tells their size, but a read of one never returns. A read that waits keeps its page locked,
# and a later reader of that page cannot even be killed: each run of a program should read a
# file of its own. Runs until killed; killing it fails the calls still waiting.
import errno
import stat
import sys
import threading

from fusepy import FUSE, FuseOSError, Operations


def hang(*args):
    threading.Event().wait()


class Hung(Operations):
    getattr = statfs = opendir = readdir = open = hang

    def access(self, path, amode):
        return 0


class HungListing(Operations):
    def getattr(self, path, fh=None):
        if path == '/':
            return {'st_mode': stat.S_IFDIR | 0o755, 'st_nlink': 2}
        raise FuseOSError(errno.ENOENT)

    def opendir(self, path):
        return 0

    readdir = hang

    def statfs(self, path):
        return {'f_bsize': 4096, 'f_blocks': 1}


class HungReads(Operations):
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

    read = hang

    def statfs(self, path):
        return {'f_bsize': 4096, 'f_blocks': 1}


modes = {'reads': HungReads, 'listing': HungListing}
operations = modes[sys.argv[2]]() if sys.argv[2:] else Hung()
FUSE(operations, sys.argv[1], foreground=True, nothreads=False, fsname='hungfs',
     subtype='hungfs')
