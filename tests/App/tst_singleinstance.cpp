#include "App/SingleInstance.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

// Run as "--second-launch <socket> <paths...>", this program plays a later
// launch of the application: it hands its paths over and says whether a
// running instance took them.
static int secondLaunch(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    SingleInstance instance(args.at(2));
    return instance.sendToRunningInstance(args.mid(3)) ? 0 : 3;
}

class SingleInstanceTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void laterLaunchHandsItsPathsOver()
    {
        QTemporaryDir dir;
        const QString socket = dir.filePath(u"instance.socket"_qs);
        SingleInstance first(socket);
        QVERIFY(first.listen());
        QSignalSpy received(&first, &SingleInstance::pathsReceived);

        QProcess later;
        later.setWorkingDirectory(dir.path());
        later.start(
            QCoreApplication::applicationFilePath(),
            {u"--second-launch"_qs, socket, u"notes/a.md"_qs, dir.filePath(u"Zażółć b.md"_qs)});
        QVERIFY(received.wait(10000));
        QVERIFY(later.waitForFinished(10000));
        QCOMPARE(later.exitCode(), 0);
        // Relative paths are made absolute in the launching process's folder.
        QCOMPARE(received.at(0).at(0).toStringList(),
                 (QStringList{QDir(dir.path()).filePath(u"notes/a.md"_qs),
                              dir.filePath(u"Zażółć b.md"_qs)}));

        // A launch without paths asks the running instance to come forward.
        later.start(QCoreApplication::applicationFilePath(), {u"--second-launch"_qs, socket});
        QVERIFY(received.wait(10000));
        QVERIFY(later.waitForFinished(10000));
        QCOMPARE(received.at(1).at(0).toStringList(), QStringList());
    }

    void withoutARunningInstanceTheLaunchGoesOn()
    {
        QTemporaryDir dir;
        const QString socket = dir.filePath(u"instance.socket"_qs);
        QProcess launch;
        launch.start(QCoreApplication::applicationFilePath(),
                     {u"--second-launch"_qs, socket, u"a.md"_qs});
        QVERIFY(launch.waitForFinished(10000));
        QCOMPARE(launch.exitCode(), 3);

        // A socket file left by a crashed instance is taken over.
        QFile stale(socket);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance instance(socket);
        QVERIFY(instance.listen());

        // A live socket is never taken over.
        SingleInstance latecomer(socket);
        QVERIFY(!latecomer.listen());
        QSignalSpy received(&instance, &SingleInstance::pathsReceived);
        QVERIFY(latecomer.sendToRunningInstance({u"/x.md"_qs}));
        QVERIFY(received.wait(5000));
    }

    void garbageOnTheSocketIsIgnored()
    {
        QTemporaryDir dir;
        const QString socket = dir.filePath(u"instance.socket"_qs);
        SingleInstance first(socket);
        QVERIFY(first.listen());
        QSignalSpy received(&first, &SingleInstance::pathsReceived);
        QLocalSocket client;
        client.connectToServer(socket);
        QVERIFY(client.waitForConnected(5000));
        client.write("{\"not\": \"a list\"}");
        client.waitForBytesWritten(5000);
        client.disconnectFromServer();
        QTest::qWait(200);
        QCOMPARE(received.count(), 0);
    }
};

int main(int argc, char *argv[])
{
    if (argc >= 3 && std::strcmp(argv[1], "--second-launch") == 0)
        return secondLaunch(argc, argv);
    QCoreApplication app(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
