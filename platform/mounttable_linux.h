// SPDX-License-Identifier: MIT
// The kernel's mount table and which of its mounts are volumes a user thinks of as drives. No
// file system is asked anything here, so a mount that no longer answers holds nothing up.
#pragma once

#include "platform.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

namespace platform {

struct Mount
{
    int id = 0;
    int parentId = 0;
    QString root; // the folder of the file system that shows at mountPoint ("/" unless a bind)
    QString mountPoint;
    QString type; // with its subtype: "ext4", "fuse.sshfs"
    QString source; // "/dev/sdb1", "server:/export", "//server/share", or a pseudo name

    friend bool operator==(const Mount &, const Mount &) = default;
};

// The lines of /proc/self/mountinfo, in their order. Escaped characters ("\040" for a space)
// are decoded; a line that does not parse is left out.
[[nodiscard]] QList<Mount> parseMountInfo(QByteArrayView text);

// The volumes among mounts, as a file manager shows them: the root file system, the one
// holding home when it is another, file systems mounted at or below /media, /mnt or
// /run/media/USER, and network shares wherever they are. Pseudo and system-internal file
// systems (proc, sysfs, tmpfs, cgroup, overlay, squashfs ...) are left out, except at "/".
// Where mounts are stacked on one mount point, only the top one counts. The root comes first,
// then the rest ordered by mount point. Each is named by its label in labels (keyed by source)
// or, for a share, by its source.
[[nodiscard]] QList<Volume> volumesOfMounts(const QList<Mount> &mounts, const QString &home,
    const QString &user, const QHash<QString, QString> &labels);

// The name of a /dev/disk/by-label entry as the label it stands for: udev writes unsafe
// characters as "\xHH".
[[nodiscard]] QString labelFromLinkName(QByteArrayView name);

} // namespace platform
