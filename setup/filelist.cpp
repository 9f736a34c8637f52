// SPDX-License-Identifier: MIT
#include "filelist.h"

#include "selectionfocus.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionFocusRect>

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
    showSelectionFocus(*this);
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

QModelIndex FileList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (currentIndex().isValid() || mNames.rowCount() == 0)
        return QListView::moveCursor(action, modifiers);
    const QModelIndex first = mNames.index(0);
    if (action == MoveDown || action == MoveNext)
        return first;
    // Qt would land on the first name whatever the key: the move is worked out from there,
    // the cursor put back unseen.
    const QSignalBlocker quiet(selectionModel());
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    const QModelIndex target = QListView::moveCursor(action, modifiers);
    selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    return target;
}

void FileList::focusInEvent(QFocusEvent *event)
{
    // Qt puts the cursor on the first name when the list gets the focus without one, unless
    // it was set: set to none first, nothing is selected and no reader hears that name.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        setCurrentIndex({});
    else if (!currentIndex().isValid())
        selectionModel()->setCurrentIndex(selected.first(), QItemSelectionModel::NoUpdate);
    QListView::focusInEvent(event);
    showSelectionFocus(*this);
}

void FileList::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    showSelectionFocus(*this);
    // The current row of a list claims the focus to readers: outside the focus there is none,
    // the selected name stays selected.
    selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

void FileList::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (!hasFocus() || currentIndex().isValid())
        return;
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Shown also after a click, not only after Tab: with nothing selected it is the one sign
    // of where the keys act.
    option.state |= QStyle::State_KeyboardFocusChange;
    option.backgroundColor = palette().color(QPalette::Base);
    option.rect = mNames.rowCount() > 0 ? visualRect(mNames.index(0))
                                        : QRect(0, 0, viewport()->width(), fontMetrics().height());
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

} // namespace setup
