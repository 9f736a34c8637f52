// SPDX-License-Identifier: MIT
#include "folderlist.h"

#include "chooserlogic.h"
#include "foldercontents.h"

#include <QDir>
#include <QHeaderView>
#include <QTextDocument>

namespace setup {

namespace {

constexpr int pathRole = Qt::UserRole;

} // namespace

FolderList::FolderList(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(8);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        // A folder that cannot be opened just stays closed; the chooser shows no message here.
        (void)setPath(item->data(0, pathRole).toString());
    });
}

QString FolderList::setPath(const QString &path)
{
    const QString opened = QDir::cleanPath(QDir(path).absolutePath());
    const FolderContents contents = readFolder(opened);
    if (!contents.error.isEmpty())
        return contents.error;
    mPath = opened;

    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QList<QTreeWidgetItem *> chain; // the last item at each depth
    QTreeWidgetItem *open = nullptr;
    for (const FolderEntry &entry : folderListEntries(mPath, contents.folders)) {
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
    expandAll();
    setCurrentItem(open);
    scrollToItem(open);
    emit changed();
    return {};
}

} // namespace setup
