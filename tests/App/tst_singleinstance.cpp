#include "App/InstanceHandover.h"
#include "App/SingleInstance.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr uid_t nobody = 65534;

// A folder is private when it is this user's and closed to everyone else.
bool isPrivateFolder(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

void makeFolder(const QString &path, const QString &state)
{
    QVERIFY(QDir().mkpath(path));
    const QByteArray native = QFile::encodeName(path);
    QCOMPARE(::chmod(native.constData(), state == "open" ? 0777 : 0700), 0);
    if (state == "foreign")
        QCOMPARE(::chown(native.constData(), nobody, nobody), 0);
}

// Runs `work` in a child process as the user "nobody" and returns its pid;
// the child ends with what `work` returns. Only plain system calls may be
// used in `work`.
pid_t runAsNobody(const std::function<int()> &work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(100);
        ::_exit(work());
    }
    return pid;
}

int exitCodeOf(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

sockaddr_un socketAddress(const QByteArray &path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(),
                std::min<size_t>(size_t(path.size()), sizeof address.sun_path - 1));
    return address;
}

// Hands the paths over as a later launch does; true when the running
// instance said it took them.
bool handOver(const QString &socket, const QStringList &paths,
              std::chrono::milliseconds timeout = 3000ms)
{
    InstanceHandover handover(socket, paths);
    QSignalSpy finished(&handover, &InstanceHandover::finished);
    handover.start(timeout);
    if (finished.isEmpty() && !finished.wait(int(timeout.count()) + 5000))
        return false;
    return finished.first().first().toBool();
}

} // namespace

// Run as "--second-launch <socket> <paths...>", this program plays a later
// launch of the application: it hands its paths over and says whether a
// running instance took them.
static int secondLaunch(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    return handOver(args.at(2), args.mid(3)) ? 0 : 3;
}

// The paths of a launch that hands over many files (a whole folder chosen
// in a file manager): more than a megabyte of them.
static QStringList manyPaths(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(QStringLiteral("/home/someone/Dokumenty/notatki z wyjazdu/dzień %1/notatka.md")
                         .arg(i, 5, 10, QLatin1Char('0')));
    return paths;
}

// Run as "--second-launch-many <socket> <count>": a later launch with that
// many paths.
static int secondLaunchWithMany(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    return handOver(args.at(2), manyPaths(args.at(3).toInt())) ? 0 : 3;
}

class SingleInstanceTest : public QObject
{
    Q_OBJECT

