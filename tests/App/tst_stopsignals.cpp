#include "App/StopSignals.h"
#include "Support/TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <unistd.h>

// Run as "--start-up <0|1>", this program plays a start-up step that never
// ends: it prints "heard" for each stop signal it reads, and ends by itself
// after two. With 1 it is starting up.
static int stuckStep(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    StopSignals stopSignals;
    stopSignals.setStartingUp(std::strcmp(argv[2], "1") == 0);
    int heard = 0;
    QObject::connect(&stopSignals, &StopSignals::received, [&heard] {
        ++heard;
        std::printf("heard\n");
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    while (heard < 2) {
        // No event loop: the step only sleeps, cut short by a signal.
        ::usleep(10000);
        stopSignals.readNow();
    }
    return 0;
}

// SIGTERM, SIGHUP and SIGINT reach the program as a Qt signal; while it
// starts up, a second one ends it at once, so no start-up step that never
// ends can keep it alive.
class StopSignalsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // A signal that comes while no event loop runs is read at the next
    // step of the start.
    void aSignalBetweenStepsIsReadAtTheNext()
    {
        StopSignals stopSignals;
        QVERIFY(stopSignals.isListening());
        stopSignals.setStartingUp(true);
        QSignalSpy received(&stopSignals, &StopSignals::received);
        ::raise(SIGHUP);
        stopSignals.readNow();
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().at(0).toInt(), SIGHUP);
    }

    void aSecondSignalEndsOnlyAStartUp_data()
    {
        QTest::addColumn<bool>("startingUp");
        QTest::addColumn<int>("signal");
        QTest::newRow("starting up, SIGTERM") << true << SIGTERM;
        QTest::newRow("starting up, SIGINT") << true << SIGINT;
        QTest::newRow("running, SIGTERM") << false << SIGTERM;
    }
    void aSecondSignalEndsOnlyAStartUp()
    {
        QFETCH(bool, startingUp);
        QFETCH(int, signal);
        QProcess step;
        step.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--start-up"), startingUp ? QStringLiteral("1") : QStringLiteral("0")});
        QVERIFY(step.waitForStarted());
        const auto line = [&step](const QByteArray &expected) {
            return QTest::qWaitFor(
                [&] { return step.canReadLine() && step.readLine() == expected; }, 20000);
        };
        QVERIFY(line("ready\n"));
        ::kill(pid_t(step.processId()), signal);
        QVERIFY(line("heard\n"));
        ::kill(pid_t(step.processId()), signal);
        QVERIFY(step.waitForFinished(20000));
        if (startingUp) {
            QCOMPARE(step.exitStatus(), QProcess::CrashExit);
        } else {
            QCOMPARE(step.exitStatus(), QProcess::NormalExit);
            QCOMPARE(step.exitCode(), 0);
            QVERIFY(line("heard\n"));
        }
    }
};

int main(int argc, char *argv[])
{
    if (argc > 2 && std::strcmp(argv[1], "--start-up") == 0)
        return stuckStep(argc, argv);
    QCoreApplication app(argc, argv);
    StopSignalsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stopsignals.moc"
