// SPDX-License-Identifier: MIT
#include "folderreader.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The contents of path as the reader gives them, waiting for a big folder.
setup::FolderContents read(const QString &path, const setup::PatternList &patterns)
{
    setup::FolderReader reader;
    // Connected before start(), because a small folder is reported within that call.
    QSignalSpy finished(&reader, &setup::FolderReader::finished);
    reader.start(path, patterns);
    // Waiting after the signal has already come would sit out the 20 seconds for a second one, so
    // the spy is looked at first. With no result at all the run is aborted, since there is nothing
    // to return.
    if (finished.isEmpty() && !finished.wait(20000))
        qFatal("no end to the read of %s", qPrintable(path));
    // The first emission's first argument, which the spy keeps as a QVariant.
    return finished.first().first().value<setup::FolderContents>();
}

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class FolderReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void listsFilesAndFoldersButNotHiddenOrSpecialOnes()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir folder(dir.path());
        // notes.txt is there to be dropped by the patterns, and B.JPG to show that *.jpg matches
        // in upper case as well.
        for (const QString &name :
            { u"pic.bmp"_s, u".hidden.bmp"_s, u"写真.jpg"_s, u"B.JPG"_s, u"notes.txt"_s })
            QVERIFY(touch(folder.filePath(name)));
        QVERIFY(folder.mkdir(u"sub"_s));
        // Matches the file pattern but is a folder, so it belongs in the folders alone. Patterns
        // do not apply to folders: sub and linked are listed as well.
        QVERIFY(folder.mkdir(u"dir.jpg"_s));
        QVERIFY(folder.mkdir(u".cache"_s));
        QVERIFY(QFile::link(folder.filePath(u"pic.bmp"_s), folder.filePath(u"link.bmp"_s)));
        // A link to a folder counts as a folder, as the link to pic.bmp counts as a file.
        QVERIFY(QFile::link(folder.filePath(u"sub"_s), folder.filePath(u"linked"_s)));
        QVERIFY(QFile::link(folder.filePath(u"gone"_s), folder.filePath(u"broken.bmp"_s)));
        QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(u"fifo.jpg"_s)).constData(), 0600), 0);

        // An ordinary folder is there before start() returns.
        setup::FolderReader reader;
        QSignalSpy finished(&reader, &setup::FolderReader::finished);
        reader.start(dir.path(), setup::PatternList(u"*.bmp;*.jpg"));
        // No event loop has run since start(), so the signal must have come from within the call.
        QCOMPARE(finished.size(), 1);
        QVERIFY(!reader.isReading());
        const auto contents = finished.first().first().value<setup::FolderContents>();
        QCOMPARE(contents.error, 0);
        // The reader gives the files in order, so they are compared as they come; the folders are
        // sorted first because their order is not fixed.
        QCOMPARE(contents.files,
            QStringList({ u"B.JPG"_s, u"link.bmp"_s, u"pic.bmp"_s, u"写真.jpg"_s }));
        QStringList folders = contents.folders;
        folders.sort();
        QCOMPARE(folders, QStringList({ u"dir.jpg"_s, u"linked"_s, u"sub"_s }));

        QVERIFY(read(dir.path(), setup::PatternList(u"*.gif")).files.isEmpty());
    }

    void failuresGiveTheErrorNumber_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");

        // Here the error is an errno number, 0 meaning success, and a failed read leaves both
        // lists empty.
        QTest::newRow("a missing folder") << u"gone"_s << ENOENT;
        QTest::newRow("a file is no folder") << u"plain"_s << ENOTDIR;
    }

    void failuresGiveTheErrorNumber()
    {
        QFETCH(QString, name);
        QFETCH(int, error);
        QTemporaryDir dir;
        QVERIFY(touch(dir.filePath(u"plain"_s)));
        const setup::FolderContents contents
            = read(dir.filePath(name), setup::PatternList(u"*.jpg"));
        QCOMPARE(contents.error, error);
        QVERIFY(contents.files.isEmpty());
        QVERIFY(contents.folders.isEmpty());
    }

    // A read that goes on after start() returns is abandoned by the next start(): only the
    // later one reports.
    void aLaterReadAbandonsAnEarlierOne()
    {
        QTemporaryDir big;
        // Zero-padded to six digits, 42 gives IMG_000042.jpg, so the order of names is the order
        // of numbers and the checks on the first and last name below hold. The large count is
        // meant to keep the read going after start() returns.
        for (int i = 0; i < 30000; ++i)
            QVERIFY(touch(big.filePath(u"IMG_%1.jpg"_s.arg(i, 6, 10, QChar(u'0')))));
        QTemporaryDir small;
        QVERIFY(touch(small.filePath(u"one.jpg"_s)));

        setup::FolderReader reader;
        QSignalSpy finished(&reader, &setup::FolderReader::finished);
        reader.start(big.path(), setup::PatternList(u"*.jpg"));
        const qsizetype before = finished.size(); // 1 if it ended within start()
        reader.start(small.path(), setup::PatternList(u"*.jpg"));
        QTRY_COMPARE(finished.size(), before + 1);
        // Gives a late report of the abandoned read time to arrive; the count must still be the
        // same afterwards.
        QTest::qWait(300);
        QCOMPARE(finished.size(), before + 1);
        QCOMPARE(finished.last().first().value<setup::FolderContents>().files,
            QStringList({ u"one.jpg"_s }));

        // Read once more without interruption, the big folder comes complete. The pattern is in
        // upper case and the names in lower case, so matching ignores case in this direction too.
        const setup::FolderContents contents = read(big.path(), setup::PatternList(u"*.JPG"));
        QCOMPARE(contents.files.size(), 30000);
        QCOMPARE(contents.files.first(), u"IMG_000000.jpg"_s);
        QCOMPARE(contents.files.last(), u"IMG_029999.jpg"_s);
    }
};

QTEST_GUILESS_MAIN(FolderReaderTest)
#include "folderreader_test.moc"
