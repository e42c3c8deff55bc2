/*
 * Tests the updater's version comparison, which feed addresses allow a check, and how a check ends
 * against local HTTP servers. FeedServer answers over Qt's event loop with one fixed status and
 * JSON body. EndlessFeedServer uses POSIX sockets on its own thread to send a chunked response
 * that never ends, and deadAddress gives a port with no listener. Each test builds an Updater from
 * a feed URL and a current version and calls start before checking. It then reads the Result
 * carried by the first checkFinished signal.
 */
#include "App/Updater.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <QtTest>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Answers every request on the loopback interface with one fixed response.
class FeedServer : public QObject
{
public:
    // status and body are captured by value, so every connection gets the same bytes after the
    // constructor returns. The socket is the context object of its readyRead slot, so that slot
    // lives only as long as the socket.
    FeedServer(int status, QByteArray body)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this, status, body] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, status, body] {
                // Only a read containing the blank line that ends the request headers gets an
                // answer. The request itself is never inspected.
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                // Content-Length gives the body's byte count, 2 for "{}", and the connection is
                // then closed. The reason phrase X is arbitrary, since HTTP clients go by the
                // status code.
                socket->write("HTTP/1.1 " + QByteArray::number(status) +
                              " X\r\nContent-Type: "
                              "application/json\r\nConnection: close\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        });
        // Listening without a port lets the system pick a free one, which url reads back through
        // serverPort.
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("cannot listen");
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(m_server.serverPort()));
    }

private:
    QTcpServer m_server;
};

// Answers one request on the loopback interface with a response that never
// ends: as fast as the client takes it, or one byte now and then. It runs on
// a thread of its own, so it writes however busy the updater's thread is.
class EndlessFeedServer
{
public:
    // flood sends 64 KiB chunks as fast as the socket accepts them. trickle sends one byte, then
    // sleeps 50 ms.
    enum class Pace { flood, trickle };

    explicit EndlessFeedServer(Pace pace)
    {
        // The zeroed address has port 0, so bind takes a free loopback port, which getsockname
        // then reads back into address.
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
            ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            qFatal("cannot listen");
        m_port = ntohs(address.sin_port);
        // The thread starts last, after m_port is set, and accepts a single client.
        m_thread = std::thread([this, pace] { serve(pace); });
    }
    // Setting m_stop ends both loops at their next check. On Linux, shutting down the listening
    // socket makes an accept still waiting return with an error, so join does not hang when no
    // client ever came.
    ~EndlessFeedServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(m_port)); }
    qint64 sent() const { return m_sent; }

