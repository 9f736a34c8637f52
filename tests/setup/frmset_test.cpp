// SPDX-License-Identifier: MIT
#include "decodegate.h"
#include "displaylabel.h"
#include "drivelist.h"
#include "errortext.h"
#include "filelist.h"
#include "folderlist.h"
#include "form1.h"
#include "form2.h"
#include "frmset.h"
#include "picturepreview.h"
#include "platform.h"
#include "settingsfile.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <cerrno>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using setup::FrmSet;

namespace {

// A 2x2 red GIF: Qt reads GIF but cannot write it.
const QByteArray gif = QByteArray::fromHex("47494638396102000200f00000ff0000000000"
                                           "21f90400000000002c000000000200020000020284510"
                                           "03b");

// Returns the bytes of a small red picture in the given format. Callers choose the file name
// themselves, so content and extension can disagree, as in the .toe files that hold a GIF.
QByteArray picture(const char *format)
{
    if (qstrcmp(format, "GIF") == 0)
        return gif;
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Replaces what the file held and reports success when it took the full length. The file is
    // closed on return, so a dialog opened next reads the complete content.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    // No value means the file could not be opened, which differs from an empty file. A folder of
    // that name gives no value either, and the failed-save test relies on that.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Whether this user can create a file in folder, whatever its mode says (root can).
bool canWriteInto(const QString &folder)
{
    QFile probe(folder + u"/probe"_s);
    // Removing the probe leaves the folder as it was, so later checks on its content are not
    // disturbed.
    return probe.open(QIODevice::WriteOnly) && probe.remove();
}

// Japanese text arrives as an input method's commit; QTest::keyClicks cannot type kana.
void commitText(QWidget *widget, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    // sendEvent delivers at once, so the text is in the widget when this returns. A commit that is
    // not empty replaces the selection, which is why tests call selectAll() first.
    QApplication::sendEvent(widget, &event);
}

// What a message box showed, copied before the click that closes it, as the box need not outlive
// its answer.
struct SeenBox
{
    QString title;
    QMessageBox::Icon icon;
    QString text;
    qsizetype buttons;
    Qt::TextFormat format;
};

// While it lives, answers every message box that opens with OK, noting what each one showed.
class BoxAnswerer
{
public:
    BoxAnswerer()
    {
        // A modal box runs its own event loop inside the call that opened it, so the test cannot
        // go on until the box is closed. Timer events still arrive in that loop, and the answer is
        // given from there.
        QObject::connect(&mTimer, &QTimer::timeout, &mTimer, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // With no modal widget, one that is no message box, or a box not on screen yet, this
            // tick does nothing and the next one, 10 ms later, looks again.
            if (!box || !box->isVisible())
                return;
            seen.append({ box->windowTitle(), box->icon(), box->text(), box->buttons().size(),
                box->textFormat() });
            box->button(QMessageBox::Ok)->click();
        });
        mTimer.start(10);
    }

    QList<SeenBox> seen;

private:
    // Also the context of the connection above, so the ticks end when the answerer is destroyed.
    QTimer mTimer;
};

// A settings dialog, shown and active (by default with its preview decoded), and what it asked
// for.
class Dialog
{
public:
    // Decoding lets the constructor return while the picture is still being decoded, for tests in
    // which the decode does not end.
    enum class Preview { Decoded, Decoding };

    explicit Dialog(const QString &programFolder,
        const QList<setup::Volume> &volumes = { { u"/"_s, {} } },
        Preview preview = Preview::Decoded)
        : window(programFolder, volumes)
        , ends(&window, &FrmSet::endRequested)
    {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A busy machine (or a sanitizer) may take longer to read the working folder than the
        // dialog waits for it.
        QTRY_VERIFY(!dir1()->path().isEmpty());
        // The picture is decoded in the background; tests that compare it need it complete before
        // they start.
        if (preview == Preview::Decoded)
            QTRY_VERIFY(!image1()->isDecoding());
    }

    template <typename Child> Child *child(const QString &name)
    {
        // Children are found by object name and type. A wrong name ends the run here with the name
        // in the message, so callers can use the result without a null check.
        auto *found = window.findChild<Child *>(name);
        if (!found)
            qFatal("no child %s", qPrintable(name));
        return found;
    }

    QLineEdit *text1() { return child<QLineEdit>(u"Text1"_s); }
    QLabel *label1() { return child<QLabel>(u"Label1"_s); }
    setup::PicturePreview *image1() { return child<setup::PicturePreview>(u"Image1"_s); }
    setup::DriveList *drive1() { return child<setup::DriveList>(u"Drive1"_s); }
    setup::FolderList *dir1() { return child<setup::FolderList>(u"Dir1"_s); }
    setup::FileList *file1() { return child<setup::FileList>(u"File1"_s); }
    QPushButton *button(const QString &name) { return child<QPushButton>(name); }
    QAction *action(const QString &name) { return child<QAction>(name); }

    QStringList fileNames() { return file1()->names(); }

    // Leaves the dialog as the user would: "Command2", "cansel", "end", "close" (the title bar)
    // or a key sequence typed into the text box.
    void leave(const QString &way)
    {
        // Button, menu actions and window are used directly. Whatever is not one of the four names
        // is read as a key sequence, so a misspelt name would be typed into the text box.
        if (way == u"Command2")
            QTest::mouseClick(button(way), Qt::LeftButton);
        else if (way == u"cansel" || way == u"end")
            action(way)->trigger();
        else if (way == u"close")
            window.close();
        else
            QTest::keySequence(text1(), QKeySequence(way));
    }

