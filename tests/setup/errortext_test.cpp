// SPDX-License-Identifier: MIT
#include "errortext.h"
#include "platform.h"

#include <QTest>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

// Checks the Japanese messages that setup::errorText builds from an errno value and a path, and
// those of setup::pathRefusalText for paths that cannot be chosen. Two tables feed the slots of
// the same name, one row per call. A separate slot covers an error number that has no sentence of
// its own.
class ErrorTextTest : public QObject
{
    Q_OBJECT

private slots:
    void namesThePlaceAndSaysWhy_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");

        QTest::newRow("missing") << ENOENT << u"「/media/me/USB STICK」が見つかりません。"_s;
        QTest::newRow("no permission")
            << EACCES << u"「/media/me/USB STICK」へのアクセスが許可されていません。"_s;
        // EPERM and EACCES share one sentence: the user is told the same in both cases.
        QTest::newRow("not permitted")
            << EPERM << u"「/media/me/USB STICK」へのアクセスが許可されていません。"_s;
        QTest::newRow("disk full")
            << ENOSPC << u"「/media/me/USB STICK」のあるディスクがいっぱいです。"_s;
        QTest::newRow("quota")
            << EDQUOT << u"「/media/me/USB STICK」のあるディスクで使える容量を超えました。"_s;
        QTest::newRow("read-only")
            << EROFS << u"「/media/me/USB STICK」は読み取り専用のディスクにあります。"_s;
        QTest::newRow("file size limit")
            << EFBIG << u"「/media/me/USB STICK」はファイルの大きさの上限を超えます。"_s;
        QTest::newRow("input/output")
            << EIO << u"「/media/me/USB STICK」を読み書きできません（ディスクの入出力エラー）。"_s;
        QTest::newRow("not a folder")
            << ENOTDIR << u"「/media/me/USB STICK」はフォルダーではありません。"_s;
        QTest::newRow("a folder") << EISDIR << u"「/media/me/USB STICK」はフォルダーです。"_s;
        QTest::newRow("no regular file")
            << EINVAL << u"「/media/me/USB STICK」は通常のファイルではありません。"_s;
        QTest::newRow("no medium")
            << ENOMEDIUM << u"「/media/me/USB STICK」にメディアが入っていません。"_s;
        QTest::newRow("not answering") << ETIMEDOUT << u"「/media/me/USB STICK」が応答しません。"_s;
        // Shares its sentence with ETIMEDOUT, since the place fails to respond either way.
        QTest::newRow("a share gone away")
            << ENOTCONN << u"「/media/me/USB STICK」が応答しません。"_s;
        QTest::newRow("a read cut short")
            << ECANCELED << u"「/media/me/USB STICK」を最後まで読み取れませんでした。"_s;
    }

    void namesThePlaceAndSaysWhy()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(setup::errorText(error, u"/media/me/USB STICK"_s), text);
    }

    // For the rest, the system's words, still naming the place.
    void otherNumbersInTheSystemsWords()
    {
        // ELOOP stands for the numbers without a Japanese sentence.
        const QString text = setup::errorText(ELOOP, u"/a/b"_s);
        QVERIFY2(text.startsWith(u"「/a/b」: "_s), qPrintable(text));
        // The prefix is 8 characters long: the opening bracket, four for /a/b, the closing
        // bracket, the colon and the space. What follows must be strerror's text, which comes in
        // the locale's encoding.
        QCOMPARE(text.mid(8), QString::fromLocal8Bit(std::strerror(ELOOP)));
    }

    void refusesPathsTheSettingsFileCannotHold_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("why");

        // Both reasons end in a line break because the refused path follows on a line of its own.
        const QString lineBreak = u"パスに改行が含まれているため、このファイルは選べません。\n"_s;
        const QString notText
            = u"パスに文字として読めない部分があるため、このファイルは選べません。\n"_s;
        QTest::newRow("CR") << u"/a\rb.bmp"_s << lineBreak;
        QTest::newRow("LF") << u"/a\nb.bmp"_s << lineBreak;
        // In UTF-8 the byte E9 must be followed by continuation bytes, and a full stop is none.
        // The decoded string has to keep a trace of this, for the next row shows that a real
        // U+FFFD is accepted.
        const QString stray = platform::decodeFileName("/caf\xe9.bmp");
        QTest::newRow("not valid text") << stray << notText;
        QTest::newRow("U+FFFD itself") << u"/\uFFFD.bmp"_s << QString();
        QTest::newRow("Japanese") << u"/写真/猫.jpg"_s << QString();
    }

    void refusesPathsTheSettingsFileCannotHold()
    {
        QFETCH(QString, path);
        QFETCH(QString, why);
        // An empty reason stands for an accepted path, for which the whole result must be empty;
        // otherwise the path is appended to the reason.
        QCOMPARE(setup::pathRefusalText(path), why.isEmpty() ? why : why + path);
    }
};

QTEST_GUILESS_MAIN(ErrorTextTest)
#include "errortext_test.moc"