private:
    void serve(Pace pace)
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        // 100'000 microseconds is 100 ms. No blocking recv or send waits longer than that before
        // its loop checks m_stop again.
        const timeval wait{0, 100'000};
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        QByteArray request;
        char buffer[4096];
        // Reads until the headers end, the client closes (n == 0), or stop is asked for. A timeout
        // returns -1 and the loop simply goes round again.
        while (!m_stop && !request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n == 0)
                break;
            if (n > 0)
                request.append(buffer, n);
        }
        // A chunked response without Content-Length only ends with a zero-size chunk, which is
        // never sent, so the client cannot see the body end.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                "Transfer-Encoding: chunked\r\n\r\n";
        ::send(client, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
        // Chunk sizes are hexadecimal: "10000" is 0x10000, 65536 spaces, while trickle's "1"
        // announces a single space.
        const QByteArray chunk = pace == Pace::flood
            ? "10000\r\n" + QByteArray(0x10000, ' ') + "\r\n"
            : QByteArray("1\r\n \r\n");
        while (!m_stop) {
            // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising
            // SIGPIPE in the test process. Timeouts and interrupted calls go round again.
            const ssize_t n = ::send(client, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                break; // the updater closed the connection
            // Only the bytes the kernel actually took are counted. The test thread reads m_sent
            // through the atomic while this thread writes it.
            if (n > 0)
                m_sent += n;
            if (pace == Pace::trickle)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::close(client);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    // Written by the destructor and read by the server thread, hence atomic.
    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_sent = 0;
};

// A loopback address where nothing listens.
QUrl deadAddress()
{
    // Listening takes a free port and closing releases it, so nothing listens there when the URL
    // is returned.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(port));
}

} // namespace

class UpdaterTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // order is the sign of compareVersions(a, b), and the test checks that the reversed call gives
    // -order. Parts compare as numbers, so 1.10 is above 1.9; "1.4" equals "1.4.0", while "2.0.1"
    // is above "2.0".
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("equal") << u"1.4.0"_qs << u"1.4.0"_qs << 0;
        QTest::newRow("missing part") << u"1.4"_qs << u"1.4.0"_qs << 0;
        QTest::newRow("numeric not text") << u"1.10"_qs << u"1.9"_qs << 1;
        QTest::newRow("older") << u"0.9.9"_qs << u"1.0"_qs << -1;
        QTest::newRow("patch") << u"2.0.1"_qs << u"2.0"_qs << 1;
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(Updater::compareVersions(a, b), order);
        QCOMPARE(Updater::compareVersions(b, a), -order);
    }

    void canCheckOnlyWithAWebFeed_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<bool>("canCheck");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("https") << u"https://qel.example/feed.json"_qs << true;
        QTest::newRow("file") << u"file:///etc/passwd"_qs << false;
        QTest::newRow("not an address") << u"feed"_qs << false;
    }
    // Before start, no feed can be checked, whatever its address. After start, of these rows only
    // the https feed can. For the others, a check creates no QNetworkReply child and emits
    // nothing, even after processEvents delivers queued events.
    void canCheckOnlyWithAWebFeed()
    {
        QFETCH(QString, feed);
        QFETCH(bool, canCheck);
        Updater updater(QUrl(feed), u"1.0"_qs);
        QVERIFY(!updater.canCheckForUpdates());
        updater.start();
        QCOMPARE(updater.canCheckForUpdates(), canCheck);
        if (!canCheck) {
            QSignalSpy finished(&updater, &Updater::checkFinished);
            updater.checkForUpdates();
            // No request was made, so no answer can come later either.
            QVERIFY(!updater.findChild<QNetworkReply *>());
            QCoreApplication::processEvents();
            QCOMPARE(finished.count(), 0);
        }
    }

    // The current version is 1.4.0, so "1.4" counts as up to date. Any malformed field fails the
    // whole check, as does status 500 even with a valid body. latest is empty for failures.
    void checkAgainstALoopbackFeed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("latest");
        const QByteArray newer =
            R"x({"latestVersion":"1.5.0","downloadPage":"https://qel.example/get"})x";
        const QByteArray same =
            R"x({"latestVersion":"1.4","downloadPage":"https://qel.example/get"})x";
        const QByteArray older =
            R"x({"latestVersion":"1.3.9","downloadPage":"https://qel.example/get"})x";
        const QByteArray scriptPage =
            R"x({"latestVersion":"9.0","downloadPage":"javascript:alert(1)"})x";
        const QByteArray badVersion =
            R"x({"latestVersion":"latest","downloadPage":"https://qel.example/get"})x";
        // Outcomes go into the table as plain ints, so the column needs no extra metatype.
        const int available = int(Updater::Outcome::updateAvailable);
        const int upToDate = int(Updater::Outcome::upToDate);
        const int failed = int(Updater::Outcome::failed);
        QTest::newRow("newer") << 200 << newer << available << u"1.5.0"_qs;
        QTest::newRow("same") << 200 << same << upToDate << u"1.4"_qs;
        QTest::newRow("older") << 200 << older << upToDate << u"1.3.9"_qs;
        QTest::newRow("not json") << 200 << QByteArray("<html>") << failed << QString();
        QTest::newRow("not a web page") << 200 << scriptPage << failed << QString();
        QTest::newRow("not a version") << 200 << badVersion << failed << QString();
        QTest::newRow("version ending in a line break")
            << 200
            << QByteArray("{\"latestVersion\":\"1.5.0\\n\","
                          "\"downloadPage\":\"https://qel.example/get\"}")
            << failed << QString();
        QTest::newRow("server error") << 500 << newer << failed << QString();
    }
    void checkAgainstALoopbackFeed()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        QFETCH(QString, latest);
        TemporarySettings temporary;
        FeedServer server(status, body);
        Updater updater(server.url(), u"1.4.0"_qs);
        updater.start();
        QSignalSpy finished(&updater, &Updater::checkFinished);
        // Exactly two changes are expected: false when the check begins and true when it finishes.
        QSignalSpy canCheck(&updater, &Updater::canCheckForUpdatesChanged);
        updater.checkForUpdates();
        // No second check while one runs.
        QVERIFY(!updater.canCheckForUpdates());
        // QSignalSpy::wait runs the event loop for up to 10 s, which lets the in-process
        // FeedServer answer.
        QVERIFY(finished.wait(10000));
        const auto result = finished.at(0).at(0).value<Updater::Result>();
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.latestVersion, latest);
        if (result.outcome == Updater::Outcome::failed)
            QVERIFY(!result.errorMessage.isEmpty());
        else
            QCOMPARE(result.downloadPage, QUrl(u"https://qel.example/get"_qs));
        QVERIFY(updater.canCheckForUpdates());
        QCOMPARE(canCheck.count(), 2);
    }

    // A feed that never ends ends the check: one that floods is cut once
    // the bound has arrived, not after it has all been buffered, and one
    // that trickles fails at the check's deadline.
    void endlessFeedEndsTheCheck_data()
    {
        QTest::addColumn<bool>("flood");
        QTest::newRow("flood") << true;
        QTest::newRow("trickle") << false;
    }
    // The flood row gets a 60 s deadline, so finishing inside the 20 s wait can only come from a
    // size bound. The trickle row never goes idle long enough to stall and must fail at its 1 s
    // deadline.
    void endlessFeedEndsTheCheck()
    {
        QFETCH(bool, flood);
        TemporarySettings temporary;
        EndlessFeedServer server(flood ? EndlessFeedServer::Pace::flood
                                       : EndlessFeedServer::Pace::trickle);
        Updater updater(server.url(), u"1.4.0"_qs);
        updater.setCheckDeadline(std::chrono::milliseconds(flood ? 60000 : 1000));
        updater.start();
        QSignalSpy finished(&updater, &Updater::checkFinished);
        updater.checkForUpdates();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.at(0).at(0).value<Updater::Result>().outcome, Updater::Outcome::failed);
        QVERIFY(updater.canCheckForUpdates());
        // What the sockets on the way hold, not hundreds of megabytes.
        QVERIFY2(server.sent() < 32 * 1024 * 1024, qPrintable(QString::number(server.sent())));
    }

    // A refused connection still ends with checkFinished, carrying a failed outcome and a fixed,
    // user-readable message, and checks become possible again.
    void noServerIsReportedNotRaised()
    {
        TemporarySettings temporary;
        Updater updater(deadAddress(), u"1.4.0"_qs);
        updater.start();
        QSignalSpy finished(&updater, &Updater::checkFinished);
        updater.checkForUpdates();
        QVERIFY(finished.wait(10000));
        const auto result = finished.at(0).at(0).value<Updater::Result>();
        QCOMPARE(result.outcome, Updater::Outcome::failed);
        QCOMPARE(
            result.errorMessage,
            u"Nie udało się sprawdzić aktualizacji. Sprawdź połączenie z internetem i spróbuj ponownie."_qs);
        QVERIFY(updater.canCheckForUpdates());
    }
};

// The tests use no widgets, so a QCoreApplication event loop is enough for the sockets, the
// replies and the signal waits.
QTEST_GUILESS_MAIN(UpdaterTest)
#include "tst_updater.moc"
