# SPDX-License-Identifier: MIT
# A FUSE file system that shows the folder BACKING at MOUNT_POINT and, as network and FUSE file
# systems often do, makes no unnamed temporary files (O_TMPFILE). While the file GATE exists,
# every write waits, so that a test can kill a program in the middle of a save; GATE.held is made
# once a write waits there.
#   /usr/bin/python3 holdfs.py BACKING MOUNT_POINT GATE
import errno
import os
import sys
import time

from fusepy import FUSE, FuseOSError, Operations


class Hold(Operations):
    def __init__(self, backing, gate):
        self.backing = backing
        self.gate = gate

    def __call__(self, operation, path, *args):
        try:
            return super().__call__(operation, self.backing + path, *args)
        except OSError as error:
            raise FuseOSError(error.errno or errno.EIO)

    def getattr(self, path, fh=None):
        status = os.lstat(path)
        return {key: getattr(status, key) for key in (
            "st_mode", "st_ino", "st_nlink", "st_uid", "st_gid", "st_size",
            "st_atime", "st_mtime", "st_ctime")}

    def access(self, path, amode):
        if not os.access(path, amode, effective_ids=True):
            raise FuseOSError(errno.EACCES)

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(path)

    def readlink(self, path):
        return os.readlink(path)

    def open(self, path, flags):
        return os.open(path, flags)

    def create(self, path, mode, fi=None):
        return os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        if os.path.exists(self.gate):
            open(self.gate + '.held', 'w').close()
        while os.path.exists(self.gate):
            time.sleep(0.02)
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        os.truncate(fh if fh is not None else path, length)

    def fsync(self, path, datasync, fh):
        os.fsync(fh)

    def release(self, path, fh):
        os.close(fh)

    def rename(self, old, new):
        os.rename(old, self.backing + new)

    def unlink(self, path):
        os.unlink(path)

    def chmod(self, path, mode):
        os.chmod(path, mode)

    def utimens(self, path, times=None):
        os.utime(path, times)


backing, mount_point, gate = sys.argv[1:4]
FUSE(Hold(os.path.realpath(backing), gate), mount_point, foreground=True, nothreads=False,
     default_permissions=True, fsname="holdfs", subtype="holdfs")
