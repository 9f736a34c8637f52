// SPDX-License-Identifier: MIT
#include "speechlinevalidator.h"

#include <QTest>

using namespace Qt::StringLiterals;
using setup::SpeechBoxText;

Q_DECLARE_METATYPE(SpeechBoxText)

class SpeechLineValidatorTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs the slots by name: the _data slot fills a table, then its namesake runs once
    // per row, so the two must be renamed together.
    void shouldHoldOneLineOfAtMost42Characters_data();
    void shouldHoldOneLineOfAtMost42Characters();
    void shouldCountWhatTheUserSeesAsOneCharacter_data();
    void shouldCountWhatTheUserSeesAsOneCharacter();
};

void SpeechLineValidatorTest::shouldHoldOneLineOfAtMost42Characters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("cursor");
    QTest::addColumn<SpeechBoxText>("held");

    // The cursor counts UTF-16 units: the input has 8, and \r\n shrinking to one space moves the
    // end to 7.
    QTest::newRow("each line break becomes one space")
        << u"a\r\nb\rc\nd"_s << qsizetype(8) << SpeechBoxText { u"a b c d"_s, 7 };
    // The bar is ordinary text that shows where the cursor stands.
    QTest::newRow("the cursor stays after what was pasted")
        << u"a\r\nb|c"_s << qsizetype(4) << SpeechBoxText { u"a b|c"_s, 3 };
    QTest::newRow("42 characters stay")
        << QString(42, u'あ') << qsizetype(42) << SpeechBoxText { QString(42, u'あ'), 42 };
    QTest::newRow("typed at the end of a full box: the typing goes")
        << QString(43, u'x') << qsizetype(43) << SpeechBoxText { QString(42, u'x'), 42 };
    // 45 characters are 3 too many, so CDE, just before the cursor, goes and the cursor moves from
    // 25 to 22.
    QTest::newRow("pasted into the middle: the end of the paste goes")
        << QString(20, u'x') + u"ABCDE"_s + QString(20, u'y') << qsizetype(25)
        << SpeechBoxText { QString(20, u'x') + u"AB"_s + QString(20, u'y'), 22 };
    QTest::newRow("read from the file: the first 42 stay")
        << QString(50, u'あ') << qsizetype(50) << SpeechBoxText { QString(42, u'あ'), 42 };
    // Of the 8 characters too many, abc uses up the 3 before the cursor, leaving it at 0; the
    // other 5 come off the end.
    QTest::newRow("more than stands before the cursor: then the end")
        << u"abc"_s + QString(47, u'x') << qsizetype(3) << SpeechBoxText { QString(42, u'x'), 0 };
    // The 43 units become 42 characters once \r\n is a single space, so nothing is cut.
    QTest::newRow("a line break counts once it is a space") << QString(41, u'x')
            + u"\r\n"_s << qsizetype(43) << SpeechBoxText { QString(41, u'x') + u' ', 42 };
}

void SpeechLineValidatorTest::shouldHoldOneLineOfAtMost42Characters()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, cursor);
    QFETCH(SpeechBoxText, held);
    QCOMPARE(setup::speechBoxText(text, cursor), held);
}

void SpeechLineValidatorTest::shouldCountWhatTheUserSeesAsOneCharacter_data()
{
    // Every row is one visible character made of several UTF-16 units, from 2 for the first to 8
    // for the family.
    QTest::addColumn<QString>("character");

    QTest::newRow("outside the Basic Multilingual Plane") << u"𠮷"_s;
    QTest::newRow("an emoji") << u"😀"_s;
    QTest::newRow("a letter with a combining mark") << u"e\u0301"_s;
    QTest::newRow("an emoji with a skin tone") << u"👍🏽"_s;
    QTest::newRow("a flag") << u"🇯🇵"_s;
    QTest::newRow("a family joined by zero-width joiners") << u"👨‍👩‍👧"_s;
}

void SpeechLineValidatorTest::shouldCountWhatTheUserSeesAsOneCharacter()
{
    QFETCH(QString, character);

    // As the 42nd character it stays whole; as the 43rd it goes whole, wherever it stands.
    const QString full = QString(41, u'あ') + character;
    // The held size may exceed 42 units: a flag takes 4, giving 45. The outer parentheses keep the
    // braces' comma from splitting the macro's arguments.
    QCOMPARE(setup::speechBoxText(full, full.size()), (SpeechBoxText { full, full.size() }));
    const QString over = QString(42, u'あ') + character;
    QCOMPARE(setup::speechBoxText(over, over.size()), (SpeechBoxText { QString(42, u'あ'), 42 }));
    // 21 + 2 + 20 makes 43 characters, so the copy nearest the cursor has to go. With a flag, the
    // cursor moves from 29 to 25.
    const QString pasted = QString(21, u'あ') + character.repeated(2) + QString(20, u'い');
    const qsizetype after = 21 + 2 * character.size();
    QCOMPARE(setup::speechBoxText(pasted, after),
        (SpeechBoxText {
            QString(21, u'あ') + character + QString(20, u'い'), 21 + character.size() }));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(SpeechLineValidatorTest)
#include "speechlinevalidator_test.moc"
