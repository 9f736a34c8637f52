// SPDX-License-Identifier: MIT
// evict: drops the named files' pages from the page cache, so that the next program to read them
// reads them from the disk, as at the first start after boot. The rest of the machine's cache
// stays. Pages that a running process has mapped (the C library, for one) stay too.
//
//   evict FILE...
//
// Build: cc -O2 -o evict evict.c
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const int fd = open(argv[i], O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        int error = fd < 0 ? -1 : posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        if (fd >= 0)
            close(fd);
        if (error != 0) {
            fprintf(stderr, "evict: %s: cannot evict\n", argv[i]);
            status = 1;
        }
    }
    return status;
}
