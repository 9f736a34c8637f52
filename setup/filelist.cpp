// SPDX-License-Identifier: MIT
#include "filelist.h"

#include <thread>

namespace setup {

FileList::FileList(QStringView patternList, QWidget *parent)
    : QListView(parent)
    , mPatterns(patternList)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows of one height are laid out without asking each row its size, and a million of
    // them in steps between which the window answers.
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(20000);
    setModel(&mNames);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (selectionModel()->hasSelection())
            emit nameSelected();
    });
    connect(&mReader, &FolderReader::finished, this, &FileList::fill);
}

void FileList::setFolder(const QString &folder)
{
    mFolder = folder;
    mReader.start(folder, mPatterns);
    if (mReader.isReading()) {
        showNames({});
        setCursor(Qt::BusyCursor);
    }
}

void FileList::setFolder(const QString &folder, const QStringList &names)
{
    mFolder = folder;
    mReader.abandon();
    fill({ 0, {}, names });
}

void FileList::fill(const FolderContents &contents)
{
    unsetCursor();
    showNames(contents.files);
    emit filled();
}

void FileList::showNames(const QStringList &names)
{
    QStringList before = mNames.stringList();
    mNames.setStringList(names);
    // Freeing a million names takes a tenth of a second: not on the window's thread.
    if (before.size() > 10000)
        std::thread([drop = std::move(before)] {}).detach();
}

QString FileList::fileName() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : selected.first().data().toString();
}

void FileList::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // Qt puts the cursor on the first name when the list gets the focus with nothing
    // selected; then Down would select the second name and Home none at all. Without the
    // cursor, the first key that moves selects the name it lands on.
    if (!selectionModel()->hasSelection())
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

} // namespace setup
