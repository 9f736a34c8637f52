// SPDX-License-Identifier: MIT
#include "accessibletext.h"

#include <QTest>

using namespace Qt::StringLiterals;
using setup::TextPiece;

// Checks setup::textPiece, which picks the character, word or line at, before or after an offset
// and gives its text and bounds. The table slot fills one row per case, and the slot of the same
// name without _data fetches those columns by name, calls the function and compares the returned
// text and both bounds. QTest::addColumn takes a type of one's own once it is declared as a
// metatype, hence the macro here.
Q_DECLARE_METATYPE(TextPiece)

class AccessibleTextTest : public QObject
{
    Q_OBJECT

private slots:
    void givesThePieceAroundAnOffset_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
        QTest::addColumn<TextPiece>("which");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");

        const auto character = QAccessible::CharBoundary;
        const auto word = QAccessible::WordBoundary;
        // 日 also stands at offset 1, so the bounds 5 and 6 tell which of the two was found.
        QTest::newRow("the last character of the line, whole")
            << u"今日もいい日"_s << 5 << character << TextPiece::At << u"日"_s << 5 << 6;
        // Offsets count UTF-16 units: e is at 1 and its mark at 2, so the piece ends before 3.
        QTest::newRow("a letter with its combining mark is one character")
            << u"ae\u0301b"_s << 1 << character << TextPiece::At << u"e\u0301"_s << 1 << 3;
        // The character takes units 1 and 2 as a surrogate pair. A step of one unit would land in
        // its middle instead of on b at 3.
        QTest::newRow("a character outside the BMP is one")
            << u"a\U0002000Bb"_s << 1 << character << TextPiece::After << u"b"_s << 3 << 4;
        QTest::newRow("a word with its spaces")
            << u"Have a day"_s << 2 << word << TextPiece::At << u"Have "_s << 0 << 5;
        QTest::newRow("the word before")
            << u"Have a day"_s << 7 << word << TextPiece::Before << u"a "_s << 5 << 7;
        QTest::newRow("the word after")
            << u"Have a day"_s << 0 << word << TextPiece::After << u"a "_s << 5 << 7;
        QTest::newRow("before the end: the last word")
            << u"Have a day"_s << 10 << word << TextPiece::Before << u"day"_s << 7 << 10;
        // Offset 10 is the length of the text, so nothing stands there: the piece is empty and
        // both bounds equal the offset.
        QTest::newRow("at the end: nothing")
            << u"Have a day"_s << 10 << character << TextPiece::At << QString() << 10 << 10;
        QTest::newRow("before the start: nothing")
            << u"ab"_s << 0 << character << TextPiece::Before << QString() << 0 << 0;
        QTest::newRow("the line is the whole text")
            << u"Have a day"_s << 4 << QAccessible::LineBoundary << TextPiece::At << u"Have a day"_s
            << 0 << 10;
        // The empty piece lies at the end of the text, 10, and not at the offset asked for, 4.
        QTest::newRow("no line after the only one")
            << u"Have a day"_s << 4 << QAccessible::LineBoundary << TextPiece::After << QString()
            << 10 << 10;
        // Offset 9 is taken as 2, the length, so the character before it is b, from 1 to 2.
        QTest::newRow("an offset past the end counts as the end")
            << u"ab"_s << 9 << character << TextPiece::Before << u"b"_s << 1 << 2;
        QTest::newRow("an empty text has nothing")
            << QString() << 0 << word << TextPiece::At << QString() << 0 << 0;
    }

    void givesThePieceAroundAnOffset()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(QAccessible::TextBoundaryType, boundary);
        QFETCH(TextPiece, which);
        // No row expects -1, so a bound that textPiece leaves unwritten fails the comparison.
        int start = -1;
        int end = -1;
        QTEST(setup::textPiece(text, offset, boundary, which, &start, &end), "piece");
        QTEST(start, "start");
        QTEST(end, "end");
    }
};

QTEST_GUILESS_MAIN(AccessibleTextTest)
#include "accessibletext_test.moc"
