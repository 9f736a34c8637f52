// SPDX-License-Identifier: MIT
#pragma once

#include "drivelist.h"

#include <QHash>
#include <QMainWindow>
#include <QString>

class QAction;
class QLineEdit;

namespace setup {

class FileList;
class FolderList;
class PathLabel;
class PicturePreview;

// The settings dialog, at fixed size, with its menu bar and without a taskbar button. Its load
// step fills the speech line box and the path label from the settings file; the picture chooser
// (drive, folder and file lists) starts on the working folder. Its children, by object name:
// "Command2", "Command1", "Drive1", "File1", "Dir1", "Text1", "Image1", "Label3",
// "Label2", "Label1", and the menus "kivo", "help" with the actions "koushin", "cansel", "f",
// "end", "about".
//
// Cancel and the title bar close it; the rest of the ways out ask for the end of the program
// through endRequested(). "更　新" closes it once the preview covers it and shows the preview
// modal until the preview asks for the end.
class FrmSet : public QMainWindow
{
    Q_OBJECT

public:
    // programFolder holds kivo.dat, and a picture path without a folder is taken to lie
    // there; volumes fill the drive list.
    FrmSet(QString programFolder, const QList<Volume> &volumes, QWidget *parent = nullptr);

signals:
    // The program should end at once (閉じる, a menu save that succeeded, the end of the
    // preview); the dialog does nothing more.
    void endRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createMenus();
    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void cansel_Click();
    void end_Click();
    void koushin_Click();
    void about_Click();
    void Drive1_Change();
    void Dir1_Change();
    void File1_Click();

    // Writes the text box and the path label to the settings file; on failure shows why and
    // returns false.
    bool save();
    void showError(const QString &reason);

    const QString mProgramFolder;
    // Why the load could not read the settings file (it did not answer); 0 once it was read.
    int mReadError = 0;
    QString mSpeechLine;
    QString mPicturePath;
    // The last folder open on each volume, where choosing that volume again returns.
    QHash<QString, QString> mFolderOnVolume;

    DriveList *mDrive1 = nullptr;
    FileList *mFile1 = nullptr;
    FolderList *mDir1 = nullptr;
    QLineEdit *mText1 = nullptr;
    PicturePreview *mImage1 = nullptr;
    PathLabel *mLabel1 = nullptr;
    QAction *mEnd = nullptr;
};

} // namespace setup
