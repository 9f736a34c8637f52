// SPDX-License-Identifier: MIT
#include "drivelist.h"

namespace setup {

// Fills a combo box with volumes whose item data is the root, so that drive(), setDrive() and
// roots() work on roots whatever text is shown.
DriveList::DriveList(const QList<Volume> &volumes, QWidget *parent)
    : QComboBox(parent)
{
    for (const Volume &volume : volumes) {
        const QString shown = volume.name.isEmpty()
            ? volume.root
            : QStringLiteral("%1 [%2]").arg(volume.root, volume.name);
        addItem(shown, volume.root);
    }
    // The first item added became current; clearing that before connecting leaves nothing chosen
    // and emits no changed().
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
    // findData gives -1 for an unlisted root, which would clear the choice.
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