    FrmSet window;
    // Declared after window, since members are built in order of declaration and the spy connects
    // to the finished window. The count starts at 0 for each dialog.
    QSignalSpy ends;
};

// A program folder with a picture, a file that is no picture and a FIFO, and a picture
// elsewhere.
class ProgramFolder
{
public:
    ProgramFolder()
    {
        QDir(mDir.path()).mkdir(u"program"_s);
        QDir(mDir.path()).mkdir(u"elsewhere"_s);
        QVERIFY(writeFile(path + u"/pic.bmp"_s, picture("BMP")));
        // The extension promises a picture and the content is plain text, so decoding must fail
        // although the name is accepted.
        QVERIFY(writeFile(path + u"/not-a-picture.jpg"_s, "just text"));
        QVERIFY(writeFile(elsewhere + u"/a.toe"_s, picture("GIF")));
        // Nothing writes to this FIFO, so an ordinary blocking open for reading would wait without
        // end.
        QCOMPARE(::mkfifo(QFile::encodeName(path + u"/fifo.jpg"_s).constData(), 0600), 0);
    }

    // Gives the path alone. The constructor writes no settings, so a test starts without kivo.dat
    // unless it creates one.
    [[nodiscard]] QString settingsFile() const { return path + u"/kivo.dat"_s; }

private:
    // Must stay declared before path and elsewhere, whose initialisers ask it for their value. Its
    // destructor deletes the whole tree.
    QTemporaryDir mDir;

public:
    const QString path = mDir.filePath(u"program"_s);
    const QString elsewhere = mDir.filePath(u"elsewhere"_s);
};

// Three volumes in a temporary folder: A, whose folder pics/ is the working folder, B, and one
// that is gone. pics/ holds the Part's mix of names.
class ChooserTree
{
public:
    ChooserTree()
    {
        QDir root(mDir.path());
        // folder.bmp is a folder with a picture's name: it has to appear in the folder list and
        // not among the files.
        QVERIFY(root.mkpath(u"A/pics/sub"_s) && root.mkpath(u"A/pics/folder.bmp"_s)
            && root.mkpath(u"B"_s));
        for (const QString &name : { u"a.BMP"_s, u".hidden.bmp"_s })
            QVERIFY(writeFile(pics + u'/' + name, picture("BMP")));
        QVERIFY(writeFile(pics + u"/b.Jpg"_s, picture("JPG")));
        QVERIFY(writeFile(pics + u"/f.toe"_s, picture("GIF")));
        for (const QString &name : { u"c.jpeg"_s, u"d.png"_s, u"e.ico"_s })
            QVERIFY(writeFile(pics + u'/' + name, picture("PNG")));
        // A name that is listed but cannot be decoded; it lies in sub so that the list of pics
        // stays short.
        QVERIFY(writeFile(pics + u"/sub/broken.jpg"_s, "no picture"));
        QVERIFY(writeFile(pics + u"/sub/z.GIF"_s, picture("GIF")));
        QVERIFY(writeFile(volumeB + u"/x.gif"_s, picture("GIF")));
        // The dialog opens its lists on the working folder, so this must happen before a Dialog is
        // built.
        QDir::setCurrent(pics);
    }

    // Runs before mDir is destroyed, so the process has left the temporary folder when it is
    // deleted, and the next test starts where this one did.
    ~ChooserTree() { QDir::setCurrent(mPreviousFolder); }

private:
    // Initialised before the constructor's body runs, hence still the folder from before the
    // change.
    const QString mPreviousFolder = QDir::currentPath();
    QTemporaryDir mDir;

public:
    const QString volumeA = mDir.filePath(u"A"_s);
    const QString volumeB = mDir.filePath(u"B"_s);
    const QString volumeGone = mDir.filePath(u"gone"_s);
    // Built from volumeA, so it has to follow it in the class.
    const QString pics = volumeA + u"/pics"_s;
    // The path comes first in each volume. It is also what the drive list is searched by in the
    // tests that change the drive.
    const QList<setup::Volume> volumes { { volumeA, u"A"_s }, { volumeB, u"B"_s },
        { volumeGone, u"gone"_s } };
};

// The working folder for the file-list keys: names n00.bmp to n29.bmp, more than a page.
class LongFolder
{
public:
    LongFolder()
    {
        // Two digits with a leading zero, so 7 gives n07.bmp and sorting by name keeps the numbers
        // in order: row i of the list holds number i.
        for (int i = 0; i < 30; ++i)
            QVERIFY(writeFile(path + u"/n%1.bmp"_s.arg(i, 2, 10, QChar(u'0')), picture("BMP")));
        QDir::setCurrent(path);
    }

