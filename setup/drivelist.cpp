// SPDX-License-Identifier: MIT
#include "drivelist.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QKeyEvent>

#include <utility>

namespace setup {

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
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        mStepFrom = -1;
        tellReadersShown();
        emit changed();
    });
}

void DriveList::tellReadersShown()
{
    const QString before = std::exchange(mShown, currentText());
    if (!QAccessible::isActive())
        return;
    // A reader speaks the new drive as text inserted into the focused list, where it is shown
    // selected. The old text goes after that: gone first, it would be heard as "selection
    // deleted".
    QAccessibleTextInsertEvent inserted(this, 0, mShown);
    QAccessible::updateAccessibility(&inserted);
    if (!before.isEmpty()) {
        QAccessibleTextRemoveEvent removed(this, int(mShown.size()), before);
        QAccessible::updateAccessibility(&removed);
    }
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

void DriveList::putBack(const QString &root, const QString &notReady)
{
    setDrive(root);
    mStepFrom = findData(notReady);
}

void DriveList::keyPressEvent(QKeyEvent *event)
{
    const int from = std::exchange(mStepFrom, -1);
    const bool step = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
    if (from < 0 || !step || event->modifiers() != Qt::NoModifier || view()->isVisible()) {
        QComboBox::keyPressEvent(event);
        return;
    }
    const int to = from + (event->key() == Qt::Key_Down ? 1 : -1);
    if (to >= 0 && to < count())
        setCurrentIndex(to);
}

QStringList DriveList::roots() const
{
    QStringList roots;
    for (int i = 0; i < count(); ++i)
        roots.append(itemData(i).toString());
    return roots;
}

} // namespace setup
