// SPDX-License-Identifier: MIT
#include "chooserlogic.h"

#include <QTest>

using namespace Qt::StringLiterals;
using setup::FolderEntry;

class ChooserLogicTest : public QObject
{
    Q_OBJECT

private slots:
    void matchesPatternList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("patterns");
        QTest::addColumn<bool>("matches");

        const QString pictures = setup::picturePatterns.toString();
        QTest::newRow("upper-case ending") << u"a.BMP"_s << pictures << true;
        QTest::newRow("mixed-case ending") << u"b.Jpg"_s << pictures << true;
        QTest::newRow("longer ending") << u"c.jpeg"_s << pictures << false;
        QTest::newRow("format not offered") << u"d.png"_s << pictures << false;
        QTest::newRow("last pattern of the list") << u"f.toe"_s << pictures << true;
        QTest::newRow("ending only inside the name") << u"x.gif.txt"_s << pictures << false;
        QTest::newRow("no dot") << u"bmp"_s << pictures << false;
        QTest::newRow("Japanese name") << u"写真.JPG"_s << pictures << true;
        QTest::newRow("question mark is one character") << u"ab.x"_s << u"a?.x"_s << true;
        QTest::newRow("question mark is not two") << u"abc.x"_s << u"a?.x"_s << false;
        QTest::newRow("empty patterns match nothing") << u"a"_s << u";;"_s << false;
    }

    void matchesPatternList()
    {
        QFETCH(QString, name);
        QFETCH(QString, patterns);
        QFETCH(bool, matches);
        QCOMPARE(setup::matchesPatternList(name, patterns), matches);
    }

    void joinFolderAndName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("joined");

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

    void sortedCaselessIgnoresCase()
    {
        QCOMPARE(setup::sortedCaseless({ u"b.jpg"_s, u"B.jpg"_s, u"a.BMP"_s, u"C.gif"_s }),
            QStringList({ u"a.BMP"_s, u"B.jpg"_s, u"b.jpg"_s, u"C.gif"_s }));
    }

    void folderListEntries_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("subfolders");
        QTest::addColumn<QList<FolderEntry>>("entries");

        QTest::newRow("root") << u"/"_s << QStringList({ u"usr"_s, u"Home"_s })
                              << QList<FolderEntry>({ { u"/"_s, u"/"_s, 0 },
                                     { u"/Home"_s, u"Home"_s, 1 }, { u"/usr"_s, u"usr"_s, 1 } });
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
        QTest::newRow("a name that only starts like a root") << u"/mnt/usb2/x"_s << u"/mnt"_s;
        QTest::newRow("the root itself") << u"/"_s << u"/"_s;
    }

    void volumeHolding()
    {
        QFETCH(QString, path);
        QFETCH(QString, volume);
        QCOMPARE(setup::volumeHolding(path, { u"/"_s, u"/mnt/usb"_s, u"/mnt"_s }), volume);
    }

    void volumeHoldingNothing()
    {
        QCOMPARE(setup::volumeHolding(u"/home"_s, { u"/mnt"_s }), QString());
    }
};

QTEST_GUILESS_MAIN(ChooserLogicTest)
#include "chooserlogic_test.moc"
