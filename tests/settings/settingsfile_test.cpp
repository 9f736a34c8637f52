// SPDX-License-Identifier: MIT
#include "picturepath.h"
#include "settingsfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using settings::Settings;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class SettingsFileTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldSplitLinesByTheReadingRules_data();
    void shouldSplitLinesByTheReadingRules();
    void shouldGiveTheSameValuesWhateverTheChunking();
    void shouldWriteExactBytes_data();
    void shouldWriteExactBytes();
    void shouldReadBackWhatWasWritten();
    void shouldReadEmptyValuesFromWhatIsNoRegularFile();
    void shouldReplaceALongerFileWhole();
    void shouldKeepTheOldFileWhenTheFolderIsReadOnly();
    void shouldPlaceTheFileInTheProgramFolder_data();
    void shouldPlaceTheFileInTheProgramFolder();
    void shouldResolvePicturePaths_data();
    void shouldResolvePicturePaths();
};

void SettingsFileTest::shouldSplitLinesByTheReadingRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("speech");
    QTest::addColumn<QString>("picture");

    QTest::newRow("empty file") << QByteArray() << QString() << QString();
    QTest::newRow("as written") << QByteArray("Hello\r\n/p/a.bmp\r\n") << u"Hello"_s
                                << u"/p/a.bmp"_s;
    QTest::newRow("one line, no line end") << QByteArray("Hello") << u"Hello"_s << QString();
    QTest::newRow("one line with its line end")
        << QByteArray("Hello\r\n") << u"Hello"_s << QString();
    QTest::newRow("empty speech line keeps the picture")
        << QByteArray("\r\n/p/a.bmp\r\n") << QString() << u"/p/a.bmp"_s;
    QTest::newRow("both empty") << QByteArray("\r\n\r\n") << QString() << QString();
    QTest::newRow("picture path is the last line")
        << QByteArray("a\r\nb\r\nc\r\n") << u"a"_s << u"c"_s;
    QTest::newRow("extra empty line at the end empties the picture path")
        << QByteArray("a\r\nb\r\n\r\n") << u"a"_s << QString();
    QTest::newRow("LF alone is an ordinary character")
        << QByteArray("a\nb\n") << u"a\nb\n"_s << QString();
    QTest::newRow("CR alone ends a line") << QByteArray("a\rb") << u"a"_s << u"b"_s;
    QTest::newRow("CR CR LF: an empty line between") << QByteArray("a\r\r\nb") << u"a"_s << u"b"_s;
    QTest::newRow("LF CR: the LF stays in the line") << QByteArray("a\n\rb") << u"a\n"_s << u"b"_s;
    QTest::newRow("spaces are kept") << QByteArray("  \r\n x \r\n") << u"  "_s << u" x "_s;
    QTest::newRow("UTF-8 text") << QByteArray("おはよう\r\n/写真/朝.jpg\r\n") << u"おはよう"_s
                                << u"/写真/朝.jpg"_s;
    QTest::newRow("invalid bytes decode to U+FFFD") << QByteArray("a\xff"
                                                                  "b\r\n")
                                                    << u"a\uFFFDb"_s << QString();
    QTest::newRow("a byte-order mark from another editor is no text")
        << QByteArray("\xef\xbb\xbfHi\r\n") << u"Hi"_s << QString();
}

void SettingsFileTest::shouldSplitLinesByTheReadingRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, speech);
    QFETCH(QString, picture);

    const Settings read = settings::parseSettings(bytes);
    QCOMPARE(read.speechLine, speech);
    QCOMPARE(read.picturePath, picture);
}

void SettingsFileTest::shouldGiveTheSameValuesWhateverTheChunking()
{
    // A CR LF split between two reads must still count as one line end, and a multibyte
    // character split between two reads must still decode.
    const QByteArray bytes("\xe6\x9c\x9d\r\n\r\nx\ry\r\n/p/\xe5\x86\x99.jpg\r\n");
    const Settings whole = settings::parseSettings(bytes);
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        settings::SettingsReader reader;
        reader.feed(QByteArrayView(bytes).first(cut));
        reader.feed(QByteArrayView(bytes).sliced(cut));
        QCOMPARE(reader.finish(), whole);
    }
    QCOMPARE(whole, (Settings { u"朝"_s, u"/p/写.jpg"_s }));
}

void SettingsFileTest::shouldWriteExactBytes_data()
{
    QTest::addColumn<QString>("speech");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("both empty: four bytes") << QString() << QString() << QByteArray("\r\n\r\n");
    QTest::newRow("values unchanged, CR LF after each")
        << u" Hello & bye "_s << u"/home/u/a b.jpg"_s
        << QByteArray(" Hello & bye \r\n/home/u/a b.jpg\r\n");
    QTest::newRow("UTF-8, no byte-order mark")
        << u"良い一日を"_s << u"/写真/朝.jpg"_s << QByteArray("良い一日を\r\n/写真/朝.jpg\r\n");
}

void SettingsFileTest::shouldWriteExactBytes()
{
    QFETCH(QString, speech);
    QFETCH(QString, picture);
    QFETCH(QByteArray, bytes);

    QTemporaryDir folder;
    const QString path = settings::settingsFilePath(folder.path());
    const settings::WriteResult result = settings::writeSettingsFile(path, { speech, picture });
    QVERIFY2(result.ok, qPrintable(result.reason));
    QVERIFY(result.reason.isEmpty());
    QCOMPARE(readAll(path), bytes);
    QCOMPARE(
        QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"kivo.dat"_s });
}

