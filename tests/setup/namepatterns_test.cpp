// SPDX-License-Identifier: MIT
#include "namepatterns.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks which file names a semicolon-separated pattern list accepts: a leading star stands for
// any beginning, even none, a pattern without one must equal the whole name, and case is ignored.
// Qt Test runs the check once per data row.
class NamePatternsTest : public QObject
{
    Q_OBJECT

private slots:
    void patternList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("patterns");
        QTest::addColumn<bool>("matches");

        // The list is turned into text here and parsed again for each row, so these rows also
        // depend on its contents: adding a png pattern would break "d.png".
        const QString pictures = setup::picturePatterns.toString();
        QTest::newRow("upper-case ending") << u"a.BMP"_s << pictures << true;
        QTest::newRow("mixed-case ending") << u"b.Jpg"_s << pictures << true;
        QTest::newRow("longer ending") << u"c.jpeg"_s << pictures << false;
        QTest::newRow("format not offered") << u"d.png"_s << pictures << false;
        QTest::newRow("last pattern of the list") << u"f.toe"_s << pictures << true;
        QTest::newRow("ending only inside the name") << u"x.gif.txt"_s << pictures << false;
        QTest::newRow("two dots before the ending") << u"x..gif"_s << pictures << true;
        QTest::newRow("a dot at the end") << u"x.gif."_s << pictures << false;
        QTest::newRow("the ending alone") << u".gif"_s << pictures << true;
        QTest::newRow("no dot") << u"bmp"_s << pictures << false;
        QTest::newRow("no extension") << u"README"_s << pictures << false;
        QTest::newRow("Japanese name") << u"写真.JPG"_s << pictures << true;
        QTest::newRow("a whole name") << u"Thumbs.DB"_s << u"thumbs.db;*.x"_s << true;
        QTest::newRow("a whole name is not an ending")
            << u"my-thumbs.db"_s << u"thumbs.db"_s << false;
        // Were the question mark a wildcard, it would take the "b" and "ab.x" would match.
        QTest::newRow("a question mark is itself") << u"ab.x"_s << u"*?.x"_s << false;
        // An empty pattern taken as an ending would fit every name.
        QTest::newRow("empty patterns match nothing") << u"a"_s << u";;"_s << false;
        QTest::newRow("a lone star matches all") << u"a"_s << u"*"_s << true;
    }

    void patternList()
    {
        // Names and types here must agree with the columns added in patternList_data.
        QFETCH(QString, name);
        QFETCH(QString, patterns);
        QFETCH(bool, matches);
        QCOMPARE(setup::PatternList(patterns).matches(name), matches);
    }
};

QTEST_GUILESS_MAIN(NamePatternsTest)
#include "namepatterns_test.moc"
