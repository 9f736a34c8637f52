# SPDX-License-Identifier: MIT
# A FUSE file system that never answers, as a network share gone away: its statfs, getattr,
# opendir, readdir and open wait for good. Only access (the check chdir makes) answers, so a
# process can be started in it.
#   /usr/bin/python3 hungfs.py MOUNT_POINT
import sys
import threading

from fusepy import FUSE, Operations


class Hung(Operations):
    def hang(self, *args):
        threading.Event().wait()

    getattr = statfs = opendir = readdir = open = hang

    def access(self, path, amode):
        return 0


FUSE(Hung(), sys.argv[1], foreground=True, nothreads=False, fsname="hungfs", subtype="hungfs")
