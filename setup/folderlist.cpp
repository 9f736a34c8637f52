// SPDX-License-Identifier: MIT
#include "folderlist.h"

#include "errortext.h"
#include "folderpaths.h"
#include "platform.h"
#include "selectionfocus.h"

#include <QAccessible>
#include <QDir>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTextDocument>

#include <system_error>
#include <utility>

namespace setup {

namespace {

constexpr int pathRole = Qt::UserRole;

} // namespace

FolderList::FolderList(QStringView filePatterns, QWidget *parent)
    : QTreeWidget(parent)
    , mFilePatterns(filePatterns)
{
    setHeaderHidden(true);
    // Readers still find the hidden header, which would read "1".
    setHeaderLabels({ QString() });
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(8);
    setUniformRowHeights(true);
    mDeadline.setSingleShot(true);
    mDeadline.setInterval(answerDeadline);
    connect(&mDeadline, &QTimer::timeout, this, [this] {
        mReader.abandon();
        failed(int(std::errc::timed_out));
    });
    // A big folder on a slow disk may take longer than the deadline to read, answering all along.
    connect(&mReader, &FolderReader::answered, &mDeadline, qOverload<>(&QTimer::start));
    connect(&mReader, &FolderReader::finished, this, &FolderList::opened);
    // A folder that cannot be opened just stays closed; the chooser shows no message here.
    connect(this, &QTreeWidget::itemActivated, this,
        [this](QTreeWidgetItem *item) { setPath(item->data(0, pathRole).toString()); });
    showSelectionFocus(*this);
}

void FolderList::setPath(const QString &path, std::function<void(const QString &reason)> onFailure)
{
    mOpening = QDir::cleanPath(QDir(path).absolutePath());
    mOnFailure = std::move(onFailure);
    mDeadline.start();
    mReader.start(mOpening, mFilePatterns);
    if (mReader.isReading())
        setCursor(Qt::BusyCursor);
}

void FolderList::opened(const FolderContents &contents)
{
    if (contents.error != 0) {
        failed(contents.error);
        return;
    }
    mDeadline.stop();
    unsetCursor();
    mOnFailure = nullptr;
    mPath = mOpening;
    mFiles = contents.files;
    showFolder(contents.folders);
    emit changed();
}

void FolderList::failed(int error)
{
    mDeadline.stop();
    unsetCursor();
    // The handler may open another folder, with a handler of its own.
    if (const auto onFailure = std::exchange(mOnFailure, nullptr))
        onFailure(errorText(error, mOpening));
}

void FolderList::showFolder(const QStringList &subfolders)
{
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QList<QTreeWidgetItem *> chain; // the last item at each depth
    QTreeWidgetItem *open = nullptr;
    for (const FolderEntry &entry : folderListEntries(mPath, subfolders)) {
        auto *item = entry.depth == 0 ? new QTreeWidgetItem(this)
                                      : new QTreeWidgetItem(chain.at(entry.depth - 1));
        item->setText(0, entry.name);
        item->setData(0, pathRole, entry.path);
        // A tooltip that looks like markup is shown as markup: a folder's name never is.
        item->setToolTip(0, Qt::convertFromPlainText(entry.path, Qt::WhiteSpaceNoWrap));
        chain.resize(entry.depth);
        chain.append(item);
        if (entry.path == mPath)
            open = item;
        item->setIcon(0, open && item != open ? closedIcon : openIcon);
    }
    // Only a folder with subfolders shown is open: readers say "expanded" of it.
    for (QTreeWidgetItem *item = chain.isEmpty() ? nullptr : chain.last(); item;
         item = item->parent())
        item->setExpanded(item->childCount() > 0);
    if (!open)
        return;
    // Outside the focus the open folder is selected alone, not current: the current row of a
    // list claims the focus to readers.
    if (hasFocus())
        setCurrentItem(open);
    else
        open->setSelected(true);
    scrollToItem(open);
}

void FolderList::focusInEvent(QFocusEvent *event)
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (!currentIndex().isValid() && !selected.isEmpty()) {
        // Unheard: the view would tell readers before they hear of the list itself.
        const QSignalBlocker quiet(selectionModel());
        selectionModel()->setCurrentIndex(selected.first(), QItemSelectionModel::NoUpdate);
    }
    QTreeWidget::focusInEvent(event);
    showSelectionFocus(*this);
    // Readers hear of the list's focus after this; the current folder's follows it, so that
    // they say which folder the keys act on.
    QTimer::singleShot(0, this, &FolderList::tellReadersCurrent);
}

void FolderList::tellReadersCurrent()
{
    if (!hasFocus() || !currentIndex().isValid() || !QAccessible::isActive())
        return;
    int row = 0;
    for (QModelIndex above = indexAbove(currentIndex()); above.isValid(); above = indexAbove(above))
        ++row;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface *cell
        = list->tableInterface() ? list->tableInterface()->cellAt(row, 0) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(list->indexOfChild(cell));
    QAccessible::updateAccessibility(&focus);
}

void FolderList::focusOutEvent(QFocusEvent *event)
{
    QTreeWidget::focusOutEvent(event);
    showSelectionFocus(*this);
    selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

} // namespace setup
