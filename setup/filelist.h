// SPDX-License-Identifier: MIT
#pragma once

#include "folderreader.h"
#include "namepatterns.h"

#include <QListView>
#include <QString>
#include <QStringList>
#include <QStringListModel>

namespace setup {

// The file list: the names of the files in one folder that match its pattern list, without
// regard to case, sorted without regard to case. A folder of a million names fills it in
// without holding the window up.
class FileList : public QListView
{
    Q_OBJECT

public:
    explicit FileList(QStringView patternList, QWidget *parent = nullptr);

    [[nodiscard]] QString folder() const { return mFolder; }

    // Lists the matching files of folder, none selected: before setFolder returns for an
    // ordinary folder, once they are read for a big one (filled() then follows). A folder
    // that cannot be read lists nothing.
    void setFolder(const QString &folder);

    // Lists names as the matching files of folder, read already, none selected; filled()
    // follows at once.
    void setFolder(const QString &folder, const QStringList &names);

    // The names listed, in their order.
    [[nodiscard]] QStringList names() const { return mNames.stringList(); }

    // The selected name, without its folder; empty when none is selected.
    [[nodiscard]] QString fileName() const;

signals:
    // A name was selected, with the mouse or the keyboard.
    void nameSelected();
    // The names of the folder last set are listed.
    void filled();

protected:
    // Until a name is selected, the keys move as from above the first name: Home, Down, Up and
    // Page Up select the first name, End the last, Page Down the one a page below the first.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // The selected name is the current one while the list has the focus.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // With the focus and no name selected, a focus frame where the first name is.
    void paintEvent(QPaintEvent *event) override;

private:
    void fill(const FolderContents &contents);
    void showNames(const QStringList &names);

    PatternList mPatterns;
    QString mFolder;
    QStringListModel mNames;
    FolderReader mReader;
};

} // namespace setup
