// SPDX-License-Identifier: MIT
#include "platform.h"

#include "mounttable_linux.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

// Volume labels by device, from udev's links in /dev (devtmpfs, which always answers).
QHash<QString, QString> deviceLabels(const QList<Mount> &mounts)
{
    QHash<QString, QString> byDevice;
    const QDir links(QStringLiteral("/dev/disk/by-label"));
    for (const QString &link : links.entryList(QDir::System | QDir::Files)) {
        const QString device = QFileInfo(links.filePath(link)).canonicalFilePath();
        if (!device.isEmpty())
            byDevice.insert(device, labelFromLinkName(QFile::encodeName(link)));
    }
    QHash<QString, QString> bySource;
    for (const Mount &mount : mounts) {
        if (!mount.source.startsWith(QLatin1String("/dev/")))
            continue;
        const QString label = byDevice.value(QFileInfo(mount.source).canonicalFilePath());
        if (!label.isEmpty())
            bySource.insert(mount.source, label);
    }
    return bySource;
}

QString userName()
{
    passwd entry {};
    passwd *found = nullptr;
    char buffer[4096] = {};
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return {};
    return decodeLocal8(found->pw_name);
}

} // namespace

QList<Volume> mountedVolumes()
{
    // A table larger than this would be a machine with tens of thousands of mounts; what was
    // read still lists the first of them.
    constexpr qint64 maxTableSize = qint64(16) * 1024 * 1024;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    QByteArray text;
    if (table.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        while (text.size() < maxTableSize) {
            const QByteArray chunk = table.read(qint64(64) * 1024);
            if (chunk.isEmpty())
                break;
            text += chunk;
        }
    }
    const QList<Mount> mounts = parseMountInfo(text);
    QList<Volume> volumes
        = volumesOfMounts(mounts, QDir::homePath(), userName(), deviceLabels(mounts));
    if (volumes.isEmpty() || volumes.first().root != QLatin1String("/"))
        volumes.prepend({ QStringLiteral("/"), {} });
    return volumes;
}

} // namespace platform
