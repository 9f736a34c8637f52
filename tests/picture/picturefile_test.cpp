// SPDX-License-Identifier: MIT
#include "picturefile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

using picture::PictureFile;
using namespace Qt::StringLiterals;

namespace {

// The size seeds the generator, so a row has the same bytes in each run and a failure can be
// repeated. Random bytes show a read from a wrong offset, which a repeating pattern could hide.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    std::generate(bytes.begin(), bytes.end(), [&generator] { return char(generator.generate()); });
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Whether a descriptor of this process names path.
bool openHere(const QString &path)
{
    // On Linux each entry here is a link to what the descriptor has open. QDir::System also lists
    // links whose target is no existing path, such as those of pipes and sockets.
    const QDir descriptors(u"/proc/self/fd"_s);
    const QStringList entries = descriptors.entryList(QDir::Files | QDir::System);
    for (const QString &entry : entries) {
        if (QFile::symLinkTarget(descriptors.filePath(entry)) == path)
            return true;
    }
    return false;
}

} // namespace

class PictureFileTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldReadAndSeekAsTheFileHolds_data();
    void shouldReadAndSeekAsTheFileHolds();
    void shouldOpenOnlyARegularFileAndAtOnce_data();
    void shouldOpenOnlyARegularFileAndAtOnce();
    void shouldFailReadsOnceNotWanted();
};

void PictureFileTest::shouldReadAndSeekAsTheFileHolds_data()
{
    QTest::addColumn<qsizetype>("size");
    // Around the block read ahead (256 KiB), and over several.
    for (const qsizetype size : { 0, 1, 256 * 1024 - 1, 256 * 1024, 256 * 1024 + 1, 1500 * 1000 })
        QTest::addRow("%lld bytes", qlonglong(size)) << size;
}

void PictureFileTest::shouldReadAndSeekAsTheFileHolds()
{
    QFETCH(qsizetype, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The links under /proc name a file by its resolved path. With a symbolic link left in the
    // temporary path, openHere could never match, and the check below would pass for nothing.
    const QString path = QDir(dir.path()).canonicalPath() + u"/picture"_s;
    const QByteArray bytes = randomBytes(size);
    QVERIFY(writeFile(path, bytes));
    // Only the lifetime of this object matters, not the value it holds: the file's reads are
    // wanted as long as it exists.
    const auto wanted = std::make_shared<bool>();
    PictureFile file(path, wanted);
    QVERIFY(file.openRegular());
    // Read by a child process: a read that hangs holds no thread of this one.
    QVERIFY(!openHere(path));
    QCOMPARE(file.size(), size);

    // peek must leave the position alone, or readAll would miss the first 8 bytes.
    QCOMPARE(file.peek(8), bytes.left(8));
    QCOMPARE(file.readAll(), bytes);
    QVERIFY(file.atEnd());
    // Back and forth, in small reads and past the end.
    for (const qint64 at : { size / 2, qint64(0), size - 3, size / 3 }) {
        // Files of 0 and 1 bytes make size - 3 negative, which is no position to seek to.
        if (at < 0)
            continue;
        QVERIFY(file.seek(at));
        // From size - 3 only 3 of the 5 bytes asked for are left, and the position stops at the
        // size. mid cuts its end off in the same way.
        QCOMPARE(file.read(5), bytes.mid(at, 5));
        QCOMPARE(file.pos(), std::min<qint64>(at + 5, size));
    }
}

void PictureFileTest::shouldOpenOnlyARegularFileAndAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a FIFO, which no writer opens") << u"fifo"_s;
    QTest::newRow("a folder") << u"folder"_s;
    QTest::newRow("no file") << u"missing"_s;
    // The _s literal takes its length from the array, so the NUL stays inside the name instead of
    // ending it.
    QTest::newRow("a name with a NUL") << u"pic\0ture"_s;
}

void PictureFileTest::shouldOpenOnlyARegularFileAndAtOnce()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir folder(dir.path());
    // Opening a FIFO for reading normally blocks until some process opens it for writing, and none
    // does here.
    QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(u"fifo"_s)).constData(), 0600), 0);
    QVERIFY(folder.mkdir(u"folder"_s));
    QElapsedTimer clock;
    clock.start();
    PictureFile file(folder.filePath(name), std::make_shared<bool>());
    QVERIFY(!file.openRegular());
    QVERIFY(!file.isOpen());
    // The clock started before the PictureFile was made, so this limit covers its construction as
    // well as the attempt to open.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

void PictureFileTest::shouldFailReadsOnceNotWanted()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"picture"_s);
    QVERIFY(writeFile(path, randomBytes(1000)));
    auto wanted = std::make_shared<bool>();
    PictureFile file(path, wanted);
    QVERIFY(file.openRegular());
    // A read that works first shows that the empty one further down comes from the reset and not
    // from a file that never could be read.
    QCOMPARE(file.read(10).size(), 10);
    wanted.reset();
    // Position 500 is well within the 1000 bytes, and the whole file fits into one block read
    // ahead. The read must come back empty all the same, whereas the seek still succeeds.
    QVERIFY(file.seek(500));
    QCOMPARE(file.read(10), QByteArray());

    // An empty weak_ptr counts as expired from the start, so the file is not even opened.
    PictureFile late(path, std::weak_ptr<void>());
    QVERIFY(!late.openRegular());
}

QTEST_GUILESS_MAIN(PictureFileTest)
#include "picturefile_test.moc"
