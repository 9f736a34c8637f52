// SPDX-License-Identifier: MIT
#include "chooserlogic.h"

#include <QTest>

using namespace Qt::StringLiterals;
using setup::FolderEntry;

// Checks the functions behind the folder and file chooser on plain strings and lists: pattern
// matching, path joining, caseless sorting, the rows of the folder list and the choice of a
// volume. Where a slot has a _data partner, Qt Test calls the partner first and then runs the slot
// once for each row, which fetches its columns by name. No folder is read and no state passes
// between the slots, so they can run in any order and need no GUI.
class ChooserLogicTest : public QObject
{
    Q_OBJECT

private slots:
    void patternList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("patterns");
        QTest::addColumn<bool>("matches");

        // The rows run against the list that the program itself uses, so a change to
        // picturePatterns can turn them. Its text goes through the PatternList constructor again
        // in patternList().
        const QString pictures = setup::picturePatterns.toString();
        QTest::newRow("upper-case ending") << u"a.BMP"_s << pictures << true;
        QTest::newRow("mixed-case ending") << u"b.Jpg"_s << pictures << true;
        QTest::newRow("longer ending") << u"c.jpeg"_s << pictures << false;
        QTest::newRow("format not offered") << u"d.png"_s << pictures << false;
        QTest::newRow("last pattern of the list") << u"f.toe"_s << pictures << true;
        QTest::newRow("ending only inside the name") << u"x.gif.txt"_s << pictures << false;
        QTest::newRow("two dots before the ending") << u"x..gif"_s << pictures << true;
        QTest::newRow("a dot at the end") << u"x.gif."_s << pictures << false;
        // The star may stand for nothing at all, so a name that is only the ending still matches.
        QTest::newRow("the ending alone") << u".gif"_s << pictures << true;
        QTest::newRow("no dot") << u"bmp"_s << pictures << false;
        QTest::newRow("no extension") << u"README"_s << pictures << false;
        QTest::newRow("Japanese name") << u"写真.JPG"_s << pictures << true;
        // A pattern without a star has to equal the whole name, though still without regard to
        // case.
        QTest::newRow("a whole name") << u"Thumbs.DB"_s << u"thumbs.db;*.x"_s << true;
        QTest::newRow("a whole name is not an ending")
            << u"my-thumbs.db"_s << u"thumbs.db"_s << false;
        // Under shell rules *?.x would match ab.x; here the question mark has to occur in the name
        // itself.
        QTest::newRow("a question mark is itself") << u"ab.x"_s << u"*?.x"_s << false;
        // Text made of separators alone holds only empty parts. Taken as an ending, an empty part
        // would fit every name.
        QTest::newRow("empty patterns match nothing") << u"a"_s << u";;"_s << false;
        QTest::newRow("a lone star matches all") << u"a"_s << u"*"_s << true;
    }

    void patternList()
    {
        QFETCH(QString, name);
        QFETCH(QString, patterns);
        QFETCH(bool, matches);
        QCOMPARE(setup::PatternList(patterns).matches(name), matches);
    }

    void joinFolderAndName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("joined");

        // The root already ends in its separator, so adding one more would give //pic.bmp.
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
        // Names equal but for case go capital first, whichever came first in the input: b.jpg is
        // given before B.jpg yet follows it. The underscore (U+005F) comes before a (U+0061),
        // which holds only if names are folded to lower case, as A is U+0041. Digits compare as
        // characters, so 10 comes before 9.
        QCOMPARE(setup::sortedCaseless({ u"b.jpg"_s, u"B.jpg"_s, u"a.BMP"_s, u"C.gif"_s,
                     u"_x.jpg"_s, u"Ä.jpg"_s, u"ä.jpg"_s, u"10.jpg"_s, u"9.jpg"_s }),
            QStringList({ u"10.jpg"_s, u"9.jpg"_s, u"_x.jpg"_s, u"a.BMP"_s, u"B.jpg"_s, u"b.jpg"_s,
                u"C.gif"_s, u"Ä.jpg"_s, u"ä.jpg"_s }));
    }

    // The sort folds each name once; its order must be the one a caseless comparison gives.
    void sortedCaselessAgreesWithCaselessComparison()
    {
        // Ten first and five second characters give 50 names. The underscore and the bracket lie
        // between the capital and small ASCII letters, the three sigmas fold to one letter, and ß,
        // İ and ı have case mappings that differ from simple folding.
        QStringList names;
        for (const char16_t first :
            { u'a', u'A', u'Z', u'_', u'ß', u'Σ', u'σ', u'ς', u'İ', u'ı' }) {
            for (const char16_t second : { u'b', u'B', u'[', u'é', u'É' })
                names.append(QString(QChar(first)) + QChar(second));
        }
        const QStringList sorted = setup::sortedCaseless(names);
        // Neighbours are enough, as the order is transitive. Zero is allowed because names such as
        // Ab and aB are equal here.
        for (qsizetype i = 1; i < sorted.size(); ++i)
            QVERIFY2(sorted[i - 1].compare(sorted[i], Qt::CaseInsensitive) <= 0,
                qPrintable(sorted[i - 1] + u" before "_s + sorted[i]));
    }

    void folderListEntries_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("subfolders");
        QTest::addColumn<QList<FolderEntry>>("entries");

        QTest::newRow("root") << u"/"_s << QStringList({ u"usr"_s, u"Home"_s })
                              << QList<FolderEntry>({ { u"/"_s, u"/"_s, 0 },
                                     { u"/Home"_s, u"Home"_s, 1 }, { u"/usr"_s, u"usr"_s, 1 } });
        // The number is the depth: the root has 0, home 1, the open folder u 2 and its subfolders
        // 3.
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
        // The text /mnt/usb starts this path too, but a 2 follows it and no slash, so only /mnt
        // and the root hold it.
        QTest::newRow("a name that only starts like a root") << u"/mnt/usb2/x"_s << u"/mnt"_s;
        QTest::newRow("the root itself") << u"/"_s << u"/"_s;
    }

    void volumeHolding()
    {
        QFETCH(QString, path);
        QFETCH(QString, volume);
        // The root stands first and /mnt last, so neither the first nor the last match would give
        // /mnt/usb for /mnt/usb/photos.
        QCOMPARE(setup::volumeHolding(path, { u"/"_s, u"/mnt/usb"_s, u"/mnt"_s }), volume);
    }

    void volumeHoldingNothing()
    {
        // Without the root in the list a path can lie on no volume; the answer is then an empty
        // string.
        QCOMPARE(setup::volumeHolding(u"/home"_s, { u"/mnt"_s }), QString());
    }
};

QTEST_GUILESS_MAIN(ChooserLogicTest)
#include "chooserlogic_test.moc"
