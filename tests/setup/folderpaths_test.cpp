// SPDX-License-Identifier: MIT
#include "folderpaths.h"

#include <QTest>

using namespace Qt::StringLiterals;
using setup::FolderEntry;

// Checks the path helpers behind the folder and drive lists: joining a folder and a name, building
// the indented list of folders, and finding the volume that holds a path. They work on strings
// alone, so the paths need not exist on the machine. Three tables feed the slots of the same name;
// the last slot covers a path that no volume holds.
class FolderPathsTest : public QObject
{
    Q_OBJECT

private slots:
    void joinFolderAndName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("joined");

        // The root already ends in its separator; adding another would give //pic.bmp.
        QTest::newRow("the root holds its separator") << u"/"_s << u"/pic.bmp"_s;
        QTest::newRow("a folder below") << u"/Pictures"_s << u"/Pictures/pic.bmp"_s;
        QTest::newRow("deeper") << u"/home/u/写真"_s << u"/home/u/写真/pic.bmp"_s;
    }

    void joinFolderAndName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, joined);
        QCOMPARE(setup::joinFolderAndName(folder, u"pic.bmp"_s), joined);
    }

    void folderListEntries_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("subfolders");
        QTest::addColumn<QList<FolderEntry>>("entries");

        // An entry holds the full path, the name shown and the depth. The root appears once, as
        // ancestor and open folder in one, with its subfolders at depth 1.
        QTest::newRow("root") << u"/"_s << QStringList({ u"usr"_s, u"Home"_s })
                              << QList<FolderEntry>({ { u"/"_s, u"/"_s, 0 },
                                     { u"/Home"_s, u"Home"_s, 1 }, { u"/usr"_s, u"usr"_s, 1 } });
        // For /home/u the chain takes depths 0, 1 and 2, and the subfolders follow one deeper, at
        // 3, sorted although they are given unsorted.
        QTest::newRow("ancestors, the open folder, its subfolders sorted")
            << u"/home/u"_s << QStringList({ u"zeta"_s, u"Alpha"_s, u"beta"_s })
            << QList<FolderEntry>({ { u"/"_s, u"/"_s, 0 }, { u"/home"_s, u"home"_s, 1 },
                   { u"/home/u"_s, u"u"_s, 2 }, { u"/home/u/Alpha"_s, u"Alpha"_s, 3 },
                   { u"/home/u/beta"_s, u"beta"_s, 3 }, { u"/home/u/zeta"_s, u"zeta"_s, 3 } });
        QTest::newRow("no subfolders")
            << u"/a"_s << QStringList()
            << QList<FolderEntry>({ { u"/"_s, u"/"_s, 0 }, { u"/a"_s, u"a"_s, 1 } });
    }

    void folderListEntries()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, subfolders);
        QFETCH(QList<FolderEntry>, entries);
        QCOMPARE(setup::folderListEntries(path, subfolders), entries);
    }

    void volumeHolding_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("volume");

        QTest::newRow("the root holds what no other holds") << u"/home/u"_s << u"/"_s;
        QTest::newRow("the longest root wins") << u"/mnt/usb/photos"_s << u"/mnt/usb"_s;
        QTest::newRow("a volume's own root") << u"/mnt/usb"_s << u"/mnt/usb"_s;
        // /mnt/usb2 begins with the text /mnt/usb but lies outside that volume, so the match must
        // end at a separator and /mnt is left.
        QTest::newRow("a name that only starts like a root") << u"/mnt/usb2/x"_s << u"/mnt"_s;
        QTest::newRow("the root itself") << u"/"_s << u"/"_s;
    }

    void volumeHolding()
    {
        QFETCH(QString, path);
        QFETCH(QString, volume);
        // The roots are in no order of length: for /mnt/usb/photos the first match would be / and
        // the last /mnt, both wrong.
        QCOMPARE(setup::volumeHolding(path, { u"/"_s, u"/mnt/usb"_s, u"/mnt"_s }), volume);
    }

    void volumeHoldingNothing()
    {
        QCOMPARE(setup::volumeHolding(u"/home"_s, { u"/mnt"_s }), QString());
    }
};

QTEST_GUILESS_MAIN(FolderPathsTest)
#include "folderpaths_test.moc"
