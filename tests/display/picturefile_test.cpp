// SPDX-License-Identifier: MIT
#include "picturefile.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using display::PictureFile;
using namespace Qt::StringLiterals;

class PictureFileTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldOpenAFileOnlyOnceItsReadHasReturned_data();
    void shouldOpenAFileOnlyOnceItsReadHasReturned();
};

void PictureFileTest::shouldOpenAFileOnlyOnceItsReadHasReturned_data()
{
    QTest::addColumn<QString>("opened"); // while a read of pipe waits
    QTest::newRow("the same file: it waits") << u"pipe"_s;
    QTest::newRow("the same file by another path: it waits") << u"./sub/../pipe"_s;
    QTest::newRow("another file: it goes on") << u"other"_s;
}

// A FIFO with nothing written stands for a file whose read never returns until the test says.
void PictureFileTest::shouldOpenAFileOnlyOnceItsReadHasReturned()
{
    QFETCH(QString, opened);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
    QVERIFY(QDir::setCurrent(dir.path()));
    for (const char *name : { "pipe", "other" })
        QCOMPARE(
            ::mkfifo(QFile::encodeName(dir.filePath(QString::fromLatin1(name))).constData(), 0600),
            0);
    // Held open for writing, so that opening either FIFO to read does not wait for a writer.
    const int pipe = ::open("pipe", O_RDWR | O_CLOEXEC);
    const int other = ::open("other", O_RDWR | O_CLOEXEC);
    const auto closeBoth = qScopeGuard([pipe, other] {
        ::close(pipe);
        ::close(other);
    });
    QVERIFY(pipe >= 0 && other >= 0);

    PictureFile reading(dir.filePath(u"pipe"_s));
    // Unbuffered: the read asks for the one byte, not for a buffer's worth.
    QVERIFY(reading.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    std::atomic<bool> read = false;
    std::jthread reader([&] {
        char byte = 0;
        read = reading.read(&byte, 1) == 1;
    });
    // The read is under way once the FIFO's reader waits in it.
    QTest::qWait(100);

    PictureFile opening(opened);
    std::atomic<bool> openReturned = false;
    std::atomic<bool> refused = false;
    std::jthread opener([&] {
        // Not a regular file: refused, once it gets its turn.
        refused = !opening.openRegular();
        openReturned = true;
    });
    // Whatever fails, the read returns and the threads end.
    const auto letGo = qScopeGuard([pipe] { (void)!::write(pipe, "x", 1); });
    if (opened != u"other"_s) {
        QTest::qWait(300);
        QVERIFY(!openReturned);
        QCOMPARE(::write(pipe, "x", 1), 1);
        QTRY_VERIFY_WITH_TIMEOUT(read, 2000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(openReturned, 2000);
    QVERIFY(refused);
}

QTEST_GUILESS_MAIN(PictureFileTest)
#include "picturefile_test.moc"
