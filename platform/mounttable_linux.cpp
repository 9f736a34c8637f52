// SPDX-License-Identifier: MIT
#include "mounttable_linux.h"

#include <QSet>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// "\ooo" as the byte it stands for; mountinfo escapes the space, tab, newline and backslash.
QString unescapeOctal(QByteArrayView field)
{
    // Bytes are gathered first and decoded in one go at the end: a UTF-8 character spans several
    // bytes, and decoding them one at a time would give U+FFFD for each.
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](qsizetype at) {
            return at < field.size() && field[at] >= '0' && field[at] <= '7';
        };
        // All three digits must be there and be octal, or the backslash is kept as it stands.
        // "\040" gives 0 << 6 | 4 << 3 | 0 = 32, a space.
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            bytes.append(char(
                ((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            bytes.append(field[i]);
        }
    }
    return decodeLocal8(bytes);
}

// Splitting comes before unescaping, so a space inside a mount point, still written "\040" here,
// cannot break a field in two.
std::optional<Mount> parseLine(QByteArrayView line)
{
    QList<QByteArrayView> fields;
    for (qsizetype start = 0; start < line.size();) {
        qsizetype end = line.indexOf(' ', start);
        if (end < 0)
            end = line.size();
        if (end > start)
            fields.append(line.sliced(start, end - start));
        start = end + 1;
    }
    // id parent major:minor root mount-point options [optional fields...] - type source ...
    const qsizetype dash = fields.indexOf(QByteArrayView("-"));
    // The number of optional fields varies, so type and source are found from the dash. "36 35
    // 8:17 / /mnt/usb rw - ext4 /dev/sdb1 rw" has its dash at 6, the type at 7 and the source at
    // 8.
    if (fields.size() < 6 || dash < 6 || dash + 2 >= fields.size())
        return std::nullopt;
    bool idOk = false;
    bool parentOk = false;
    Mount mount;
    mount.id = fields[0].toInt(&idOk);
    mount.parentId = fields[1].toInt(&parentOk);
    if (!idOk || !parentOk)
        return std::nullopt;
    mount.root = unescapeOctal(fields[3]);
    mount.mountPoint = unescapeOctal(fields[4]);
    mount.type = unescapeOctal(fields[dash + 1]);
    mount.source = unescapeOctal(fields[dash + 2]);
    return mount;
}

// What the kernel, the init system and sandboxes mount for themselves, not for the user.
bool isPseudo(const QString &type)
{
    // Built once, at the first call. The match is on the whole type with its subtype, so
    // "fuse.portal" is found here but "fuse.sshfs" is not.
    static const QSet<QString> types { u"autofs"_s, u"binfmt_misc"_s, u"bpf"_s, u"cgroup"_s,
        u"cgroup2"_s, u"configfs"_s, u"debugfs"_s, u"devpts"_s, u"devtmpfs"_s, u"efivarfs"_s,
        u"fuse.gvfsd-fuse"_s, u"fuse.portal"_s, u"fusectl"_s, u"hugetlbfs"_s, u"mqueue"_s,
        u"nfsd"_s, u"nsfs"_s, u"overlay"_s, u"proc"_s, u"pstore"_s, u"ramfs"_s, u"rpc_pipefs"_s,
        u"securityfs"_s, u"selinuxfs"_s, u"squashfs"_s, u"sysfs"_s, u"tmpfs"_s, u"tracefs"_s };
    return types.contains(type);
}

bool isShare(const QString &type)
{
    static const QSet<QString> types { u"9p"_s, u"afs"_s, u"ceph"_s, u"cifs"_s, u"davfs"_s,
        u"fuse.glusterfs"_s, u"fuse.rclone"_s, u"fuse.sshfs"_s, u"ncpfs"_s, u"nfs"_s, u"nfs4"_s,
        u"smb3"_s, u"smbfs"_s, u"vboxsf"_s, u"virtiofs"_s };
    return types.contains(type);
}

bool isAtOrBelow(const QString &path, const QString &folder)
{
    // The character after the prefix must be a separator: "/media2" starts with "/media" but is
    // not below it. "/" ends in the separator itself, so it holds every absolute path. at() stays
    // in range, since a path that starts with folder and differs from it is longer.
    return path == folder
        || (path.startsWith(folder) && (folder.endsWith(u'/') || path.at(folder.size()) == u'/'));
}

// Of several mounts on one mount point, the top one: the one no other of them is mounted on.
QList<Mount> topMounts(const QList<Mount> &mounts)
{
    QList<Mount> tops;
    for (const Mount &mount : mounts) {
        // With 30 on /mnt and 45 on /mnt with parent 30, 30 is covered and 45 stays. The id
        // comparison keeps a mount listed as its own parent from covering itself.
        const bool covered = std::any_of(mounts.begin(), mounts.end(), [&](const Mount &other) {
            return other.parentId == mount.id && other.mountPoint == mount.mountPoint
                && other.id != mount.id;
        });
        if (covered)
            continue;
        // Two uncovered ones on one point (a table read half-way through a change): the later.
        const auto same = std::find_if(tops.begin(), tops.end(),
            [&](const Mount &top) { return top.mountPoint == mount.mountPoint; });
        if (same != tops.end())
            *same = mount;
        else
            tops.append(mount);
    }
    return tops;
}

} // namespace

