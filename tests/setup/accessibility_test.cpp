// SPDX-License-Identifier: MIT
#include "accessibility.h"
#include "drivelist.h"
#include "folderlist.h"

#include <QAccessible>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QValidator>

using namespace Qt::StringLiterals;

namespace {

const QList<setup::Volume> volumes { { u"/"_s, QString() }, { u"/mnt/a"_s, u"A"_s },
    { u"/mnt/b"_s, QString() } };

// Holds a line edit to capitals, as the speech line's rule holds it to one line.
class Capitals : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

QString allText(QAccessibleInterface *iface)
{
    return iface->textInterface()->text(0, iface->textInterface()->characterCount());
}

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setup::installAccessibility(); }

    // The drive is the list's text, which readers take for its value, selected while the list
    // has the focus. The hidden pop-up list is no child that could claim the focus.
    void driveListTellsItsDrive()
    {
        QWidget window;
        auto *other = new QLineEdit(&window);
        auto *list = new setup::DriveList(volumes, &window);
        list->move(0, 40);
        list->setDrive(u"/"_s);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        QCOMPARE(iface->childCount(), 0);
        QCOMPARE(allText(iface), u"/"_s);
        QCOMPARE(iface->text(QAccessible::Value), u"/"_s);
        QCOMPARE(iface->textInterface()->selectionCount(), 0);
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        int start = -1;
        int end = -1;
        iface->textInterface()->selection(0, &start, &end);
        QCOMPARE(QList<int>({ start, end }), QList<int>({ 0, 1 }));

        list->setDrive(u"/mnt/a"_s);
        QCOMPARE(allText(iface), u"/mnt/a [A]"_s);
    }

    // After a volume did not open and the list was put back, the arrow keys step on from that
    // volume, so a keyboard user passes it; elsewhere they step as ever.
    void arrowsPassAVolumeThatDidNotOpen_data()
    {
        QTest::addColumn<QString>("putBackTo");
        QTest::addColumn<QString>("notReady");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("chosen");

        QTest::newRow("Down passes it") << u"/"_s << u"/mnt/a"_s << int(Qt::Key_Down)
                                        << QStringList({ u"/mnt/b"_s, u"/mnt/b"_s });
        QTest::newRow("Up passes it")
            << u"/mnt/b"_s << u"/mnt/a"_s << int(Qt::Key_Up) << QStringList({ u"/"_s, u"/"_s });
        QTest::newRow("not put back: a step from the chosen one")
            << u"/"_s << QString() << int(Qt::Key_Down)
            << QStringList({ u"/mnt/a"_s, u"/mnt/b"_s });
        QTest::newRow("past the end: stays") << u"/mnt/a"_s << u"/mnt/b"_s << int(Qt::Key_Down)
                                             << QStringList({ u"/mnt/a"_s, u"/mnt/b"_s });
    }

    void arrowsPassAVolumeThatDidNotOpen()
    {
        QFETCH(QString, putBackTo);
        QFETCH(QString, notReady);
        QFETCH(int, key);
        setup::DriveList list(volumes);
        list.setDrive(notReady.isEmpty() ? putBackTo : notReady);
        list.putBack(putBackTo, notReady);
        QCOMPARE(list.drive(), putBackTo);
        QStringList chosen;
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(&list, Qt::Key(key));
            chosen.append(list.drive());
        }
        QTEST(chosen, "chosen");
    }

    // The speech line box reports its text as one run whatever the offset (Qt's own runs start
    // where they end, and readers joining them lose the last character), and a reader's
    // editing goes through the box's own rule, as typing does.
    void lineEditReadsWholeAndEditsAsTyping()
    {
        QLineEdit edit(u"今日もいい日"_s);
        edit.setValidator(new Capitals(&edit));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&edit);
        QAccessibleTextInterface *text = iface->textInterface();
        for (int offset : { 0, 3, 5, 6 }) {
            int start = -1;
            int end = -1;
            text->attributes(offset, &start, &end);
            QCOMPARE(QList<int>({ start, end }), QList<int>({ 0, 6 }));
        }
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(5, QAccessible::CharBoundary, &start, &end), u"日"_s);
        QVERIFY(!iface->state().multiLine);
        QVERIFY(iface->state().editable);

        iface->editableTextInterface()->insertText(6, u" ok"_s);
        QCOMPARE(edit.text(), u"今日もいい日 OK"_s);
        iface->editableTextInterface()->deleteText(0, 3);
        QCOMPARE(allText(iface), u"いい日 OK"_s);
        text->setSelection(0, 1, 3);
        QCOMPARE(edit.selectedText(), u"い日"_s);
    }

    // Only a folder with subfolders shown reads as expanded; outside the focus the open folder
    // is selected but not current, so it claims no focus; with the focus it is current.
    void folderListExpandsOpenFoldersAndHoldsTheFocusOnlyWithIt()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"open/sub"_s));
        QWidget window;
        auto *other = new QLineEdit(&window);
        auto *list = new setup::FolderList(u"*.jpg"_s, &window);
        list->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        for (const QString &open : { u"open"_s, u"open/sub"_s }) {
            list->setPath(dir.filePath(open));
            QTRY_COMPARE(list->path(), QDir(dir.filePath(open)).absolutePath());
            QStringList expanded;
            for (QTreeWidgetItemIterator it(list); *it; ++it) {
                if ((*it)->isExpanded())
                    expanded.append((*it)->text(0));
            }
            // "open" has its subfolder shown either way; "sub" has none.
            QVERIFY(expanded.contains(u"open"_s));
            QVERIFY(!expanded.contains(u"sub"_s));
            QVERIFY(!list->currentIndex().isValid());
            QCOMPARE(list->selectedItems().size(), 1);
            QCOMPARE(list->selectedItems().first()->text(0), open.section(u'/', -1));
        }
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(list->currentItem(), list->selectedItems().first());
        other->setFocus();
        QTRY_VERIFY(!list->currentIndex().isValid());
        QCOMPARE(list->selectedItems().first()->text(0), u"sub"_s);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
