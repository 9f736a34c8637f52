// SPDX-License-Identifier: MIT
#include "filelist.h"
#include "namepatterns.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Checks how setup::FileList fills itself, either by reading a folder or from names handed to it,
// and how it reports selections. The test creates empty files in a temporary folder, fills the
// shown list in one of the two ways, walks it with the Down key and then changes the names. Two
// signal spies count fills and selections throughout.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class FileListTest : public QObject
{
    Q_OBJECT

private slots:
    // Reading a folder itself, or taking names read already, lists the same way: the names in
    // order, none selected; each selection is reported.
    void listsAFolderAndReportsEachSelection_data()
    {
        QTest::addColumn<bool>("readItself");
        QTest::newRow("reads the folder") << true;
        QTest::newRow("names read already") << false;
    }

    void listsAFolderAndReportsEachSelection()
    {
        QFETCH(bool, readItself);
        QTemporaryDir dir;
        // The expected list leaves out c.png, which the patterns do not cover, and the hidden
        // .d.jpg; upper case in an extension does not matter.
        for (const QString &name : { u"b.Jpg"_s, u"a.BMP"_s, u"c.png"_s, u".d.jpg"_s })
            QVERIFY(touch(dir.filePath(name)));
        const QStringList listed { u"a.BMP"_s, u"b.Jpg"_s };

        setup::FileList list(setup::picturePatterns);
        list.resize(200, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy selected(&list, &setup::FileList::nameSelected);
        // Both spies are connected before setFolder, so a fill that ends within the call is
        // counted too.
        QSignalSpy filled(&list, &setup::FileList::filled);
        if (readItself)
            list.setFolder(dir.path());
        else
            list.setFolder(dir.path(), listed);
        QTRY_COMPARE(filled.size(), 1);
        QCOMPARE(list.folder(), dir.path());
        QCOMPARE(list.names(), listed);
        QCOMPARE(list.fileName(), QString());

        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.fileName(), u"a.BMP"_s);
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.fileName(), u"b.Jpg"_s);
        QCOMPARE(selected.size(), 2);

        // Another folder clears the selection and reports none.
        list.setFolder(dir.path(), { u"x.gif"_s });
        // Nothing waits here: names handed over are listed when setFolder returns. No x.gif exists
        // in the folder, so they are taken as given.
        QCOMPARE(list.names(), QStringList({ u"x.gif"_s }));
        QCOMPARE(list.fileName(), QString());
        QCOMPARE(selected.size(), 2);
    }
};

QTEST_MAIN(FileListTest)
#include "filelist_test.moc"
