// SPDX-License-Identifier: MIT
#include "caselesssort.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Pins the order of setup::sortedCaseless, first on a fixed list and then by comparing neighbours
// in a generated one.
class CaselessSortTest : public QObject
{
    Q_OBJECT

private slots:
    void sortedCaselessIgnoresCase()
    {
        // Digits compare one by one, so 10 precedes 9. The underscore precedes a, as it does among
        // lower-case letters. B.jpg comes before b.jpg although it is given second, so names equal
        // but for case don't keep their input order.
        QCOMPARE(setup::sortedCaseless({ u"b.jpg"_s, u"B.jpg"_s, u"a.BMP"_s, u"C.gif"_s,
                     u"_x.jpg"_s, u"Ä.jpg"_s, u"ä.jpg"_s, u"10.jpg"_s, u"9.jpg"_s }),
            QStringList({ u"10.jpg"_s, u"9.jpg"_s, u"_x.jpg"_s, u"a.BMP"_s, u"B.jpg"_s, u"b.jpg"_s,
                u"C.gif"_s, u"Ä.jpg"_s, u"ä.jpg"_s }));
    }

    // The sort folds each name once; its order must be the one a caseless comparison gives.
    void sortedCaselessAgreesWithCaselessComparison()
    {
        // Ten first and five second characters give 50 names, many equal but for case; hence the
        // check below allows 0.
        QStringList names;
        for (const char16_t first :
            { u'a', u'A', u'Z', u'_', u'ß', u'Σ', u'σ', u'ς', u'İ', u'ı' }) {
            for (const char16_t second : { u'b', u'B', u'[', u'é', u'É' })
                names.append(QString(QChar(first)) + QChar(second));
        }
        const QStringList sorted = setup::sortedCaseless(names);
        for (qsizetype i = 1; i < sorted.size(); ++i)
            QVERIFY2(sorted[i - 1].compare(sorted[i], Qt::CaseInsensitive) <= 0,
                qPrintable(sorted[i - 1] + u" before "_s + sorted[i]));
    }
};

QTEST_GUILESS_MAIN(CaselessSortTest)
#include "caselesssort_test.moc"
