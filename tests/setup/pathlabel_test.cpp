// SPDX-License-Identifier: MIT
#include "pathlabel.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Runs setup::elidePath over a table of paths and widths and compares the whole returned string
// with the expected one. The function that measures text is passed in, so no font or window is
// needed.
class PathLabelTest : public QObject
{
    Q_OBJECT

private slots:
    // Every character one unit wide, so the cases read as character counts.
    void elidePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown");

        QTest::newRow("fits whole") << u"/a/pic.jpg"_s << 10 << u"/a/pic.jpg"_s;
        // The ellipsis (1) and /pic.jpg (8) take 9 of the 17 units, which leaves 8 for the start
        // of the folder, /home/us.
        QTest::newRow("folder gives way, name stays")
            << u"/home/user/Pictures/pic.jpg"_s << 17 << u"/home/us…/pic.jpg"_s;
        QTest::newRow("only the ellipsis before the name")
            << u"/home/user/pic.jpg"_s << 9 << u"…/pic.jpg"_s;
        QTest::newRow("name too long shows its end")
            << u"/home/a-very-long-name.jpg"_s << 9 << u"…name.jpg"_s;
        QTest::newRow("no folder at all") << u"a-very-long-name.jpg"_s << 9 << u"…name.jpg"_s;
        QTest::newRow("no surrogate pair split in the folder")
            << u"/😀😀😀/pic.jpg"_s << 12 << u"/😀…/pic.jpg"_s;
        // Five units of the six: the last could only hold half an emoji, since size() counts
        // UTF-16 units and each emoji has two.
        QTest::newRow("no surrogate pair split in the name") << u"/x/😀😀😀😀"_s << 6 << u"…😀😀"_s;
    }

    void elidePath()
    {
        QFETCH(QString, path);
        QFETCH(int, width);
        QFETCH(QString, shown);
        const auto characters = [](const QString &text) {
            return qreal(text.size());
        };
        QCOMPARE(setup::elidePath(path, width, characters), shown);
    }
};

QTEST_GUILESS_MAIN(PathLabelTest)
#include "pathlabel_test.moc"
