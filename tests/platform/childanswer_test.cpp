// SPDX-License-Identifier: MIT
#include "platform.h"

#include <QElapsedTimer>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <csignal>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class ChildAnswerTest : public QObject
{
    Q_OBJECT

private slots:
    // More than a pipe holds, so the answer comes in many pieces while the child still writes.
    void givesWhatTheWorkReturned()
    {
        QByteArray expected(qsizetype(3) * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < expected.size(); ++i)
            expected[i] = char(i * 7 % 251);
        const platform::ChildAnswer answer
            = platform::answerInChild([&expected] { return expected; }, 10s, u"/a"_s);
        QCOMPARE(answer.error, 0);
        QCOMPARE(answer.bytes, expected);

        const platform::ChildAnswer empty
            = platform::answerInChild([] { return QByteArray(); }, 10s, u"/a"_s);
        QCOMPARE(empty.error, 0);
        QVERIFY(empty.bytes.isEmpty());
    }

    // What the child changes stays in the child.
    void runsInAProcessOfItsOwn()
    {
        int changed = 0;
        const platform::ChildAnswer answer = platform::answerInChild(
            [&changed] {
                changed = 1;
                return QByteArray::number(::getpid());
            },
            10s, u"/a"_s);
        QCOMPARE(answer.error, 0);
        QVERIFY(answer.bytes.toInt() != ::getpid());
        QCOMPARE(changed, 0);
    }

    // What a child that ended midway sent is no answer.
    void childThatEndsMidwayGivesNoAnswer_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("killed") << true;
        QTest::newRow("failing") << false;
    }

    void childThatEndsMidwayGivesNoAnswer()
    {
        QFETCH(bool, killed);
        const platform::ChildAnswer answer = platform::answerInChild(
            [killed] {
                (void)::write(3, "part", 4);
                if (killed)
                    ::raise(SIGKILL);
                ::_exit(3);
                return QByteArray();
            },
            10s, u"/a"_s);
        QCOMPARE(answer.error, ECANCELED);
        QVERIFY(answer.bytes.isEmpty());
    }

    // A child that does not answer, having written part of its answer or nothing, is given up at
    // the deadline; until it is done, the same key fails at once, and other keys are read.
    void givesUpAtTheDeadline_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("nothing written") << QByteArray();
        QTest::newRow("part written") << QByteArray("part");
    }

    void givesUpAtTheDeadline()
    {
        QFETCH(QByteArray, written);
        const QString key = u"/stuck/"_s + QTest::currentDataTag();
        QElapsedTimer clock;
        clock.start();
        const platform::ChildAnswer answer = platform::answerInChild(
            [&written] {
                if (!written.isEmpty())
                    (void)::write(3, written.constData(), size_t(written.size()));
                ::usleep(1'500'000);
                return QByteArray("late");
            },
            300ms, key);
        qint64 elapsed = clock.elapsed();
        QCOMPARE(answer.error, ETIMEDOUT);
        QVERIFY(answer.bytes.isEmpty());
        QVERIFY2(elapsed >= 300 && elapsed < 1300, qPrintable(QString::number(elapsed)));

        clock.restart();
        const platform::ChildAnswer held
            = platform::answerInChild([] { return QByteArray("here"); }, 10s, key);
        elapsed = clock.elapsed();
        QCOMPARE(held.error, ETIMEDOUT);
        QVERIFY2(elapsed < 200, qPrintable(QString::number(elapsed)));

        const platform::ChildAnswer other
            = platform::answerInChild([] { return QByteArray("here"); }, 10s, u"/other"_s);
        QCOMPARE(other.error, 0);
        QCOMPARE(other.bytes, QByteArray("here"));

        // Once the child left behind is done, the key is read again.
        QTRY_COMPARE_WITH_TIMEOUT(
            platform::answerInChild([] { return QByteArray("again"); }, 10s, key).bytes,
            QByteArray("again"), 5000);
    }
};

QTEST_GUILESS_MAIN(ChildAnswerTest)
#include "childanswer_test.moc"