    // Plays a later launch in a process of its own (the running instance
    // answers from this process's event loop) and returns its exit code:
    // 0 when its paths were handed over.
    static int launchLater(const QString &socket, const QStringList &paths)
    {
        QProcess later;
        QSignalSpy finished(&later, &QProcess::finished);
        later.start(QCoreApplication::applicationFilePath(),
                    QStringList{u"--second-launch"_qs, socket} + paths);
        if (!finished.wait(20000))
            return -1;
        return later.exitCode();
    }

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
        // The launch may have ended while the signal was awaited.
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, 10000);
        QCOMPARE(later.exitCode(), 0);
        // Relative paths are made absolute in the launching process's folder.
        QCOMPARE(received.at(0).at(0).toStringList(),
                 (QStringList{QDir(dir.path()).filePath(u"notes/a.md"_qs),
                              dir.filePath(u"Zażółć b.md"_qs)}));

        // A launch without paths asks the running instance to come forward.
        later.start(QCoreApplication::applicationFilePath(), {u"--second-launch"_qs, socket});
        QVERIFY(received.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, 10000);
        QCOMPARE(received.at(1).at(0).toStringList(), QStringList());
    }

    // However many paths a launch has, all of them arrive, in order, and
    // the launch ends as handed over only then.
    void everyPathOfALongListArrives()
    {
        QTemporaryDir dir;
        const QString socket = dir.filePath(u"instance.socket"_qs);
        SingleInstance first(socket);
        QVERIFY(first.listen());
        QSignalSpy received(&first, &SingleInstance::pathsReceived);
        constexpr int count = 20000;
        QVERIFY(manyPaths(count).join(QLatin1Char(' ')).toUtf8().size() > 1024 * 1024);

        QProcess later;
        later.start(QCoreApplication::applicationFilePath(),
                    {u"--second-launch-many"_qs, socket, QString::number(count)});
        QVERIFY(received.wait(30000));
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, 30000);
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), manyPaths(count));
    }

    // An instance that takes the connection but never says it has the
    // paths (busy, or refusing them) has not taken them: the launch goes on
    // and opens its files itself.
    void unansweredLaunchIsNotHandedOver()
    {
        QTemporaryDir dir;
        const QString socket = dir.filePath(u"instance.socket"_qs);
        QLocalServer silent;
        QVERIFY(silent.listen(socket));
        SingleInstance launch(socket);
        QVERIFY(!handOver(socket, {u"/a.md"_qs}, 300ms));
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
        QCOMPARE(launchLater(socket, {u"/x.md"_qs}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
    }

    // The socket's folder is one only this user can enter, whoever made a
    // folder of that name first; with none such there is no socket at all.
    void socketFolderIsPrivate_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        QTest::newRow("private runtime folder") << "private"
                                                << "absent"
                                                << "runtime";
        QTest::newRow("runtime folder open to others") << "open"
                                                       << "absent"
                                                       << "fallback";
        QTest::newRow("runtime folder of another user") << "foreign"
                                                        << "absent"
                                                        << "fallback";
        QTest::newRow("fallback folder open to others") << "open"
                                                        << "open"
                                                        << "none";
        QTest::newRow("fallback folder of another user") << "open"
                                                         << "foreign"
                                                         << "none";
        QTest::newRow("private fallback folder") << "open"
                                                 << "private"
                                                 << "fallback";
    }

    void socketFolderIsPrivate()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        if ((runtime == "foreign" || fallback == "foreign") && ::geteuid() != 0)
            QSKIP("making a folder of another user needs root");

        QTemporaryDir temporary;
        QVERIFY(::chmod(QFile::encodeName(temporary.path()).constData(), 0755) == 0);
        const QByteArray oldTemporary = qgetenv("TMPDIR");
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([&] {
            qputenv("TMPDIR", oldTemporary);
            if (oldRuntime.isNull())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", oldRuntime);
        });
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        const QString fallbackFolder =
            temporary.filePath(QStringLiteral("qel-folian-%1").arg(::geteuid()));
        QString runtimeFolder;
        if (runtime == "private") {
            runtimeFolder = temporary.filePath("runtime");
            makeFolder(runtimeFolder, runtime);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder));
        } else {
            // Unset: the runtime folder is one in the temporary folder, which
            // anybody could have made before.
            qunsetenv("XDG_RUNTIME_DIR");
            const QString userName = qEnvironmentVariable("USER", "root");
            makeFolder(temporary.filePath("runtime-" + userName), runtime);
            if (::geteuid() == 0)
                makeFolder(temporary.filePath("runtime-root"), runtime);
        }
        if (fallback != "absent")
            makeFolder(fallbackFolder, fallback);

        const QString name =
            SingleInstance::defaultServerName(temporary.filePath(QStringLiteral("store.sqlite")));
        if (expected == "none") {
            QCOMPARE(name, QString());
            QVERIFY(!SingleInstance(name).listen());
            return;
        }
        QCOMPARE(QFileInfo(name).absolutePath(),
                 expected == "runtime" ? runtimeFolder : fallbackFolder);
        QVERIFY(isPrivateFolder(QFileInfo(name).absolutePath()));
    }

    // Each store has a socket of its own, whichever way its path is
    // written, and one that fits a socket's address: a runtime folder too
    // deep for it leaves the socket to the temporary folder.
    void eachStoreHasASocketOfItsOwn()
    {
        QTemporaryDir temporary;
        const QByteArray oldTemporary = qgetenv("TMPDIR");
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([&] {
            qputenv("TMPDIR", oldTemporary);
            if (oldRuntime.isNull())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", oldRuntime);
        });
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        const QString runtime = temporary.filePath(u"runtime"_qs);
        makeFolder(runtime, u"private"_qs);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        QVERIFY(QDir(temporary.path()).mkpath(u"one/qel Folian"_qs));
        QVERIFY(QDir(temporary.path()).mkpath(u"two/qel Folian"_qs));
        QVERIFY(QFile::link(temporary.filePath(u"one"_qs), temporary.filePath(u"link"_qs)));
        const QString one = temporary.filePath(u"one/qel Folian/qelFolian.sqlite"_qs);

        const QString name = SingleInstance::defaultServerName(one);
        QCOMPARE(QFileInfo(name).absolutePath(), runtime);
        QVERIFY(name !=
                SingleInstance::defaultServerName(
                    temporary.filePath(u"two/qel Folian/qelFolian.sqlite"_qs)));
        QCOMPARE(SingleInstance::defaultServerName(
                     temporary.filePath(u"link/qel Folian/../qel Folian/qelFolian.sqlite"_qs)),
                 name);
        // Made meanwhile, the store keeps its socket.
        QFile store(one);
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.close();
        QCOMPARE(SingleInstance::defaultServerName(one), name);

        const QString deep = runtime + u'/' + QString(100, u'r');
        makeFolder(deep, u"private"_qs);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));
        const QString fallback = SingleInstance::defaultServerName(one);
        QCOMPARE(QFileInfo(fallback).absolutePath(),
                 temporary.filePath(QStringLiteral("qel-folian-%1").arg(::geteuid())));
        QCOMPARE(QFileInfo(fallback).fileName(), QFileInfo(name).fileName());
        SingleInstance instance(fallback);
        QVERIFY(instance.listen());
    }

    // A launch that connects and sends nothing is closed after the deadline,
    // and one past the bound at once; the instance keeps its socket.
    void silentConnectionsAreClosed_data()
    {
        QTest::addColumn<int>("bound");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<int>("clients");
        QTest::addColumn<int>("closed");
        QTest::newRow("past the deadline") << 16 << 300 << 3 << 3;
        QTest::newRow("past the bound") << 4 << 600000 << 10 << 6;
    }

    void silentConnectionsAreClosed()
    {
        QFETCH(int, bound);
        QFETCH(int, deadlineMs);
        QFETCH(int, clients);
        QFETCH(int, closed);
        QTemporaryDir dir;
        const QString socket = dir.filePath(u"instance.socket"_qs);
        SingleInstance first(socket);
        first.setConnectionLimits(bound, std::chrono::milliseconds(deadlineMs));
        QVERIFY(first.listen());

        std::vector<std::unique_ptr<QLocalSocket>> silent;
        for (int i = 0; i < clients; ++i) {
            silent.push_back(std::make_unique<QLocalSocket>());
            silent.back()->connectToServer(socket);
            QVERIFY(silent.back()->waitForConnected(5000));
        }
        const auto closedCount = [&] {
            int count = 0;
            for (const auto &client : silent)
                count += client->state() == QLocalSocket::UnconnectedState ? 1 : 0;
            return count;
        };
        QTRY_COMPARE_WITH_TIMEOUT(closedCount(), closed, 20000);

        // The instance still answers and keeps its socket.
        QVERIFY(!SingleInstance(socket).listen());
        QVERIFY(QFileInfo::exists(socket));
    }

    // Paths go only to, and are taken only from, a process of the same user.
    void anotherUsersProcessIsRefused()
    {
        if (::geteuid() != 0)
            QSKIP("running a process as another user needs root");
        QTemporaryDir dir;
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);

        // An instance of another user: nothing is handed to it.
        {
            const QByteArray path = QFile::encodeName(dir.filePath(u"theirs.socket"_qs));
            int ready[2];
            QCOMPARE(::pipe(ready), 0);
            const pid_t theirs = runAsNobody([&] {
                const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
                const sockaddr_un address = socketAddress(path);
                if (::bind(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) !=
                        0 ||
                    ::listen(server, 4) != 0)
                    return 101;
                ::write(ready[1], "r", 1);
                pollfd waiting{server, POLLIN, 0};
                if (::poll(&waiting, 1, 10000) != 1)
                    return 0;
                const int connection = ::accept(server, nullptr, nullptr);
                pollfd reading{connection, POLLIN, 0};
                char byte = 0;
                if (::poll(&reading, 1, 10000) == 1 && ::read(connection, &byte, 1) == 1)
                    return 1; // it was handed something
                return 0;
            });
            ::close(ready[1]);
            char byte = 0;
            QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
            ::close(ready[0]);
            const bool handedOver = handOver(QFile::decodeName(path), {u"/secret.md"_qs});
            QCOMPARE(exitCodeOf(theirs), 0);
            QVERIFY(!handedOver);
        }

        // A launch of another user: its paths are not taken.
        {
            const QString socket = dir.filePath(u"mine.socket"_qs);
            SingleInstance mine(socket);
            QVERIFY(mine.listen());
            QCOMPARE(::chmod(QFile::encodeName(socket).constData(), 0777), 0);
            QSignalSpy received(&mine, &SingleInstance::pathsReceived);
            const QByteArray path = QFile::encodeName(socket);
            const pid_t theirs = runAsNobody([&] {
                const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
                const sockaddr_un address = socketAddress(path);
                if (::connect(client, reinterpret_cast<const sockaddr *>(&address),
                              sizeof address) != 0)
                    return 101;
                const char message[] = "[\"/planted.md\"]";
                if (::write(client, message, sizeof message - 1) != ssize_t(sizeof message - 1))
                    return 102;
                ::close(client);
                return 0;
            });
            QCOMPARE(exitCodeOf(theirs), 0);
            // A launch of this user afterwards is taken; the other one's,
            // which came first, is not.
            QCOMPARE(launchLater(socket, {u"/mine.md"_qs}), 0);
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (const QList<QVariant> &arguments : received)
                        if (arguments.at(0).toStringList() == QStringList{u"/mine.md"_qs})
                            return true;
                    return false;
                }(),
                10000);
            QCoreApplication::processEvents();
            QCOMPARE(received.count(), 1);
        }
    }

    void garbageOnTheSocketIsIgnored()
    {
        QTemporaryDir dir;
        const QString socket = dir.filePath(u"instance.socket"_qs);
        SingleInstance first(socket);
        // No deadline closes the connection here: only refusing what came.
        first.setConnectionLimits(16, std::chrono::minutes(10));
        QVERIFY(first.listen());
        QSignalSpy received(&first, &SingleInstance::pathsReceived);
        QLocalSocket client;
        client.connectToServer(socket);
        QVERIFY(client.waitForConnected(5000));
        client.write("{\"not\": \"a list\"}");
        client.waitForBytesWritten(5000);
        // The instance reads what came and closes the connection without an
        // answer; it would announce paths in the same turn as it closed, so
        // none have come once the close has.
        QSignalSpy closed(&client, &QLocalSocket::disconnected);
        QVERIFY(closed.wait(10000));
        QVERIFY(client.readAll().isEmpty());
        QCOMPARE(received.count(), 0);
    }
};

int main(int argc, char *argv[])
{
    if (argc >= 3 && std::strcmp(argv[1], "--second-launch") == 0)
        return secondLaunch(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "--second-launch-many") == 0)
        return secondLaunchWithMany(argc, argv);
    QCoreApplication app(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
