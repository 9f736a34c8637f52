// SPDX-License-Identifier: MIT
#include "platform.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// More names than the pipe and the lister's buffer hold together: the lister is still at work
// when the folder first answers.
constexpr int manyNames = 30000;

QByteArray nameOf(int i)
{
    return "a-name-long-enough-to-fill-the-pipe-" + QByteArray::number(i) + ".jpg";
}

bool makeFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return fd >= 0 && ::close(fd) == 0;
}

// The lister child of the calling thread, which forked it.
pid_t listerChild()
{
    QFile children(u"/proc/thread-self/children"_s);
    if (!children.open(QIODevice::ReadOnly))
        return -1;
    return pid_t(children.readAll().trimmed().toInt());
}

platform::FolderEntries readWith(const QString &path, const std::function<void()> &answered)
{
    return platform::readFolder(path, answered, [](QStringView) { return true; });
}

} // namespace

class FolderListerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(mBig.isValid());
        for (int i = 0; i < manyNames; ++i)
            QVERIFY(makeFile(QFile::encodeName(mBig.path()) + '/' + nameOf(i)));
    }

    void listsTheWholeFolder()
    {
        int answers = 0;
        const platform::FolderEntries entries = readWith(mBig.path(), [&answers] { ++answers; });
        QCOMPARE(entries.error, 0);
        QCOMPARE(entries.files.size(), manyNames);
        // Once at the open, and again as the names come.
        QVERIFY2(answers > 1, qPrintable(QString::number(answers)));
    }

    // A lister killed midway has sent part of the list: the read fails, and gives none of it.
    void aListerEndedMidwayIsAnError()
    {
        bool sent = false;
        const platform::FolderEntries entries = readWith(mBig.path(), [&sent] {
            if (!std::exchange(sent, true))
                ::kill(listerChild(), SIGKILL);
        });
        QVERIFY(sent);
        QCOMPARE(entries.error, ECANCELED);
        QVERIFY(entries.files.isEmpty());
        QVERIFY(entries.folders.isEmpty());
    }

    // A lister that stops for a while, as a slow disk does, still gives the whole list.
    void aSlowListerGivesTheWholeList()
    {
        bool stopped = false;
        std::thread resume;
        const platform::FolderEntries entries = readWith(mBig.path(), [&] {
            if (std::exchange(stopped, true))
                return;
            const pid_t child = listerChild();
            ::kill(child, SIGSTOP);
            resume = std::thread([child] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                ::kill(child, SIGCONT);
            });
        });
        resume.join();
        QCOMPARE(entries.error, 0);
        QCOMPARE(entries.files.size(), manyNames);
    }

    void aFolderThatCannotBeOpenedSaysWhy()
    {
        QTemporaryDir dir;
        bool answered = false;
        const platform::FolderEntries entries
            = readWith(dir.filePath(u"missing"_s), [&answered] { answered = true; });
        QCOMPARE(entries.error, ENOENT);
        QVERIFY(!answered);
    }

    // Names that are not valid text keep their bytes, and show which they are; valid ones,
    // U+FFFD among them, are text like any other.
    void fileNamesKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("stray");

        QTest::newRow("ASCII") << QByteArray("picture.jpg") << false;
        QTest::newRow("Japanese") << QByteArray("\xe5\x86\x99\xe7\x9c\x9f.jpg") << false;
        QTest::newRow("U+FFFD itself") << QByteArray("\xef\xbf\xbd.jpg") << false;
        QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.jpg") << true;
        QTest::newRow("a character cut short") << QByteArray("\xe5\x86.jpg") << true;
        QTest::newRow("an overlong slash") << QByteArray("a\xc0\xaf.jpg") << true;
        QTest::newRow("an encoded surrogate") << QByteArray("\xed\xa0\x80.jpg") << true;
        QTest::newRow("valid after a stray byte") << QByteArray("\xff\xe5\x86\x99.jpg") << true;
    }

    void fileNamesKeepTheirBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, stray);

        const QString name = platform::decodeFileName(bytes);
        QCOMPARE(platform::holdsStrayBytes(name), stray);
        QCOMPARE(platform::encodeFileName(name), bytes);
        if (!stray)
            QCOMPARE(name, QString::fromUtf8(bytes));

        // Listed, the name is the same, and opens the file.
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + bytes;
        QVERIFY(makeFile(path));
        // Qt's own removal would not find it.
        const auto removed = qScopeGuard([&path] { ::unlink(path.constData()); });
        const platform::FolderEntries entries = readWith(dir.path(), [] {});
        QCOMPARE(entries.files, QStringList { name });
        QFile file(dir.path() + u'/' + name);
        QVERIFY(platform::openRegularFile(file));
    }

private:
    QTemporaryDir mBig;
};

QTEST_GUILESS_MAIN(FolderListerTest)
#include "folderlister_test.moc"
