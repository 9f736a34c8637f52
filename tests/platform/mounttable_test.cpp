// SPDX-License-Identifier: MIT
#include "mounttable_linux.h"

#include <QTest>

using namespace Qt::StringLiterals;
using platform::Mount;
using platform::Volume;

namespace {

// A desktop's table: the kernel's and the init system's own mounts, a separate /home, a USB
// stick, a stacked mount point, a bind mount, a share, snaps, a sandbox and a container.
const QByteArray desktop
    = R"(22 28 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw
23 28 0:22 / /sys rw,nosuid,nodev,noexec,relatime shared:2 - sysfs sysfs rw
24 28 0:6 / /dev rw,nosuid,relatime shared:8 - devtmpfs udev rw,size=8000000k
26 24 0:24 / /dev/shm rw,nosuid,nodev shared:9 - tmpfs tmpfs rw
27 24 0:25 / /dev/pts rw,nosuid,noexec,relatime shared:10 - devpts devpts rw,mode=600
28 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw,errors=remount-ro
29 28 0:26 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw,size=1600000k
30 23 0:27 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 rw
31 28 259:3 / /home rw,relatime shared:30 - ext4 /dev/nvme0n1p3 rw
32 28 259:1 / /boot/efi rw,relatime shared:31 - vfat /dev/nvme0n1p1 rw
33 28 7:1 / /snap/core22/1033 ro,nodev,relatime shared:32 - squashfs /dev/loop1 ro
34 29 0:40 / /run/user/1000 rw,nosuid,nodev,relatime shared:400 - tmpfs tmpfs rw,mode=700,uid=1000
35 34 0:41 / /run/user/1000/gvfs rw,nosuid,nodev,relatime shared:410 - fuse.gvfsd-fuse gvfsd-fuse rw
36 34 0:42 / /run/user/1000/doc rw,nosuid,nodev,relatime shared:420 - fuse.portal portal rw
37 28 8:17 / /media/me/USB\040STICK rw,nosuid,nodev,relatime shared:500 - vfat /dev/sdb1 rw
38 28 8:33 / /mnt/backup rw,relatime shared:510 - ext4 /dev/sdc1 rw
39 38 8:49 / /mnt/backup rw,relatime shared:520 - ext2 /dev/sdd1 rw
40 28 259:3 /me/Pictures /mnt/pictures rw,relatime shared:30 - ext4 /dev/nvme0n1p3 rw
41 28 0:50 / /srv/nas rw,relatime shared:600 - nfs4 nas.local:/export rw,vers=4.2
42 31 0:51 / /home/me/remote rw,nosuid,nodev,relatime shared:610 - fuse.sshfs me@host: rw
43 28 0:52 / /mnt/sandboxing/tools ro,nosuid,nodev,relatime - tmpfs sandbox ro,size=4k
44 28 0:53 / /var/lib/docker/overlay2/abc/merged rw,relatime - overlay overlay rw,lowerdir=/x
45 29 0:54 / /run/media/me/CAMERA rw,nosuid,nodev,relatime - exfat /dev/sde1 rw
46 29 0:55 / /run/media/other/DISK rw,nosuid,nodev,relatime - ext4 /dev/sdf1 rw
47 28 0:56 / /mnt/auto rw,relatime - autofs systemd-1 rw,fd=40
)";

} // namespace

// The mount table, the home folder, the user name and the labels all go in as arguments, so the
// results do not depend on the machine's own mounts.
class MountTableTest : public QObject
{
    Q_OBJECT

private slots:
    // A line that cannot be parsed gives no mount at all, rather than one with blank fields.
    void parsesFieldsAndEscapes_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QList<Mount>>("mounts");