// The mounts own their decoded strings, so they may outlive text. A last line without a newline is
// still read, and an empty line yields no fields and is dropped.
QList<Mount> parseMountInfo(QByteArrayView text)
{
    QList<Mount> mounts;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        if (const std::optional<Mount> mount = parseLine(text.sliced(start, end - start)))
            mounts.append(*mount);
        start = end + 1;
    }
    return mounts;
}

QList<Volume> volumesOfMounts(const QList<Mount> &mounts, const QString &home, const QString &user,
    const QHash<QString, QString> &labels)
{
    const QList<Mount> tops = topMounts(mounts);
    QString homeMount;
    for (const Mount &mount : tops) {
        // The longest mount point that holds home wins: for /home/ann, "/home" beats "/".
        if (isAtOrBelow(home, mount.mountPoint) && mount.mountPoint.size() > homeMount.size())
            homeMount = mount.mountPoint;
    }
    // Without a user name the last place would be "/run/media/", which would take in every user's
    // media.
    QStringList userPlaces { u"/media"_s, u"/mnt"_s };
    if (!user.isEmpty())
        userPlaces.append(u"/run/media/"_s + user);

    QList<Mount> chosen;
    for (const Mount &mount : tops) {
        const bool userPlace = std::any_of(userPlaces.begin(), userPlaces.end(),
            [&](const QString &place) { return isAtOrBelow(mount.mountPoint, place); });
        // The pseudo types count only for the user's places: the root and home's mount are kept
        // whatever their type, as with an overlay root.
        if (mount.mountPoint == u'/' || mount.mountPoint == homeMount || isShare(mount.type)
            || (userPlace && !isPseudo(mount.type)))
            chosen.append(mount);
    }
    // topMounts leaves one mount for each mount point, so no two compare equal and the order is
    // fully determined.
    std::sort(chosen.begin(), chosen.end(), [](const Mount &a, const Mount &b) {
        if ((a.mountPoint == u'/') != (b.mountPoint == u'/'))
            return a.mountPoint == u'/';
        return a.mountPoint < b.mountPoint;
    });

    QList<Volume> volumes;
    for (const Mount &mount : chosen) {
        // A label wins even for a share. A volume that has no label and is no share keeps an empty
        // name.
        QString name = labels.value(mount.source);
        if (name.isEmpty() && isShare(mount.type))
            name = mount.source;
        volumes.append({ mount.mountPoint, name });
    }
    return volumes;
}

QString labelFromLinkName(QByteArrayView name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        bool ok = false;
        // "My\x20Disk" becomes "My Disk". An escape that is cut short or not hexadecimal is copied
        // unchanged.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const int value = name.sliced(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(char(value));
                i += 3;
                continue;
            }
        }
        bytes.append(name[i]);
    }
    // Decoded only once whole, as one character may take several escapes: "\xc3\xa9" is a single
    // "é".
    return decodeLocal8(bytes);
}

} // namespace platform
