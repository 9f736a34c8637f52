// SPDX-License-Identifier: MIT
#include "drivelist.h"

#include <QStorageInfo>

namespace setup {

QList<Volume> mountedVolumes()
{
    QList<Volume> volumes;
    bool hasRoot = false;
    for (const QStorageInfo &storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid() || !storage.isReady())
            continue;
        volumes.append({ storage.rootPath(), storage.name() });
        hasRoot = hasRoot || storage.isRoot();
    }
    if (!hasRoot)
        volumes.prepend({ QStorageInfo::root().rootPath(), QStorageInfo::root().name() });
    return volumes;
}

DriveList::DriveList(const QList<Volume> &volumes, QWidget *parent)
    : QComboBox(parent)
{
    for (const Volume &volume : volumes) {
        const QString shown = volume.name.isEmpty()
            ? volume.root
            : QStringLiteral("%1 [%2]").arg(volume.root, volume.name);
        addItem(shown, volume.root);
    }
    setCurrentIndex(-1);
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::changed);
}

QString DriveList::drive() const
{
    return currentData().toString();
}

void DriveList::setDrive(const QString &root)
{
    const int index = findData(root);
    if (index >= 0)
        setCurrentIndex(index);
}

QStringList DriveList::roots() const
{
    QStringList roots;
    for (int i = 0; i < count(); ++i)
        roots.append(itemData(i).toString());
    return roots;
}

} // namespace setup