        // A Mount takes the id, the parent's id, the root within the file system, the mount point,
        // the type and the source. The device number 254:0 and both option fields are left out of
        // it.
        QTest::newRow("no optional fields")
            << QByteArray("28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n")
            << QList<Mount>({ { 28, 1, u"/"_s, u"/"_s, u"ext4"_s, u"/dev/vda"_s } });
        // The number of optional fields varies, so the type cannot be found by counting from the
        // start: it is what follows the lone dash.
        QTest::newRow("several optional fields, no line end")
            << QByteArray("37 28 8:17 / /media/x rw shared:5 master:1 - vfat /dev/sdb1 rw")
            << QList<Mount>({ { 37, 28, u"/"_s, u"/media/x"_s, u"vfat"_s, u"/dev/sdb1"_s } });
        // The escapes are octal bytes: 040 is a space, 011 a tab, 134 a backslash. 345 206 231 are
        // the three UTF-8 bytes of one character, so the bytes must be put together before they
        // are decoded as text.
        QTest::newRow("escaped space, tab, backslash and UTF-8")
            << QByteArray(
                   R"(5 1 8:1 / /media/My\040USB\011\134\345\206\231 rw - vfat /dev/sdb1 rw)")
            << QList<Mount>(
                   { { 5, 1, u"/"_s, u"/media/My USB\t\\写"_s, u"vfat"_s, u"/dev/sdb1"_s } });
        QTest::newRow("a bind mount's root")
            << QByteArray("40 28 259:3 /me/Pictures /mnt/p rw - ext4 /dev/nvme0n1p3 rw")
            << QList<Mount>(
                   { { 40, 28, u"/me/Pictures"_s, u"/mnt/p"_s, u"ext4"_s, u"/dev/nvme0n1p3"_s } });
        QTest::newRow("a FUSE file system with its subtype")
            << QByteArray("42 31 0:51 / /home/me/r rw - fuse.sshfs me@host: rw")
            << QList<Mount>(
                   { { 42, 31, u"/"_s, u"/home/me/r"_s, u"fuse.sshfs"_s, u"me@host:"_s } });
        QTest::newRow("no separator")
            << QByteArray("28 1 254:0 / / rw ext4 /dev/vda rw") << QList<Mount>();
        // The type is there but the source is not.
        QTest::newRow("nothing after the separator")
            << QByteArray("28 1 254:0 / / rw - ext4") << QList<Mount>();
        QTest::newRow("an id that is no number")
            << QByteArray("x 1 254:0 / / rw - ext4 /dev/vda rw") << QList<Mount>();
        QTest::newRow("empty") << QByteArray() << QList<Mount>();
    }

    void parsesFieldsAndEscapes()
    {
        QFETCH(QByteArray, line);
        QFETCH(QList<Mount>, mounts);
        QCOMPARE(platform::parseMountInfo(line), mounts);
    }

    void volumesAsAFileManagerShowsThem()
    {
        // Keyed by device. /dev/nvme0n1p3 and /dev/sde1 have no entry, so their volumes are
        // expected with an empty label.
        const QHash<QString, QString> labels { { u"/dev/nvme0n1p2"_s, u"system"_s },
            { u"/dev/sdb1"_s, u"USB STICK"_s }, { u"/dev/sdd1"_s, u"newer"_s } };
        const QList<Volume> volumes = platform::volumesOfMounts(
            platform::parseMountInfo(desktop), u"/home/me"_s, u"me"_s, labels);
        // /mnt/backup: the top of the two stacked there. /srv/nas and the sshfs mount in the
        // home folder are shares; /mnt/sandboxing is tmpfs, /mnt/auto an automount trigger.
        QCOMPARE(volumes,
            QList<Volume>({ { u"/"_s, u"system"_s }, { u"/home"_s, {} },
                { u"/home/me/remote"_s, u"me@host:"_s },
                { u"/media/me/USB STICK"_s, u"USB STICK"_s }, { u"/mnt/backup"_s, u"newer"_s },
                { u"/mnt/pictures"_s, {} }, { u"/run/media/me/CAMERA"_s, {} },
                { u"/srv/nas"_s, u"nas.local:/export"_s } }));
    }

    void homeOnTheRootFileSystemIsNoSecondVolume()
    {
        // No mount point is at /root, so the home folder lies on the mount at / and adds nothing.
        // The tmpfs at /run is left out.
        const QList<Volume> volumes = platform::volumesOfMounts(
            platform::parseMountInfo("28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                     "29 28 0:26 / /run rw - tmpfs tmpfs rw\n"),
            u"/root"_s, u"root"_s, {});
        QCOMPARE(volumes, QList<Volume>({ { u"/"_s, {} } }));
    }

    // In a container the root is an overlay, still the root.
    void theRootWhateverItIs()
    {
        // Both types are left out elsewhere, as the overlay and the tmpfs mounts in the desktop
        // table are. Here one is the root and the other is mounted right at the home folder, and
        // that counts for more than the type.
        const QList<Volume> volumes = platform::volumesOfMounts(
            platform::parseMountInfo("1 0 0:50 / / rw - overlay overlay rw,lowerdir=/a\n"
                                     "2 1 0:51 / /home/u rw - tmpfs tmpfs rw\n"),
            u"/home/u"_s, u"u"_s, {});
        QCOMPARE(volumes, QList<Volume>({ { u"/"_s, {} }, { u"/home/u"_s, {} } }));
    }

    // The links that udev names after labels write some characters as a backslash, an x and two
    // hex digits; a slash must be written so, as no file name can hold one. The doubled
    // backslashes below are single ones in the data.
    void labelLinkNames_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<QString>("label");

        QTest::newRow("plain") << QByteArray("BACKUP") << u"BACKUP"_s;
        QTest::newRow("a space") << QByteArray("USB\\x20STICK") << u"USB STICK"_s;
        QTest::newRow("a slash") << QByteArray("a\\x2fb") << u"a/b"_s;
        QTest::newRow("UTF-8 as it is") << QByteArray("写真") << u"写真"_s;
        // What is no whole escape stays as it is, backslash included.
        QTest::newRow("no hex after it") << QByteArray("a\\xzz") << u"a\\xzz"_s;
        // One digit is left where two are needed, so the decoder must look at the length before it
        // reads the second.
        QTest::newRow("cut short") << QByteArray("a\\x2") << u"a\\x2"_s;
    }

    void labelLinkNames()
    {
        QFETCH(QByteArray, link);
        QFETCH(QString, label);
        QCOMPARE(platform::labelFromLinkName(link), label);
    }
};

QTEST_GUILESS_MAIN(MountTableTest)
#include "mounttable_test.moc"
