// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTreeWidget>

namespace setup {

// The folder list: the open folder's ancestors from the root down, the open folder, and its
// subfolders one level deeper. Double-clicking a folder, or Enter on it, opens it.
class FolderList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit FolderList(QWidget *parent = nullptr);

    // The open folder's full path.
    [[nodiscard]] QString path() const { return mPath; }

    // Opens the folder at path, made absolute and clean, and shows it; changed() follows at
    // once, also when it was open already. Returns the system's words for why the folder
    // could not be opened, leaving the list as it was; empty when it opened.
    [[nodiscard]] QString setPath(const QString &path);

signals:
    // A folder was opened, by the user or by setPath.
    void changed();

protected:
    // No expand or collapse marks: every level is always open, and the indent alone shows it.
    void drawBranches(QPainter *, const QRect &, const QModelIndex &) const override { }

private:
    QString mPath;
};

} // namespace setup