void SettingsFileTest::shouldReadBackWhatWasWritten()
{
    QTemporaryDir folder;
    const QString path = settings::settingsFilePath(folder.path());
    const Settings written { u"空の写真"_s, QString() };
    QVERIFY(settings::writeSettingsFile(path, written).ok);
    QCOMPARE(settings::readSettingsFile(path), written);

    const Settings emptySpeech { QString(), u"/p/a.jpg"_s };
    QVERIFY(settings::writeSettingsFile(path, emptySpeech).ok);
    QCOMPARE(settings::readSettingsFile(path), emptySpeech);
}

void SettingsFileTest::shouldReadEmptyValuesFromWhatIsNoRegularFile()
{
    QTemporaryDir folder;
    const QString path = settings::settingsFilePath(folder.path());
    QCOMPARE(settings::readSettingsFile(path), Settings {});

    QVERIFY(QDir(folder.path()).mkdir(u"kivo.dat"_s));
    QCOMPARE(settings::readSettingsFile(path), Settings {});
    QVERIFY(QDir(folder.path()).rmdir(u"kivo.dat"_s));

    // Opening a FIFO for reading would wait for a writer for ever.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QCOMPARE(settings::readSettingsFile(path), Settings {});
    QVERIFY(QFile::remove(path));

    // A symlink to a regular file is read through.
    writeAll(folder.filePath(u"real.dat"_s), "Hi\r\n/a.jpg\r\n");
    QVERIFY(QFile::link(folder.filePath(u"real.dat"_s), path));
    QCOMPARE(settings::readSettingsFile(path), (Settings { u"Hi"_s, u"/a.jpg"_s }));
}

void SettingsFileTest::shouldReplaceALongerFileWhole()
{
    QTemporaryDir folder;
    const QString path = settings::settingsFilePath(folder.path());
    writeAll(path, QByteArray(100000, 'x') + "\r\nold\r\nmore\r\n");
    QVERIFY(settings::writeSettingsFile(path, { u"a"_s, u"b"_s }).ok);
    QCOMPARE(readAll(path), QByteArray("a\r\nb\r\n"));
}

void SettingsFileTest::shouldKeepTheOldFileWhenTheFolderIsReadOnly()
{
    if (::geteuid() == 0) {
        // Root writes into any folder: let an ordinary user try it for real.
        const int exitCode = QProcess::execute(u"runuser"_s,
            { u"-u"_s, u"nobody"_s, u"--"_s, QCoreApplication::applicationFilePath(),
                QString::fromLatin1(QTest::currentTestFunction()) });
        QCOMPARE(exitCode, 0);
        return;
    }
    QTemporaryDir folder;
    const QString path = settings::settingsFilePath(folder.path());
    writeAll(path, "old\r\n/old.jpg\r\n");
    QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    const settings::WriteResult result
        = settings::writeSettingsFile(path, { u"new"_s, u"/n.jpg"_s });
    QFile::setPermissions(
        folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!result.ok);
    QVERIFY(!result.reason.isEmpty());
    QCOMPARE(readAll(path), QByteArray("old\r\n/old.jpg\r\n"));
}

void SettingsFileTest::shouldPlaceTheFileInTheProgramFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");

    QTest::newRow("below the root") << u"/opt/kivo"_s << u"/opt/kivo/kivo.dat"_s;
    QTest::newRow("root doubles the separator") << u"/"_s << u"//kivo.dat"_s;
}

void SettingsFileTest::shouldPlaceTheFileInTheProgramFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QCOMPARE(settings::settingsFilePath(folder), path);
}

void SettingsFileTest::shouldResolvePicturePaths_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("resolved");

    const QString prog = u"/opt/kivo"_s;
    QTest::newRow("bare name joined") << prog << u"pic.bmp"_s << u"/opt/kivo/pic.bmp"_s;
    QTest::newRow("empty gives the folder and a separator") << prog << QString() << u"/opt/kivo/"_s;
    QTest::newRow("absolute unchanged") << prog << u"/home/u/pic.bmp"_s << u"/home/u/pic.bmp"_s;
    QTest::newRow("relative with a separator unchanged")
        << prog << u"pics/a.jpg"_s << u"pics/a.jpg"_s;
    QTest::newRow("folder ending in a separator unchanged")
        << prog << u"/opt/kivo/"_s << u"/opt/kivo/"_s;
    QTest::newRow("backslash is an ordinary character here")
        << prog << u"C:\\pic.bmp"_s << u"/opt/kivo/C:\\pic.bmp"_s;
    QTest::newRow("full-width solidus is no separator")
        << prog << u"a\uFF0Fb.jpg"_s << u"/opt/kivo/a\uFF0Fb.jpg"_s;
    QTest::newRow("root joins with two separators") << u"/"_s << u"pic.bmp"_s << u"//pic.bmp"_s;
}

void SettingsFileTest::shouldResolvePicturePaths()
{
    QFETCH(QString, folder);
    QFETCH(QString, picture);
    QFETCH(QString, resolved);
    QCOMPARE(settings::resolvePicturePath(picture, folder), resolved);
}

QTEST_GUILESS_MAIN(SettingsFileTest)
#include "settingsfile_test.moc"
