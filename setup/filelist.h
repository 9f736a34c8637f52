// SPDX-License-Identifier: MIT
#pragma once

#include <QListWidget>
#include <QString>

namespace setup {

// The file list: the names of the files in one folder that match its pattern list, without
// regard to case, sorted without regard to case.
class FileList : public QListWidget
{
    Q_OBJECT

public:
    explicit FileList(QString patternList, QWidget *parent = nullptr);

    [[nodiscard]] QString folder() const { return mFolder; }

    // Lists the matching files of folder, none selected. A folder that cannot be read lists
    // nothing.
    void setFolder(const QString &folder);

    // The selected name, without its folder; empty when none is selected.
    [[nodiscard]] QString fileName() const;

signals:
    // A name was selected, with the mouse or the keyboard.
    void nameSelected();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    QString mPatternList;
    QString mFolder;
};

} // namespace setup
