// SPDX-License-Identifier: MIT
#pragma once

#include "folderreader.h"
#include "namepatterns.h"

#include <QString>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <functional>

namespace setup {

// The folder list: the open folder's ancestors from the root down, the open folder, and its
// subfolders one level deeper. Double-clicking a folder, or Enter on it, opens it. It reads the
// names of the folder's files that match its file patterns too, in the same pass, for the file
// list to show without reading the folder again.
class FolderList : public QTreeWidget
{
    Q_OBJECT

public:
    // How long a folder's read may go without an answer (the open, or more of its entries)
    // before it counts as not ready.
    static constexpr std::chrono::milliseconds answerDeadline { 3000 };

    explicit FolderList(QStringView filePatterns, QWidget *parent = nullptr);

    // The open folder's full path; empty until the first folder opened.
    [[nodiscard]] QString path() const { return mPath; }

    // The open folder's files that match the file patterns, sorted without regard to case.
    [[nodiscard]] QStringList files() const { return mFiles; }

    // Opens the folder at path, made absolute and clean, and shows it; changed() follows once
    // it is read, also when it was open already: before setPath returns for an ordinary
    // folder, later for one that takes long to read. When it cannot be read to its end, or its
    // read goes answerDeadline without an answer, onFailure gets a text that says why and the
    // list stays as it was. Opening another folder meanwhile abandons this one.
    void setPath(
        const QString &path, std::function<void(const QString &reason)> onFailure = nullptr);

signals:
    // A folder was opened, by the user or by setPath.
    void changed();

protected:
    // No expand or collapse marks: every level is always open, and the indent alone shows it.
    void drawBranches(QPainter *, const QRect &, const QModelIndex &) const override { }
    // The selected folder is the current one while the list has the focus, and there is none
    // outside it.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void opened(const FolderContents &contents);
    void failed(int error);
    void showFolder(const QStringList &subfolders);
    // Tells readers that the current folder has the focus.
    void tellReadersCurrent();

    const PatternList mFilePatterns;
    QString mPath;
    QStringList mFiles;
    QString mOpening; // the folder being read
    std::function<void(const QString &reason)> mOnFailure;
    FolderReader mReader;
    QTimer mDeadline;
};

} // namespace setup
