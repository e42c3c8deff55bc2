#include "App/Updater.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Answers every request on the loopback interface with one fixed response.
class FeedServer : public QObject
{
public:
    FeedServer(int status, QByteArray body)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this, status, body] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, status, body] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 " + QByteArray::number(status) +
                              " X\r\nContent-Type: "
                              "application/json\r\nConnection: close\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        });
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

// A loopback address where nothing listens.
QUrl deadAddress()
{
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
            QCoreApplication::processEvents();
            QCOMPARE(finished.count(), 0);
        }
    }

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
        const int available = int(Updater::Outcome::updateAvailable);
        const int upToDate = int(Updater::Outcome::upToDate);
        const int failed = int(Updater::Outcome::failed);
        QTest::newRow("newer") << 200 << newer << available << u"1.5.0"_qs;
        QTest::newRow("same") << 200 << same << upToDate << u"1.4"_qs;
        QTest::newRow("older") << 200 << older << upToDate << u"1.3.9"_qs;
        QTest::newRow("not json") << 200 << QByteArray("<html>") << failed << QString();
        QTest::newRow("not a web page") << 200 << scriptPage << failed << QString();
        QTest::newRow("not a version") << 200 << badVersion << failed << QString();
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
        QSignalSpy canCheck(&updater, &Updater::canCheckForUpdatesChanged);
        updater.checkForUpdates();
        // No second check while one runs.
        QVERIFY(!updater.canCheckForUpdates());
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

QTEST_GUILESS_MAIN(UpdaterTest)
#include "tst_updater.moc"
