// SPDX-License-Identifier: MIT
#include "frmset.h"

#include "accessibility.h"
#include "design.h"
#include "errortext.h"
#include "filelist.h"
#include "folderlist.h"
#include "folderpaths.h"
#include "form1.h"
#include "form2.h"
#include "namepatterns.h"
#include "pathlabel.h"
#include "picturepath.h"
#include "picturepreview.h"
#include "platform.h"
#include "settingsfile.h"
#include "speechlinevalidator.h"
#include "spokencaption.h"
#include "titlebar.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWindow>

#include <utility>

namespace setup {

namespace {

template <typename Widget> Widget *place(Widget *widget, const QString &name, const QRect &geometry)
{
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

QLabel *makeCaption(
    const QString &name, const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *label = place(new QLabel(text, parent), name, geometry);
    label->setFont(display::designFont(QStringLiteral("ＭＳ Ｐゴシック"), 14.25));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A push button that Enter presses while it has the focus, as Space does; it is no default
// button, so Enter elsewhere presses nothing. A reader says its text without the spacing
// that only lays the caption out.
QPushButton *makeButton(
    const QString &name, const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *button = place(new QPushButton(text, parent), name, geometry);
    button->setAutoDefault(true);
    button->setAccessibleName(spokenCaption(text));
    return button;
}

} // namespace

FrmSet::FrmSet(QString programFolder, const QList<Volume> &volumes, picture::DecodeHold decodeHold,
    QWidget *parent)
    : QMainWindow(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , mProgramFolder(std::move(programFolder))
{
    installAccessibility();
    setObjectName(QStringLiteral("FrmSet"));
    setWindowTitle(QStringLiteral("Kivo...Set"));

    auto *client = new QWidget(this);
    client->setFixedSize(display::pixelBox(0, 0, 5040, 4950).size());
    setCentralWidget(client);

    // Created from back to front: a later sibling is drawn above an earlier one. The path label
    // and the three lists sit in one box that 画像 names, so a reader says what they are for.
    const QRect chooserArea = display::pixelBox(240, 1440, 4695, 2850);
    auto *chooser = place(new QWidget(client), QStringLiteral("chooser"), chooserArea);
    const auto inChooser = [&chooserArea](qreal left, qreal top, qreal width, qreal height) {
        return display::pixelBox(left, top, width, height).translated(-chooserArea.topLeft());
    };
    mLabel1
        = place(new PathLabel(chooser), QStringLiteral("Label1"), inChooser(240, 1440, 4695, 255));
    QPalette navy = mLabel1->palette();
    navy.setColor(QPalette::Window, display::colorFromBgr(0x00800000));
    navy.setColor(QPalette::WindowText, display::colorFromBgr(0x00FFFFFF));
    mLabel1->setPalette(navy);
    makeCaption(QStringLiteral("Label2"), QStringLiteral("画像"),
        display::pixelBox(120, 1080, 615, 375), client)
        ->setBuddy(chooser);
    QLabel *label3 = makeCaption(QStringLiteral("Label3"), QStringLiteral("台詞"),
        display::pixelBox(120, 120, 615, 375), client);
    mImage1 = place(new PicturePreview(std::move(decodeHold), client), QStringLiteral("Image1"),
        display::pixelBox(120, 2400, 2415, 1935));
    mImage1->setAccessibleName(QStringLiteral("プレビュー"));
    mText1 = place(
        new QLineEdit(client), QStringLiteral("Text1"), display::pixelBox(240, 480, 4695, 495));
    mText1->setValidator(new SpeechLineValidator(mText1));
    mText1->installEventFilter(this);
    label3->setBuddy(mText1);
    mDir1 = place(new FolderList(picturePatterns, chooser), QStringLiteral("Dir1"),
        inChooser(2640, 1920, 1935, 720));
    mDir1->setAccessibleName(QStringLiteral("フォルダー"));
    mFile1 = place(new FileList(picturePatterns, chooser), QStringLiteral("File1"),
        inChooser(2640, 2760, 1935, 1530));
    mFile1->setAccessibleName(QStringLiteral("ファイル"));
    mDrive1 = place(
        new DriveList(volumes, chooser), QStringLiteral("Drive1"), inChooser(240, 1920, 2295, 300));
    // Readers take a drop-down's name for its value and look for its label to say what it is;
    // the design shows none, so one is there for them alone.
    auto *drive1Label = new QLabel(QStringLiteral("ドライブ"), chooser);
    drive1Label->setBuddy(mDrive1);
    drive1Label->hide();
    auto *command1 = makeButton(QStringLiteral("Command1"), QStringLiteral("更　新"),
        display::pixelBox(960, 4440, 1335, 375), client);
    auto *command2 = makeButton(QStringLiteral("Command2"), QStringLiteral("キャンセル"),
        display::pixelBox(2760, 4440, 1335, 375), client);

    setTabOrder(mText1, mDir1);
    setTabOrder(mDir1, mFile1);
    setTabOrder(mFile1, mDrive1);
    setTabOrder(mDrive1, command1);
    setTabOrder(command1, command2);

    createMenus();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    addTitleBar(*this);

    connect(command1, &QPushButton::clicked, this, &FrmSet::Command1_Click);
    connect(command2, &QPushButton::clicked, this, &FrmSet::Command2_Click);
    connect(mDrive1, &DriveList::changed, this, &FrmSet::Drive1_Change);
    connect(mDir1, &FolderList::changed, this, &FrmSet::Dir1_Change);
    connect(mFile1, &FileList::nameSelected, this, &FrmSet::File1_Click);

    mDir1->setPath(
        QDir::currentPath(), [this](const QString &) { mDir1->setPath(QDir::rootPath()); });

    Form_Load();
    mText1->setFocus();

    create();
    platform::skipTaskbar(*windowHandle());
}

void FrmSet::createMenus()
{
    const auto addItem = [this](QMenu *menu, const QString &name, const QString &text,
                             void (FrmSet::*handler)(), const QKeySequence &shortcut = {}) {
        QAction *action = menu->addAction(text);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };

    // After Alt, or Right, the menu title the keys are on shows in the path label's navy; the
    // style alone marks it only once its menu opens.
    menuBar()->setStyleSheet(
        QStringLiteral("QMenuBar::item:selected { background: #000080; color: white; }"));
    QMenu *kivo = menuBar()->addMenu(QStringLiteral("Ｋｉｖｏ"));
    kivo->setObjectName(QStringLiteral("kivo"));
    addItem(kivo, QStringLiteral("koushin"), QStringLiteral("更新"), &FrmSet::koushin_Click,
        QKeySequence(Qt::CTRL | Qt::Key_S));
    addItem(kivo, QStringLiteral("cansel"), QStringLiteral("キャンセル"), &FrmSet::cansel_Click);
    kivo->addSeparator()->setObjectName(QStringLiteral("f"));
    mEnd = addItem(kivo, QStringLiteral("end"), QStringLiteral("閉じる"), &FrmSet::end_Click,
        QKeySequence(Qt::CTRL | Qt::Key_X));

    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("help"));
    addItem(help, QStringLiteral("about"), QStringLiteral("バージョン情報"), &FrmSet::about_Click);
}

bool FrmSet::eventFilter(QObject *watched, QEvent *event)
{
    // Left unaccepted, the override lets Ctrl+X reach the menu's 閉じる instead of cutting.
    if (watched == mText1 && event->type() == QEvent::ShortcutOverride)
        return QKeySequence(static_cast<QKeyEvent *>(event)->keyCombination()) == mEnd->shortcut();
    return false;
}

void FrmSet::Form_Load()
{
    const QString file = settings::settingsFilePath(mProgramFolder);
    const settings::SettingsRead read = settings::readSettingsFile(file);
    const settings::Settings &saved = read.settings;
    mReadError = read.error;
    if (mReadError != 0) {
        // Once the dialog shows, over it.
        QMetaObject::invokeMethod(
            this,
            [this, file, error = read.error] {
                showError(errorText(error, file) + QLatin1Char('\n')
                    + QStringLiteral("保存されている台詞と画像を読み込めませんでした。"));
            },
            Qt::QueuedConnection);
    }
    mSpeechLine = saved.speechLine;
    mPicturePath = saved.picturePath;
    mText1->setText(mSpeechLine);
    // A long line opens at its start, as a text box does, not scrolled to its end.
    mText1->setCursorPosition(0);
    mLabel1->setText(settings::resolvePicturePath(mPicturePath, mProgramFolder));
    mImage1->loadPicture(mLabel1->text());
}

void FrmSet::Command1_Click()
{
    if (!save())
        return;
    display::Form1 preview(
        display::Form1::Banner::With, settings::settingsFilePath(mProgramFolder));
    connect(&preview, &display::Form1::endRequested, this, &FrmSet::endRequested);
    // The dialog closes once the preview's first frame covers it: the desktop never shows
    // between them, and a window is always open, so the program does not quit on the last one
    // closing.
    connect(
        &preview, &display::Form1::firstFrameShown, this, &QWidget::close, Qt::QueuedConnection);
    preview.showModal();
    // Only when the preview went before it was ever shown.
    if (isVisible())
        close();
}

void FrmSet::Command2_Click()
{
    close();
}

void FrmSet::cansel_Click()
{
    Command2_Click();
}

void FrmSet::end_Click()
{
    emit endRequested();
}

void FrmSet::koushin_Click()
{
    if (save())
        emit endRequested();
}

void FrmSet::about_Click()
{
    // In front of the dialog under every window manager; it keeps a taskbar button of its own.
    Form2 form2(this);
    form2.exec();
}

void FrmSet::Drive1_Change()
{
    const QString remembered = volumeHolding(mDir1->path(), mDrive1->roots());
    const QString chosen = mDrive1->drive();
    mDir1->setPath(
        mFolderOnVolume.value(chosen, chosen), [this, remembered, chosen](const QString &reason) {
            showError(reason);
            // A change of its own: it reopens the folder still open, and fails at most once more,
            // as choosing the same volume again changes nothing.
            mDrive1->putBack(remembered, chosen);
        });
}

void FrmSet::Dir1_Change()
{
    const QString path = mDir1->path();
    // The folder list has read the folder's pictures already.
    mFile1->setFolder(path, mDir1->files());
    const QString volume = volumeHolding(path, mDrive1->roots());
    mFolderOnVolume.insert(volume, path);
    // The drive list follows a folder opened on another volume; that is no drive change.
    const QSignalBlocker quiet(mDrive1);
    mDrive1->setDrive(volume);
}

void FrmSet::File1_Click()
{
    const QString path = joinFolderAndName(mFile1->folder(), mFile1->fileName());
    if (const QString refused = pathRefusalText(path); !refused.isEmpty()) {
        showError(refused);
        return;
    }
    mLabel1->setText(path);
    mImage1->loadPicture(path);
}

bool FrmSet::save()
{
    const QString file = settings::settingsFilePath(mProgramFolder);
    // A file that did not answer when the dialog loaded is saved only once it answers again: a
    // write to a file system that never answers would hold the dialog for good.
    if (mReadError != 0) {
        mReadError = settings::readSettingsFile(file).error;
        if (mReadError != 0) {
            showError(errorText(mReadError, file));
            return false;
        }
    }
    mSpeechLine = mText1->text();
    mPicturePath = mLabel1->text();
    const settings::WriteResult written
        = settings::writeSettingsFile(file, { mSpeechLine, mPicturePath });
    if (!written.ok)
        showError(errorText(written.error, file));
    return written.ok;
}

void FrmSet::showError(const QString &reason)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("エラー"), reason, QMessageBox::Ok, this);
    // A path or the system's words, never markup.
    box.setTextFormat(Qt::PlainText);
    addTitleBar(box);
    box.exec();
}

} // namespace setup
