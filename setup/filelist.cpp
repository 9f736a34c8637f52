// SPDX-License-Identifier: MIT
#include "filelist.h"

#include "chooserlogic.h"
#include "foldercontents.h"

namespace setup {

FileList::FileList(QString patternList, QWidget *parent)
    : QListWidget(parent)
    , mPatternList(std::move(patternList))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!selectedItems().isEmpty())
            emit nameSelected();
    });
}

void FileList::setFolder(const QString &folder)
{
    mFolder = folder;
    QStringList names;
    for (const QString &name : readFolder(folder).files) {
        if (matchesPatternList(name, mPatternList))
            names.append(name);
    }
    clear();
    addItems(sortedCaseless(names));
}

QString FileList::fileName() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void FileList::focusInEvent(QFocusEvent *event)
{
    QListWidget::focusInEvent(event);
    // Qt puts the cursor on the first name when the list gets the focus with nothing
    // selected; then Down would select the second name and Home none at all. Without the
    // cursor, the first key that moves selects the name it lands on.
    if (selectedItems().isEmpty())
        setCurrentItem(nullptr);
}

} // namespace setup