    ~LongFolder() { QDir::setCurrent(mPreviousFolder); }

private:
    const QString mPreviousFolder = QDir::currentPath();
    QTemporaryDir mDir;

public:
    // Links in the path are resolved because the working folder is reported that way; otherwise
    // the comparison with the path label could fail where the temporary folder lies behind a link.
    const QString path = QDir(mDir.path()).canonicalPath();
};

// What an image of widget shows, with the focus in it as after Tab.
QImage grabFocused(QWidget *widget, bool focused)
{
    // The reason matters, since a style may draw the focus frame only after keyboard navigation.
    if (focused)
        widget->setFocus(Qt::TabFocusReason);
    else
        widget->clearFocus();
    return widget->grab().toImage();
}

QTreeWidgetItem *folderItem(setup::FolderList *list, const QString &name)
{
    // Searches the whole tree by exact name and gives the first match, or null while the folder is
    // not listed. Folders are read in the background, so callers wait for a result before they use
    // it.
    const QList<QTreeWidgetItem *> found
        = list->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// Drives the settings dialog through its own widgets and checks what it shows, what it writes to
// kivo.dat and when it asks for the end. A ProgramFolder supplies the saved settings; a
// ChooserTree or LongFolder is added where the lists matter. These have to exist before the
// Dialog, because it reads the settings and the working folder as it opens. Being declared
// earlier, they are also destroyed after it.
class FrmSetTest : public QObject
{
    Q_OBJECT

private slots:
    void loadStep_data()
    {
        QTest::addColumn<QByteArray>("settings"); // null: no kivo.dat; %2: the other folder
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label"); // %1: the program folder, %2: the other folder
        QTest::addColumn<bool>("preview");

        // Without settings the dialog still opens, with an empty text box and the program folder
        // followed by a slash as the path.
        QTest::newRow("no settings file") << QByteArray() << QString() << u"%1/"_s << false;
        QTest::newRow("a bare name lies in the program folder")
            << QByteArray("Hello\r\npic.bmp\r\n") << u"Hello"_s << u"%1/pic.bmp"_s << true;
        QTest::newRow("a full path stays; the content tells the format")
            << QByteArray("Hello\r\n%2/a.toe\r\n") << u"Hello"_s << u"%2/a.toe"_s << true;
        // Just a bare name gets the program folder in front. This path has a folder part, so the
        // label shows it unchanged and no picture is found.
        QTest::newRow("a relative path with a folder stays")
            << QByteArray("Hello\r\nprogram/pic.bmp\r\n") << u"Hello"_s << u"program/pic.bmp"_s
            << false;
        QTest::newRow("an empty path gives the program folder")
            << QByteArray("Hello\r\n\r\n") << u"Hello"_s << u"%1/"_s << false;
        QTest::newRow("a file that is no picture: path shown, no preview")
            << QByteArray("Hello\r\nnot-a-picture.jpg\r\n") << u"Hello"_s
            << u"%1/not-a-picture.jpg"_s << false;
        QTest::newRow("a FIFO does not hold the dialog up")
            << QByteArray("Hello\r\nfifo.jpg\r\n") << u"Hello"_s << u"%1/fifo.jpg"_s << false;
        QTest::newRow("an empty speech line stays empty")
            << QByteArray("\r\npic.bmp\r\n") << QString() << u"%1/pic.bmp"_s << true;
        // The saved line may be longer than the box accepts by typing: of 50 characters the first
        // 42 are shown.
        QTest::newRow("a longer speech line shows cut to 42")
            << QString(50, u'あ').toUtf8() + "\r\npic.bmp\r\n"
            << QString(42, u'あ') << u"%1/pic.bmp"_s << true;
    }

    void loadStep()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(bool, preview);
        ProgramFolder program;
        // A null array means no file at all. An empty array would create an empty kivo.dat, which
        // is a different case.
        if (!settings.isNull())
            QVERIFY(writeFile(
                program.settingsFile(), settings.replace("%2", program.elsewhere.toUtf8())));

        Dialog dialog(program.path);
        QCOMPARE(dialog.text1()->text(), text);
        // The line shows from its start.
        QCOMPARE(dialog.text1()->cursorPosition(), 0);
        QCOMPARE(dialog.label1()->text(),
            label.replace(u"%1"_s, program.path).replace(u"%2"_s, program.elsewhere));
        const QImage shown = dialog.image1()->picture();
        QCOMPARE(!shown.isNull(), preview);
        // The picture fills the whole inner area of the preview, though the BMP is 8 by 6 and the
        // GIF 2 by 2.
        if (preview)
            QCOMPARE(shown.size(), dialog.image1()->contentsRect().size());
    }

    void fileListKeys_data()
    {
        QTest::addColumn<int>("selectedFirst"); // -1: fresh from Tab, nothing selected
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected"); // -2: the bottom of the first page

        QTest::newRow("fresh: Home selects the first name") << -1 << int(Qt::Key_Home) << 0;
        QTest::newRow("fresh: Down selects the first name") << -1 << int(Qt::Key_Down) << 0;
        QTest::newRow("fresh: Up selects the first name") << -1 << int(Qt::Key_Up) << 0;
        QTest::newRow("fresh: Page Up selects the first name") << -1 << int(Qt::Key_PageUp) << 0;
        QTest::newRow("fresh: End selects the last name") << -1 << int(Qt::Key_End) << 29;
        // How many names fit on a page depends on font and style, so -2 asks the test to work out
        // the row from the shown list.
        QTest::newRow("fresh: Page Down goes a page below the first name")
            << -1 << int(Qt::Key_PageDown) << -2;
        QTest::newRow("selected: Down moves one on") << 10 << int(Qt::Key_Down) << 11;
        QTest::newRow("selected: Up moves one back") << 10 << int(Qt::Key_Up) << 9;
        QTest::newRow("selected: Home goes to the first") << 10 << int(Qt::Key_Home) << 0;
        QTest::newRow("selected: End goes to the last") << 10 << int(Qt::Key_End) << 29;
        QTest::newRow("selected first: Page Down goes a page on")
            << 0 << int(Qt::Key_PageDown) << -2;
    }

    void fileListKeys()
    {
        QFETCH(int, selectedFirst);
        QFETCH(int, key);
        QFETCH(int, expected);
        LongFolder folder;
        ProgramFolder program;
        Dialog dialog(program.path);
        setup::FileList *file1 = dialog.file1();
        QCOMPARE(file1->names().size(), 30);
        // Two Tabs lead from the text box over the folder list to the file list. Arriving by Tab
        // must not select a name, which is what the rows called fresh start from.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), file1);
        if (selectedFirst >= 0) {
            const QModelIndex item = file1->model()->index(selectedFirst, 0);
            QTest::mouseClick(
                file1->viewport(), Qt::LeftButton, {}, file1->visualRect(item).center());
            // Makes sure the click hit the intended row before the key is tried from there.
            QCOMPARE(file1->fileName(), file1->names().at(selectedFirst));
        }
        if (expected == -2) {
            // The last name wholly shown on a page that starts with the first name.
            const int rowHeight = file1->visualRect(file1->model()->index(0, 0)).height();
            // With a viewport 200 high and rows of 20, ten names fit and the last of them is row
            // 200 / 20 - 1 = 9.
            expected = file1->viewport()->height() / rowHeight - 1;
            // The target must differ from what Down and End give, otherwise Page Down could not be
            // told from them.
            QVERIFY(expected > 1 && expected < 29);
        }

        QTest::keyClick(file1, Qt::Key(key));
        const QString name = file1->names().at(expected);
        QCOMPARE(file1->fileName(), name);
        // File1_Click ran: the path label shows the name.
        QCOMPARE(dialog.label1()->text(), folder.path + u'/' + name);
    }

    void fileListShowsTheFocusWithNothingSelected()
    {
        LongFolder folder;
        ProgramFolder program;
        Dialog dialog(program.path);
        setup::FileList *file1 = dialog.file1();
        QVERIFY(!file1->selectionModel()->hasSelection());
        // Each grab sets the focus state it needs first, so it does not matter which operand is
        // evaluated first. Equal images would mean that a keyboard user cannot see where the focus
        // is.
        QVERIFY(grabFocused(file1, true) != grabFocused(file1, false));
    }

    void enterPressesOnlyTheFocusedButton_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("pressed"); // empty: no button

        for (const QString &control :
            { u"Text1"_s, u"Dir1"_s, u"File1"_s, u"Drive1"_s, u"Command1"_s, u"Command2"_s }) {
            // Six controls with three keys each give 18 rows. Return and keypad Enter press a
            // button when it has the focus itself, while Esc is expected to press none, not even
            // Command2.
            const bool isButton = control.startsWith(u"Command");
            QTest::addRow("Enter on %s", qPrintable(control))
                << control << int(Qt::Key_Return) << (isButton ? control : QString());
            QTest::addRow("keypad Enter on %s", qPrintable(control))
                << control << int(Qt::Key_Enter) << (isButton ? control : QString());
            QTest::addRow("Esc on %s", qPrintable(control))
                << control << int(Qt::Key_Escape) << QString();
        }
    }

