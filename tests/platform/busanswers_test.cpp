// SPDX-License-Identifier: MIT
#include "platform.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A listening local socket, named by a path or in the abstract namespace, that accepts
// connections and, when it answers, sends a line back for the first it reads.
class FakeBus
{
public:
    // The bind and the listen are done before this returns, so a client may connect at once; just
    // the accept is left to the thread. The name must fit in sun_path, with one byte to spare when
    // it is abstract.
    FakeBus(const QByteArray &name, bool abstract, bool answer)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // An abstract name starts after a leading zero byte, which the cleared address already
        // holds.
        std::memcpy(address.sun_path + (abstract ? 1 : 0), name.constData(), size_t(name.size()));
        mListener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The length ends with the name: in the abstract namespace further zero bytes would count
        // as part of it, and the client would look for another name.
        const auto length
            = socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + name.size());
        mListening = ::bind(mListener, reinterpret_cast<sockaddr *>(&address), length) == 0
            && ::listen(mListener, 8) == 0;
        if (mListening && answer) {
            // Without this thread a connect still succeeds, as the kernel queues it on the
            // listener, but no line comes back: the stuck case.
            mServer = std::thread([listener = mListener] {
                const int connection = ::accept(listener, nullptr, nullptr);
                if (connection < 0)
                    return;
                char line[256];
                if (::read(connection, line, sizeof line) > 0)
                    (void)::write(connection, "OK 0123\r\n", 9);
                ::close(connection);
            });
        }
    }

    // On Linux the shutdown wakes an accept that still waits, so the join ends even if no client
    // came. The close comes last, while no thread uses the descriptor.
    ~FakeBus()
    {
        ::shutdown(mListener, SHUT_RDWR);
        if (mServer.joinable())
            mServer.join();
        ::close(mListener);
    }

    FakeBus(const FakeBus &) = delete;
    FakeBus &operator=(const FakeBus &) = delete;

    [[nodiscard]] bool listening() const { return mListening; }

private:
    int mListener = -1;
    bool mListening = false;
    std::thread mServer;
};

} // namespace

class BusAnswersTest : public QObject
{
    Q_OBJECT

private slots:
    // Stuck: accepted by the kernel, never answered, as by a daemon stopped or hung.
    void tellsAnsweringFromStuck_data()
    {
        QTest::addColumn<bool>("abstract");
        QTest::addColumn<bool>("answer");
        QTest::newRow("a path, answering") << false << true;
        QTest::newRow("a path, stuck") << false << false;
        QTest::newRow("an abstract name, answering") << true << true;
        QTest::newRow("an abstract name, stuck") << true << false;
    }

    void tellsAnsweringFromStuck()
    {
        QFETCH(bool, abstract);
        QFETCH(bool, answer);
        QTemporaryDir folder;
        // Abstract names are shared across the network namespace, so the process id keeps two runs
        // apart.
        const QByteArray name = abstract
            ? "kivo-test-bus-" + QByteArray::number(::getpid()) + (answer ? "-answering" : "-stuck")
            : QFile::encodeName(folder.filePath(u"bus"_s));
        const FakeBus bus(name, abstract, answer);
        QVERIFY(bus.listening());
        // The guid is a further key of the address; the socket's name ends at the comma.
        const QByteArray address
            = (abstract ? "unix:abstract=" : "unix:path=") + name + ",guid=0123";
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(platform::busAnswers(address, answer ? 10s : 300ms), answer);
        const qint64 elapsed = clock.elapsed();
        // At least the 300 ms asked for, with two seconds to spare for a busy machine.
        if (!answer)
            QVERIFY2(elapsed >= 300 && elapsed < 2300, qPrintable(QString::number(elapsed)));
    }

    // Nothing there to wait on: a connection fails at once, or is not ours to make.
    void whatCannotHoldCountsAsAnswering_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("nothing listens") << QByteArray("unix:path=/nonexistent/kivo-bus");
        QTest::newRow("another transport") << QByteArray("tcp:host=localhost,port=1");
        QTest::newRow("no address") << QByteArray();
        // A Linux sun_path holds 108 bytes, fewer than these.
        QTest::newRow("a path too long for a socket")
            << QByteArray("unix:path=/" + QByteArray(200, 'a'));
    }

    void whatCannotHoldCountsAsAnswering()
    {
        QFETCH(QByteArray, address);
        QVERIFY(platform::busAnswers(address, 10s));
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(BusAnswersTest)
#include "busanswers_test.moc"
