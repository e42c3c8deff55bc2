#include "App/LaunchGate.h"
#include "App/LaunchPrompts.h"
#include "App/SingleInstance.h"
#include "Store/Model/Schema/StoreLock.h"
#include "Support/LaunchGateProbe.h"
#include "Support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <signal.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// What a launch showed, in order.
class RecordingPrompts : public LaunchPrompts
{
public:
    QStringList shown;
    // What the user does when the notice shows.
    std::function<void()> onWaiting;
    void showWaiting() override
    {
        shown.append(QStringLiteral("waiting"));
        if (onWaiting)
            onWaiting();
    }
    void hideWaiting() override { shown.append(QStringLiteral("hidden")); }
    void showNotAnswering(HandedOver handedOver) override
    {
        const char *const held[] = {"nothing", "window request", "files"};
        shown.append(QStringLiteral("not answering, it holds: ") +
                     QLatin1String(held[int(handedOver)]));
    }
    void showUnguarded(const QString &lockPath, const QString &reason) override
    {
        shown.append(QStringLiteral("unguarded %1: %2").arg(lockPath, reason));
    }
};

// Short waits, so that a test that waits for nothing ends soon.
LaunchGate::Timing quick(std::chrono::milliseconds giveUpAfter)
{
    return LaunchGate::Timing{150ms, giveUpAfter, 50ms};
}

} // namespace