    void enterPressesOnlyTheFocusedButton()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, pressed);
        ChooserTree tree;
        ProgramFolder program;
        const QByteArray saved = "Hello\r\npic.bmp\r\n";
        QVERIFY(writeFile(program.settingsFile(), saved));
        Dialog dialog(program.path, tree.volumes);
        QPushButton *command1 = dialog.button(u"Command1"_s);
        QPushButton *command2 = dialog.button(u"Command2"_s);
        // Counted, not run: 更　新 would save and preview for three seconds.
        QObject::disconnect(command1, &QPushButton::clicked, &dialog.window, nullptr);
        QObject::disconnect(command2, &QPushButton::clicked, &dialog.window, nullptr);
        // The disconnects removed just the connections that lead to the dialog. The buttons still
        // emit clicked, so the spies see each press without its effect.
        QSignalSpy clicked1(command1, &QPushButton::clicked);
        QSignalSpy clicked2(command2, &QPushButton::clicked);

        dialog.child<QWidget>(control)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

        QCOMPARE(clicked1.count(), pressed == u"Command1" ? 1 : 0);
        QCOMPARE(clicked2.count(), pressed == u"Command2" ? 1 : 0);
        QVERIFY(dialog.window.isVisible());
        QCOMPARE(dialog.ends.count(), 0);
        // The untouched file shows that the key did not save by some other way than the buttons.
        QCOMPARE(readFile(program.settingsFile()), saved);
    }

    void typingStopsAt42()
    {
        ProgramFolder program;
        Dialog dialog(program.path);
        QLineEdit *text1 = dialog.text1();
        text1->clear();
        // The limit has to hold for both ways in: single key presses, and one commit of 50
        // characters, which must be cut to 42 and not be refused as a whole.
        QTest::keyClicks(text1, QString(50, u'x'));
        QCOMPARE(text1->text(), QString(42, u'x'));
        text1->clear();
        commitText(text1, QString(50, u'あ'));
        QCOMPARE(text1->text(), QString(42, u'あ'));
    }

    void pastedLineBreaksAreSavedAsSpacesOnOneLine()
    {
        ProgramFolder program;
        QVERIFY(writeFile(program.settingsFile(), "old\r\npic.bmp\r\n"));
        Dialog dialog(program.path);
        QLineEdit *text1 = dialog.text1();
        text1->clear();
        // Holds the three kinds of line break. The CR LF pair counts as one, so one and two end up
        // a single space apart.
        QApplication::clipboard()->setText(u"one\r\ntwo\nthree\rfour"_s);
        QTest::keyClick(text1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text1->text(), u"one two three four"_s);
        // Half a surrogate pair must not stay behind at the limit.
        text1->clear();
        // The limit counts characters and not UTF-16 units. With 41 kana there is room for one 𠮷,
        // which takes two units, so the result has 42 characters in 43 units and the second 𠮷 is
        // dropped whole.
        commitText(text1, QString(41, u'あ') + u"𠮷𠮷"_s);
        QCOMPARE(text1->text(), QString(41, u'あ') + u"𠮷"_s);
        // Set by code and not pasted, the line break must still reach the file as one space, or
        // the path would no longer be on the second line.
        text1->setText(u"a\r\nb"_s);
        QTest::keyClick(text1, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(readFile(program.settingsFile()),
            QByteArray("a b\r\n") + program.path.toUtf8() + "/pic.bmp\r\n");
    }

    // Saved, the path would not name the file: a line break cuts the line, and bytes that are
    // not text would be written as others.
    void aFileWhoseNameCannotBeSavedIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR") << QByteArray("a\rb.bmp");
        QTest::newRow("LF") << QByteArray("a\nb.bmp");
        QTest::newRow("not valid text") << QByteArray("caf\xe9.bmp");
    }

    void aFileWhoseNameCannotBeSavedIsRefused()
    {
        QFETCH(QByteArray, bytes);
        // The list shows names in decoded form, so the test looks for this string, while the file
        // on disk is removed by its raw bytes.
        const QString name = platform::decodeFileName(bytes);
        ProgramFolder program;
        QVERIFY(writeFile(program.settingsFile(), "Hello\r\npic.bmp\r\n"));
        QCOMPARE(platform::replaceFile(program.path + u'/' + name, picture("BMP")).number, 0);
        // Also runs when a check returns early, and before the program folder is deleted, as it is
        // declared later. The name is joined from the raw bytes, so it does not depend on encoding
        // the decoded name back.
        const auto removed = qScopeGuard(
            [&] { ::unlink((QFile::encodeName(program.path) + '/' + bytes).constData()); });
        // The capture takes the working folder before the next line changes it.
        const auto back
            = qScopeGuard([previous = QDir::currentPath()] { QDir::setCurrent(previous); });
        QDir::setCurrent(program.path);
        Dialog dialog(program.path);
        const QImage before = dialog.image1()->picture();
        QVERIFY(!before.isNull());
        setup::FileList *file1 = dialog.file1();
        QTRY_VERIFY(file1->names().contains(name));
        const qsizetype row = file1->names().indexOf(name);

        BoxAnswerer answerer;
        QTest::mouseClick(file1->viewport(), Qt::LeftButton, {},
            file1->visualRect(file1->model()->index(int(row), 0)).center());
        // The click returns after the box has been answered, so there is nothing to wait for.
        // Exactly one box also shows that the refusal does not trigger itself again.
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.first().title, u"エラー"_s);
        QVERIFY(answerer.seen.first().text.contains(name));
        // As plain text, a file name that contains markup is shown letter by letter.
        QCOMPARE(answerer.seen.first().format, Qt::PlainText);
        // A refused choice changes nothing: the label and the picture stay with the file from the
        // settings.
        QCOMPARE(dialog.label1()->text(), program.path + u"/pic.bmp"_s);
        QCOMPARE(dialog.image1()->picture(), before);
    }

    void aFolderNameThatLooksLikeMarkupShowsAsItIs()
    {
        QTemporaryDir root;
        // Has tags, an ampersand and spaces. Unescaped, the tags would vanish from a rich text and
        // the comparison would fail.
        const QString name = u"<font color=red size=7>X & <b>y"_s;
        QVERIFY(QDir(root.path()).mkdir(name));
        ProgramFolder program;
        Dialog dialog(program.path);
        dialog.dir1()->setPath(root.path());
        QTRY_VERIFY(folderItem(dialog.dir1(), name));
        QTreeWidgetItem *item = folderItem(dialog.dir1(), name);
        QTextDocument shown;
        // Reads the tool tip as HTML, as a rich-text tool tip is read; the plain text that results
        // must be the path with its name unchanged.
        shown.setHtml(item->toolTip(0));
        QCOMPARE(shown.toPlainText(), root.path() + u'/' + name);
    }

    void tabGoesRound()
    {
        ProgramFolder program;
        Dialog dialog(program.path);
        QCOMPARE(QApplication::focusWidget(), dialog.text1());
        QStringList order;
        // Five steps visit the other controls and the sixth comes back to the text box, which
        // closes the circle.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(order,
            QStringList(
                { u"Dir1"_s, u"File1"_s, u"Drive1"_s, u"Command1"_s, u"Command2"_s, u"Text1"_s }));
    }

    void waysOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("ends");

        QTest::newRow("キャンセル button") << u"Command2"_s << true << false;
        QTest::newRow("キャンセル menu item") << u"cansel"_s << true << false;
        QTest::newRow("title bar close") << u"close"_s << true << false;
        QTest::newRow("閉じる menu item") << u"end"_s << false << true;
        // The line is selected before the key is sent, so a cut would empty the box; that it still
        // reads Hello shows that the menu's shortcut took the key.
        QTest::newRow("Ctrl+X in the text box ends, cuts nothing") << u"Ctrl+X"_s << false << true;
        QTest::newRow("Enter presses no button") << u"Return"_s << false << false;
        QTest::newRow("Esc does not cancel") << u"Escape"_s << false << false;
    }

    void waysOut()
    {
        QFETCH(QString, way);
        QFETCH(bool, closes);
        QFETCH(bool, ends);
        ProgramFolder program;
        const QByteArray saved = "Hello\r\npic.bmp\r\n";
        QVERIFY(writeFile(program.settingsFile(), saved));
        Dialog dialog(program.path);
        QLineEdit *text1 = dialog.text1();
        text1->selectAll();

        // One way out is tried per row. Closing hides the dialog without asking for the end, while
        // ending sends endRequested and leaves hiding to whoever receives it. In no case here is
        // kivo.dat written.
        dialog.leave(way);

        QCOMPARE(dialog.window.isVisible(), !closes);
        QCOMPARE(dialog.ends.count(), ends ? 1 : 0);
        QCOMPARE(text1->text(), u"Hello"_s);
        QCOMPARE(readFile(program.settingsFile()), saved);
    }

    void answersWhileThePictureNeverDecodes_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("closes"); // else it ends

        QTest::newRow("キャンセル button") << u"Command2"_s << true;
        QTest::newRow("title bar close") << u"close"_s << true;
        QTest::newRow("Ctrl+X") << u"Ctrl+X"_s << false;
    }

    void answersWhileThePictureNeverDecodes()
    {
        QFETCH(QString, way);
        QFETCH(bool, closes);
        // As a picture on a mount that stopped answering: its decode never ends.
        testpictures::DecodeGate gate;
        // Set before the dialog is built, because the decode starts as it opens. The gate is
        // declared first and so outlives the dialog.
        gate.hold(u"pic.bmp"_s);
        ProgramFolder program;
        QVERIFY(writeFile(program.settingsFile(), "Hello\r\npic.bmp\r\n"));

        Dialog dialog(program.path, { { u"/"_s, {} } }, Dialog::Preview::Decoding);
        // Waits until the decode has really reached the gate; otherwise the checks below could
        // pass before it had begun.
        QVERIFY(gate.waitForArrivals(u"pic.bmp"_s, 1));
        QCOMPARE(dialog.label1()->text(), program.path + u"/pic.bmp"_s);
        QVERIFY(dialog.image1()->picture().isNull());
        // After loading, the cursor stands at the start of the line, so End is needed to type
        // behind Hello.
        QTest::keyClick(dialog.text1(), Qt::Key_End);
        QTest::keyClicks(dialog.text1(), u" again"_s);
        QCOMPARE(dialog.text1()->text(), u"Hello again"_s);

        dialog.leave(way);
        QCOMPARE(dialog.window.isVisible(), !closes);
        QCOMPARE(dialog.ends.count(), closes ? 0 : 1);
        // Still decoding after the dialog has been left: leaving did not wait for the picture.
        QVERIFY(dialog.image1()->isDecoding());
    }

    void menuSaveWritesAndEnds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("written"); // %1: the program folder

        QTest::newRow("a Japanese line; the bare name goes back as a full path")
            << u"今日もいい天気"_s << QByteArray("今日もいい天気\r\n%1/pic.bmp\r\n");
        QTest::newRow("an empty text box writes an empty line")
            << QString() << QByteArray("\r\n%1/pic.bmp\r\n");
    }

    void menuSaveWritesAndEnds()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, written);
        ProgramFolder program;
        QVERIFY(writeFile(program.settingsFile(), "old line\r\npic.bmp\r\n"));
        Dialog dialog(program.path);
        QLineEdit *text1 = dialog.text1();
        text1->selectAll();
        commitText(text1, typed);
        // An empty commit leaves the selected text where it is, so for this row the box is emptied
        // directly.
        if (typed.isEmpty())
            text1->clear();

        QTest::keyClick(text1, Qt::Key_S, Qt::ControlModifier);
        // The settings held the bare name pic.bmp; saving writes the full path shown in the label,
        // with both lines ending in CR LF.
        QCOMPARE(readFile(program.settingsFile()), written.replace("%1", program.path.toUtf8()));
        QCOMPARE(dialog.ends.count(), 1);
    }

    void buttonSavePreviewsTheSavedValuesThenEnds()
    {
        ProgramFolder program;
        QVERIFY(writeFile(program.settingsFile(), "old line\r\npic.bmp\r\n"));
        Dialog dialog(program.path);
        dialog.text1()->selectAll();
        commitText(dialog.text1(), u"プレビュー"_s);

        QElapsedTimer clock;
        bool dialogShownAtEnd = true;
        QString previewText;
        bool banner = false;
        qint64 endedAfter = -1;
        // Looks at the windows from within the signal, since the preview is still shown at that
        // moment and is hidden before the click returns.
        connect(&dialog.window, &FrmSet::endRequested, this, [&] {
            endedAfter = clock.elapsed();
            dialogShownAtEnd = dialog.window.isVisible();
            // The preview is a QWindow and no widget, so it is looked up among the application's
            // windows.
            for (QWindow *window : QGuiApplication::topLevelWindows()) {
                auto *preview = qobject_cast<display::Form1 *>(window);
                if (!preview || !preview->isVisible())
                    continue;
                previewText = preview->findChild<display::DisplayLabel *>(u"Unsei"_s)->caption();
                banner = preview->findChild<display::DisplayLabel *>(u"Label1"_s) != nullptr;
                // Here the program would end; the test only lets the preview go.
                preview->hide();
            }
        });
        clock.start();
        // Returns once the preview is over, so the end can be counted right below without waiting.
        QTest::mouseClick(dialog.button(u"Command1"_s), Qt::LeftButton);

        QCOMPARE(readFile(program.settingsFile()),
            QByteArray("プレビュー\r\n") + program.path.toUtf8() + "/pic.bmp\r\n");
        QCOMPARE(dialog.ends.count(), 1);
        // The preview lasts three seconds. The lower bound leaves 100 ms for an early timer, the
        // upper one leaves room for a slow machine.
        QVERIFY2(endedAfter >= 2900 && endedAfter < 6000, qPrintable(QString::number(endedAfter)));
        // The dialog is hidden before the end is asked for, so the user sees the preview alone.
        QVERIFY(!dialogShownAtEnd);
        QCOMPARE(previewText, u"プレビュー"_s);
        QVERIFY(banner);
        QVERIFY(!dialog.window.isVisible());
    }

    void failedSaveShowsWhyAndKeepsTheDialog_data()
    {
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("readOnlyFolder"); // and file; else kivo.dat is a folder

        QTest::newRow("Ctrl+S, kivo.dat is a folder") << false << false;
        QTest::newRow("更　新, kivo.dat is a folder") << true << false;
        QTest::newRow("Ctrl+S, read-only program folder and file") << false << true;
        QTest::newRow("更　新, read-only program folder and file") << true << true;
    }

    void failedSaveShowsWhyAndKeepsTheDialog()
    {
        QFETCH(bool, button);
        QFETCH(bool, readOnlyFolder);
        ProgramFolder program;
        if (readOnlyFolder) {
            QVERIFY(writeFile(program.settingsFile(), "old line\r\npic.bmp\r\n"));
            // A file the user may write would be written in place.
            QVERIFY(QFile::setPermissions(program.settingsFile(), QFile::ReadOwner));
            QVERIFY(QFile::setPermissions(program.path,
                QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
            // Permissions do not hold root back. The save would then succeed, and there would be
            // no error to show.
            if (canWriteInto(program.path))
                QSKIP("this user writes into read-only folders; run_unprivileged.sh runs it");
        } else {
            // A folder under the file's name cannot be opened or replaced as a file, so saving
            // fails whoever runs the test.
            QVERIFY(QDir(program.path).mkdir(u"kivo.dat"_s));
        }
        const std::optional<QByteArray> before = readFile(program.settingsFile());
        Dialog dialog(program.path);
        dialog.text1()->selectAll();
        commitText(dialog.text1(), u"消えては困る"_s);
        // Provokes the same failure directly to learn its number, as the two setups need not give
        // the same one. The box is then expected to show the text for exactly this number and
        // path.
        const int error = settings::writeSettingsFile(program.settingsFile(), {}).error;
        QVERIFY(error != 0);
        const QString expectedReason = setup::errorText(error, program.settingsFile());

        BoxAnswerer answerer;
        if (button)
            QTest::mouseClick(dialog.button(u"Command1"_s), Qt::LeftButton);
        else
            QTest::keyClick(dialog.text1(), Qt::Key_S, Qt::ControlModifier);

        // One failed save gives one box, also by way of the button, where the preview must not
        // follow.
        QCOMPARE(answerer.seen.size(), 1);
        const SeenBox box = answerer.seen.first();
        QCOMPARE(box.title, u"エラー"_s);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, 1);
        QCOMPARE(box.text, expectedReason);
        QCOMPARE(box.format, Qt::PlainText);
        QVERIFY(dialog.window.isVisible());
        QCOMPARE(dialog.ends.count(), 0);
        // What was typed is still in the box, so the user can try again without losing it.
        QCOMPARE(dialog.text1()->text(), u"消えては困る"_s);
        // Compares the bytes of the old file; where kivo.dat is a folder, both sides hold no
        // value.
        QCOMPARE(readFile(program.settingsFile()), before);
        // Gives the owner write permission back, without which the temporary folder could not be
        // emptied when the test ends.
        QVERIFY(QFile::setPermissions(
            program.path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void aboutBoxIsModalAndCloses()
    {
        ProgramFolder program;
        Dialog dialog(program.path);
        QString title;
        bool modal = false;
        // Armed before the action is triggered, because trigger() returns only after the modal box
        // is closed. The click in here is what closes it.
        QTimer::singleShot(50, this, [&] {
            auto *about = qobject_cast<setup::Form2 *>(QApplication::activeModalWidget());
            QVERIFY(about);
            title = about->windowTitle();
            modal = about->isModal();
            QTest::mouseClick(about->findChild<QPushButton *>(u"Command1"_s), Qt::LeftButton);
        });
        dialog.action(u"about"_s)->trigger();
        // If the timer had not found the box, title would still be empty and this would fail.
        QCOMPARE(title, u"Version..."_s);
        QVERIFY(modal);
        QVERIFY(dialog.window.isVisible());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void listsStartOnTheWorkingFolder()
    {
        ChooserTree tree;
        // The program folder does not matter here; the lists take their start from the working
        // folder, which is pics.
        Dialog dialog(u"/nonexistent"_s, tree.volumes);
        // The drive list shows the volume that holds the working folder, which is A and not the
        // folder itself.
        QCOMPARE(dialog.drive1()->drive(), tree.volumeA);
        QTRY_COMPARE(dialog.dir1()->path(), tree.pics);
        QVERIFY(folderItem(dialog.dir1(), u"sub"_s));
        QVERIFY(folderItem(dialog.dir1(), u"folder.bmp"_s));
        // Left out are the hidden file, the folder named folder.bmp, and the .jpeg, .png and .ico
        // files, whose extensions the list does not take.
        QTRY_COMPARE(dialog.fileNames(), QStringList({ u"a.BMP"_s, u"b.Jpg"_s, u"f.toe"_s }));
        QVERIFY(dialog.file1()->fileName().isEmpty());
    }

    void selectingAFileShowsItsPathAndPicture_data()
    {
        QTest::addColumn<QString>("folder"); // below pics/
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<bool>("preview");

        QTest::newRow("Tab into the list, Down picks the first name")
            << QString() << u"a.BMP"_s << true << true;
        QTest::newRow("a .toe file holding a GIF") << QString() << u"f.toe"_s << false << true;
        QTest::newRow("a listed file that is no picture")
            << u"sub"_s << u"broken.jpg"_s << false << false;
    }

    void selectingAFileShowsItsPathAndPicture()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(bool, byKeyboard);
        QFETCH(bool, preview);
        ChooserTree tree;
        ProgramFolder program;
        QVERIFY(writeFile(program.settingsFile(), "Hello\r\npic.bmp\r\n"));
        Dialog dialog(program.path, tree.volumes);
        if (!folder.isEmpty())
            dialog.dir1()->setPath(tree.pics + u'/' + folder);
        QTRY_COMPARE(
            dialog.dir1()->path(), tree.pics + (folder.isEmpty() ? QString() : u'/' + folder));
        setup::FileList *file1 = dialog.file1();
        // The files may arrive after the path has changed, so the name is waited for before its
        // row is looked up.
        QTRY_VERIFY(file1->names().contains(name));

        if (byKeyboard) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), file1);
            // Nothing is selected after Tab, so Down picks row 0, which is a.BMP.
            QTest::keyClick(file1, Qt::Key_Down);
        } else {
            const QModelIndex item = file1->model()->index(int(file1->names().indexOf(name)), 0);
            QVERIFY(item.isValid());
            QTest::mouseClick(
                file1->viewport(), Qt::LeftButton, {}, file1->visualRect(item).center());
        }

        const QString expected = tree.pics + (folder.isEmpty() ? QString() : u'/' + folder);
        // The label changes at once with the selection, while the picture follows when its decode
        // has ended.
        QCOMPARE(dialog.label1()->text(), expected + u'/' + name);
        QTRY_VERIFY(!dialog.image1()->isDecoding());
        QCOMPARE(!dialog.image1()->picture().isNull(), preview);
    }

    void openingAFolderListsItsFilesAndKeepsThePicture()
    {
        ChooserTree tree;
        ProgramFolder program;
        QVERIFY(writeFile(program.settingsFile(), "Hello\r\npic.bmp\r\n"));
        Dialog dialog(program.path, tree.volumes);
        const QImage before = dialog.image1()->picture();
        setup::FolderList *dir1 = dialog.dir1();
        dir1->setFocus();
        QTRY_VERIFY(folderItem(dir1, u"sub"_s));
        // Merely marks the row. The open folder stays the same until Return opens the marked one.
        dir1->setCurrentItem(folderItem(dir1, u"sub"_s));
        QTest::keyClick(dir1, Qt::Key_Return);

        QTRY_COMPARE(dir1->path(), tree.pics + u"/sub"_s);
        QTRY_COMPARE(dialog.fileNames(), QStringList({ u"broken.jpg"_s, u"z.GIF"_s }));
        // Opening a folder selects no file, so the path and picture chosen before remain.
        QCOMPARE(dialog.label1()->text(), program.path + u"/pic.bmp"_s);
        QCOMPARE(dialog.image1()->picture(), before);
        // Return went to the folder list and did not close the dialog by way of a button.
        QVERIFY(dialog.window.isVisible());
    }

    void driveChange_data()
    {
        QTest::addColumn<QString>("chosen"); // B or gone
        QTest::addColumn<bool>("openFolderGone");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("driveAfter"); // A or B
        QTest::addColumn<QString>("folderAfter"); // below the temporary folder

        QTest::newRow("a readable volume: the lists move there")
            << u"B"_s << false << 0 << u"B"_s << u"B"_s;
        QTest::newRow("a volume that is gone: one box, back to the open folder's")
            << u"gone"_s << false << 1 << u"A"_s << u"A/pics"_s;
        // One box is for the chosen volume and one for the folder to go back to. The dialog then
        // keeps showing A/pics and does not try again, which would bring up box after box.
        QTest::newRow("the open folder gone too: two boxes, no more")
            << u"gone"_s << true << 2 << u"A"_s << u"A/pics"_s;
    }

    void driveChange()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, openFolderGone);
        QFETCH(int, boxes);
        QFETCH(QString, driveAfter);
        QFETCH(QString, folderAfter);
        ChooserTree tree;
        ProgramFolder program;
        QVERIFY(writeFile(program.settingsFile(), "Hello\r\npic.bmp\r\n"));
        Dialog dialog(program.path, tree.volumes);
        const QImage picture = dialog.image1()->picture();
        // The temporary folder that holds the three volumes, with a trailing slash so that the
        // names in the rows can be appended.
        const QString base = QFileInfo(tree.volumeA).path() + u'/';
        // Removed after the dialog has opened and listed it, as when a medium is pulled out during
        // use.
        if (openFolderGone)
            QVERIFY(QDir(tree.pics).removeRecursively());

        BoxAnswerer answerer;
        setup::DriveList *drive1 = dialog.drive1();
        // Each entry carries its volume's path as data, so it is found by path and not by the text
        // shown.
        drive1->setCurrentIndex(drive1->findData(base + chosen));

        QTRY_COMPARE(answerer.seen.size(), boxes);
        for (const SeenBox &box : answerer.seen) {
            QCOMPARE(box.title, u"エラー"_s);
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.buttons, 1);
            QVERIFY(!box.text.isEmpty());
        }
        if (boxes > 0)
            QCOMPARE(answerer.seen.first().text, setup::errorText(ENOENT, tree.volumeGone));
        QTRY_COMPARE(drive1->drive(), base + driveAfter);
        QTRY_COMPARE(dialog.dir1()->path(), base + folderAfter);
        QCOMPARE(dialog.label1()->text(), program.path + u"/pic.bmp"_s);
        QCOMPARE(dialog.image1()->picture(), picture);
    }

    void choosingAVolumeAgainReturnsToItsFolder()
    {
        ChooserTree tree;
        Dialog dialog(u"/nonexistent"_s, tree.volumes);
        setup::DriveList *drive1 = dialog.drive1();
        drive1->setCurrentIndex(drive1->findData(tree.volumeB));
        QTRY_COMPARE(dialog.dir1()->path(), tree.volumeB);
        drive1->setCurrentIndex(drive1->findData(tree.volumeA));
        // Back on A, the dialog opens pics, which was open there before, and not the volume's
        // root: the last folder is remembered while another volume is shown.
        QTRY_COMPARE(dialog.dir1()->path(), tree.pics);
        QTRY_COMPARE(dialog.fileNames(), QStringList({ u"a.BMP"_s, u"b.Jpg"_s, u"f.toe"_s }));
    }
};

QTEST_MAIN(FrmSetTest)
#include "frmset_test.moc"