// Run as "--hold-store <store> <socket>", this program plays a running
// instance: it holds the store, listens and prints each list of paths it
// is handed, until it is ended.
static int holdStore(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    StoreLock lock(args.at(2));
    if (lock.tryLock() != StoreLock::State::held)
        return 2;
    SingleInstance instance(args.at(3));
    if (!instance.listen())
        return 3;
    QObject::connect(&instance, &SingleInstance::pathsReceived, [](const QStringList &paths) {
        std::printf("received %s\n", qPrintable(paths.join(QLatin1Char(' '))));
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

// Run as "--launch <store> <socket> <others> <path>", it plays a launch:
// the exit code is the outcome (10 + its number). A launch that opens the
// store stays as the running instance until it has taken the paths of the
// <others> launches.
static int launch(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    StoreLock lock(args.at(2));
    RecordingPrompts prompts;
    SingleInstance instance(args.at(3));
    LaunchGate gate(lock, instance, args.mid(5), prompts, quick(20s));
    const LaunchGate::Outcome outcome = gate.decide();
    if (outcome == LaunchGate::Outcome::openStore) {
        if (!instance.listen())
            return 3;
        int others = args.at(4).toInt();
        QObject::connect(&instance, &SingleInstance::pathsReceived, &app, [&] {
            if (--others == 0)
                app.quit();
        });
        // Only a launch lost altogether leaves it waiting this long.
        QTimer::singleShot(120000, &app, &QCoreApplication::quit);
        app.exec();
    }
    return 10 + int(outcome);
}

// A launch opens the notes store only when no running instance has it;
// otherwise it hands its files over, waiting for a busy instance, and
// never opens the store beside it.
class LaunchGateTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;

    QString store() const { return m_dir->filePath(QStringLiteral("qelFolian.sqlite")); }
    QString socket() const { return m_dir->filePath(QStringLiteral("instance.socket")); }

    // A running instance in a process of its own, once it listens.
    QProcess *startInstance() { return startInstance(store(), socket()); }
    QProcess *startInstance(const QString &storePath, const QString &socketName)
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess *instance = m_processes.back().get();
        instance->start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--hold-store"), storePath, socketName});
        if (!QTest::qWaitFor(
                [&] { return instance->canReadLine() && instance->readLine() == "ready\n"; },
                20000))
            qFatal("the instance did not start");
        return instance;
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup()
    {
        for (const auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                ::kill(pid_t(process->processId()), SIGCONT);
                process->kill();
                process->waitForFinished(5000);
            }
        }
        m_processes.clear();
        m_dir.reset();
    }

    void withoutARunningInstanceTheStoreIsOpened()
    {
        StoreLock lock(store());
        RecordingPrompts prompts;
        SingleInstance here(socket());
        LaunchGate gate(lock, here, {}, prompts, quick(2s));
        QCOMPARE(gate.decide(), LaunchGate::Outcome::openStore);
        QVERIFY(lock.isHeld());
        QVERIFY(QFileInfo::exists(StoreLock::lockPath(store())));
        QCOMPARE(prompts.shown, QStringList());
        // No store path at all: the store's own opening reports that.
        StoreLock none{QString()};
        QCOMPARE(none.tryLock(), StoreLock::State::unavailable);
    }

    // A store held by a running instance is never taken over, however
    // long ago it was taken; the files go to that instance.
    void aRunningInstanceTakesTheFiles()
    {
        QProcess *instance = startInstance();
        StoreLock lock(store());
        RecordingPrompts prompts;
        SingleInstance here(socket());
        LaunchGate gate(lock, here, {QStringLiteral("/notes/a.md")}, prompts,
                        LaunchGate::Timing{10s, 20s, 50ms});
        QCOMPARE(gate.decide(), LaunchGate::Outcome::handedOver);
        QVERIFY(!lock.isHeld());
        QTRY_VERIFY(instance->canReadLine());
        QCOMPARE(instance->readLine(), QByteArray("received /notes/a.md\n"));
        QCOMPARE(lock.tryLock(), StoreLock::State::heldElsewhere);
    }

    // The running instance does not answer (stopped here; a long save or
    // a slow disk alike): the launch says it waits, waits longer than a
    // moment, and takes the answer when it comes; when none comes, it says
    // so and ends, the store never opened.
    void aStoppedInstanceIsWaitedFor_data()
    {
        QTest::addColumn<int>("resumeAfterMs");
        QTest::addColumn<int>("giveUpAfterMs");
        QTest::addColumn<bool>("userStops");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("paths");
        const QStringList file{QStringLiteral("/notes/b.md")};
        QTest::newRow("answers after a while")
            << 1500 << 20000 << false << int(LaunchGate::Outcome::handedOver)
            << QStringList{"waiting", "hidden"} << file;
        QTest::newRow("never answers")
            << -1 << 4000 << false << int(LaunchGate::Outcome::notAnswering)
            << QStringList{"waiting", "hidden", "not answering, it holds: files"} << file;
        QTest::newRow("never answers, a launch without files")
            << -1 << 4000 << false << int(LaunchGate::Outcome::notAnswering)
            << QStringList{"waiting", "hidden", "not answering, it holds: window request"}
            << QStringList();
        QTest::newRow("the user stops waiting")
            << -1 << 20000 << true << int(LaunchGate::Outcome::stopped)
            << QStringList{"waiting", "hidden"} << file;
    }
    void aStoppedInstanceIsWaitedFor()
    {
        QFETCH(int, resumeAfterMs);
        QFETCH(int, giveUpAfterMs);
        QFETCH(bool, userStops);
        QFETCH(int, outcome);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, paths);
        QProcess *instance = startInstance();
        const pid_t pid = pid_t(instance->processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);

        StoreLock lock(store());
        RecordingPrompts prompts;
        // What the launch had shown when the instance was resumed, or half
        // way to giving up: it was still waiting then only if it had said so
        // and nothing more.
        QStringList shownMeanwhile;
        QTimer meanwhile;
        meanwhile.setSingleShot(true);
        meanwhile.setTimerType(Qt::PreciseTimer);
        connect(&meanwhile, &QTimer::timeout, this, [&] {
            shownMeanwhile = prompts.shown;
            if (resumeAfterMs >= 0)
                ::kill(pid, SIGCONT);
        });
        if (resumeAfterMs >= 0)
            meanwhile.start(resumeAfterMs);
        else if (!userStops)
            meanwhile.start(giveUpAfterMs / 2);
        SingleInstance here(socket());
        LaunchGate gate(lock, here, paths, prompts,
                        quick(std::chrono::milliseconds(giveUpAfterMs)));
        if (userStops)
            prompts.onWaiting = [&gate] { gate.stopWaiting(); };
        QElapsedTimer deciding;
        deciding.start();
        QCOMPARE(int(gate.decide()), outcome);
        QVERIFY(!lock.isHeld());
        QCOMPARE(prompts.shown, shown);
        if (!userStops)
            QCOMPARE(shownMeanwhile, QStringList{QStringLiteral("waiting")});
        // It gave up no sooner than it was told to.
        if (outcome == int(LaunchGate::Outcome::notAnswering))
            QVERIFY(deciding.elapsed() >= giveUpAfterMs);
        if (resumeAfterMs >= 0) {
            QTRY_VERIFY(instance->canReadLine());
            QCOMPARE(instance->readLine(), QByteArray("received /notes/b.md\n"));
        }
        if (resumeAfterMs < 0) {
            // Still stopped, it still holds the store.
            QCOMPARE(lock.tryLock(), StoreLock::State::heldElsewhere);
        }
        if (outcome == int(LaunchGate::Outcome::notAnswering)) {
            // Woken, it takes what the launch that gave up on it said it holds.
            QCOMPARE(::kill(pid, SIGCONT), 0);
            QTRY_VERIFY_WITH_TIMEOUT(instance->canReadLine(), 20000);
            QCOMPARE(instance->readLine(),
                     QByteArray("received ") + paths.join(u' ').toUtf8() + '\n');
        }
    }

    // No lock can be made beside the store (a read-only or full data
    // folder): the socket keeps the store to one instance. The first
    // launch opens it and listens; a later one, with or without a lock,
    // hands its files to it instead of opening the store beside it.
    void withoutALockTheSocketKeepsOneInstance()
    {
        const QString lockless = m_dir->filePath(QStringLiteral("missing/qelFolian.sqlite"));
        StoreLock firstLock(lockless);
        RecordingPrompts prompts;
        SingleInstance first(socket());
        QStringList received;
        connect(&first, &SingleInstance::pathsReceived, this,
                [&](const QStringList &paths) { received += paths; });
        LaunchGate firstGate(firstLock, first, {}, prompts, quick(20s));
        QCOMPARE(firstGate.decide(), LaunchGate::Outcome::openStore);
        QVERIFY(!firstLock.isHeld());

        StoreLock secondLock(lockless);
        SingleInstance second(socket());
        LaunchGate secondGate(secondLock, second, {QStringLiteral("/notes/d.md")}, prompts,
                              quick(20s));
        QCOMPARE(secondGate.decide(), LaunchGate::Outcome::handedOver);

        // The folder takes a lock again, while the first still runs.
        StoreLock thirdLock(store());
        SingleInstance third(socket());
        LaunchGate thirdGate(thirdLock, third, {QStringLiteral("/notes/e.md")}, prompts,
                             quick(20s));
        QCOMPARE(thirdGate.decide(), LaunchGate::Outcome::handedOver);
        QTRY_COMPARE(received, (QStringList{"/notes/d.md", "/notes/e.md"}));
        QVERIFY(!prompts.shown.contains(QStringLiteral("not answering")));

        // With neither a lock nor a socket, nothing could keep a second
        // launch out: the store is not opened, and the launch says which
        // lock file it could not use and why.
        prompts.shown.clear();
        StoreLock noLock(lockless);
        SingleInstance noSocket{QString()};
        LaunchGate bare(noLock, noSocket, {}, prompts, quick(2s));
        QCOMPARE(bare.decide(), LaunchGate::Outcome::unguarded);
        QCOMPARE(prompts.shown,
                 QStringList{QStringLiteral("unguarded %1: %2")
                                 .arg(StoreLock::lockPath(lockless), noLock.unavailableReason())});
    }

    // Whatever is left in the lock file's place, no launch is kept out
    // while nothing runs: a file is locked as it is; where no file can be
    // locked, the socket keeps the store to this launch.
    void whatIsLeftInTheLockFilesPlaceNeverKeepsALaunchOut_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("locked");
        QTest::newRow("empty file") << "empty" << true;
        QTest::newRow("garbage") << "garbage" << true;
        QTest::newRow("folder") << "folder" << false;
    }
    void whatIsLeftInTheLockFilesPlaceNeverKeepsALaunchOut()
    {
        QFETCH(QString, left);
        QFETCH(bool, locked);
        const QString lockPath = StoreLock::lockPath(store());
        if (left == "folder") {
            QVERIFY(QDir().mkdir(lockPath));
        } else {
            QFile file(lockPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(left == "garbage" ? QByteArray("\x01\x02 not a lock") : QByteArray());
        }
        StoreLock lock(store());
        RecordingPrompts prompts;
        SingleInstance here(socket());
        LaunchGate gate(lock, here, {}, prompts, quick(3s));
        QCOMPARE(gate.decide(), LaunchGate::Outcome::openStore);
        QCOMPARE(lock.isHeld(), locked);
        QCOMPARE(prompts.shown, QStringList());

        // A second launch on the store defers to this one either way.
        StoreLock secondLock(store());
        SingleInstance second(socket());
        LaunchGate secondGate(secondLock, second, {QStringLiteral("/notes/f.md")}, prompts,
                              quick(20s));
        QSignalSpy received(&here, &SingleInstance::pathsReceived);
        QCOMPARE(secondGate.decide(), LaunchGate::Outcome::handedOver);
        QTRY_COMPARE(received.count(), 1);
    }

    // Two data folders, two stores, one program on each: a launch hands
    // its files to the program of its own store only, and opens a store
    // that no program has, whatever runs on the other.
    void aLaunchDefersOnlyToItsOwnStore()
    {
        QTemporaryDir runtime;
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0700) == 0);
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([&] {
            if (oldRuntime.isNull())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", oldRuntime);
        });
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("one/qel Folian")));
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("two/qel Folian")));
        const QString one = m_dir->filePath(QStringLiteral("one/qel Folian/qelFolian.sqlite"));
        const QString two = m_dir->filePath(QStringLiteral("two/qel Folian/qelFolian.sqlite"));
        QProcess *first = startInstance(one, SingleInstance::defaultServerName(one));

        RecordingPrompts prompts;
        StoreLock lock(two);
        SingleInstance here(SingleInstance::defaultServerName(two));
        LaunchGate gate(lock, here, {QStringLiteral("/notes/two.md")}, prompts, quick(5s));
        QCOMPARE(gate.decide(), LaunchGate::Outcome::openStore);
        QVERIFY(lock.isHeld());
        QCOMPARE(prompts.shown, QStringList());

        // The first store, named through a link to its folder, is the
        // first program's.
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("one")),
                            m_dir->filePath(QStringLiteral("link"))));
        const QString linked = m_dir->filePath(QStringLiteral("link/qel Folian/qelFolian.sqlite"));
        StoreLock firstsLock(linked);
        SingleInstance firsts(SingleInstance::defaultServerName(linked));
        LaunchGate toFirst(firstsLock, firsts, {QStringLiteral("/notes/one.md")}, prompts,
                           quick(20s));
        QCOMPARE(toFirst.decide(), LaunchGate::Outcome::handedOver);
        QTRY_VERIFY(first->canReadLine());
        QCOMPARE(first->readLine(), QByteArray("received /notes/one.md\n"));
    }

    // A lock left by an instance that ended without giving it back (killed,
    // crashed) is taken over at once.
    void theLockOfAnEndedInstanceIsTakenOver()
    {
        QProcess *instance = startInstance();
        instance->kill();
        QVERIFY(instance->waitForFinished(5000));
        QVERIFY(QFileInfo::exists(StoreLock::lockPath(store())));
        StoreLock lock(store());
        RecordingPrompts prompts;
        SingleInstance here(socket());
        LaunchGate gate(lock, here, {}, prompts, quick(5s));
        QCOMPARE(gate.decide(), LaunchGate::Outcome::openStore);
        QVERIFY(lock.isHeld());
        QCOMPARE(prompts.shown, QStringList());
    }

    // An instance that ends while a launch waits for it leaves the store
    // to that launch.
    void aLaunchThatWaitsTakesTheStoreWhenTheInstanceEnds()
    {
        QProcess *instance = startInstance();
        const pid_t pid = pid_t(instance->processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QTimer::singleShot(800, this, [instance] { instance->kill(); });
        StoreLock lock(store());
        RecordingPrompts prompts;
        SingleInstance here(socket());
        LaunchGate gate(lock, here, {QStringLiteral("/notes/c.md")}, prompts, quick(20s));
        QCOMPARE(gate.decide(), LaunchGate::Outcome::openStore);
        QVERIFY(lock.isHeld());
    }

    // An instance that takes the files and ends at once (its user quits
    // it) gives its lock back while its answer still waits unread at the
    // launch, and the launch's retry comes first: the launch takes the
    // answer and never opens the store with the files the instance took.
    void filesTakenByAnInstanceThatEndsAreNotOpenedAgain()
    {
        auto instanceLock = std::make_unique<StoreLock>(store());
        QCOMPARE(instanceLock->tryLock(), StoreLock::State::held);
        SingleInstance instance(socket());
        QVERIFY(instance.listen());
        StoreLock lock(store());
        RecordingPrompts prompts;
        SingleInstance here(socket());
        // The launch's own timers never retry here: the test retries for
        // it, once, at the moment the instance has ended.
        LaunchGate gate(lock, here, {QStringLiteral("/notes/g.md")}, prompts,
                        LaunchGate::Timing{1h, 20s, 1h});
        QStringList received;
        bool ended = false;
        connect(&instance, &SingleInstance::pathsReceived, this, [&](const QStringList &paths) {
            received += paths;
            // It has answered; now its lock and its socket are gone, as
            // when its process ends.
            instanceLock.reset();
            ended = QLocalServer::removeServer(socket());
            LaunchGateProbe::retryNow(gate);
        });
        QCOMPARE(gate.decide(), LaunchGate::Outcome::handedOver);
        QVERIFY(ended);
        QCOMPARE(received, QStringList{QStringLiteral("/notes/g.md")});
        QVERIFY(!lock.isHeld());
        QCOMPARE(prompts.shown, QStringList{QStringLiteral("hidden")});
    }

    // Launches started together on one store: one opens it, the others
    // hand their files to it. Never two.
    void launchesAtOnceNeverBothOpenTheStore()
    {
        for (int round = 0; round < 3; ++round) {
            m_dir = std::make_unique<QTemporaryDir>();
            std::vector<std::unique_ptr<QProcess>> launches;
            for (int i = 0; i < 3; ++i) {
                launches.push_back(std::make_unique<QProcess>());
                launches.back()->start(QCoreApplication::applicationFilePath(),
                                       {QStringLiteral("--launch"), store(), socket(),
                                        QStringLiteral("2"), QStringLiteral("/notes/%1.md").arg(i)});
            }
            QList<int> outcomes;
            for (const auto &process : launches) {
                QVERIFY(process->waitForFinished(150000));
                outcomes.append(process->exitCode() - 10);
            }
            std::sort(outcomes.begin(), outcomes.end());
            QCOMPARE(outcomes, (QList<int>{int(LaunchGate::Outcome::openStore),
                                           int(LaunchGate::Outcome::handedOver),
                                           int(LaunchGate::Outcome::handedOver)}));
        }
    }
};

int main(int argc, char *argv[])
{
    if (argc >= 4 && std::strcmp(argv[1], "--hold-store") == 0)
        return holdStore(argc, argv);
    if (argc >= 5 && std::strcmp(argv[1], "--launch") == 0)
        return launch(argc, argv);
    QCoreApplication app(argc, argv);
    LaunchGateTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_launchgate.moc"
