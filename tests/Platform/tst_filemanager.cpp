#include "Platform/FileManager.h"
#include "Platform/LauncherProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>
#include <QtTest>

#include <optional>

namespace {

constexpr auto serviceName = "org.freedesktop.FileManager1";

// A file manager on the session bus, on a connection of its own as another
// program would be: it refuses or takes ShowItems, and answers at once or
// when the test says.
class FakeFileManagerService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QDBusConnection connection =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fakeFM"));
    QStringList shownItems;
    bool refuses = false;
    bool answersLater = false;
    std::optional<QDBusMessage> heldCall;

    ~FakeFileManagerService() override
    {
        connection.unregisterService(QLatin1String(serviceName));
        QDBusConnection::disconnectFromBus(QStringLiteral("fakeFM"));
    }

    bool start()
    {
        return connection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                         QDBusConnection::ExportAllSlots) &&
            connection.registerService(QLatin1String(serviceName));
    }

    void answer(const QDBusMessage &call)
    {
        connection.send(refuses ? call.createErrorReply(QStringLiteral("org.example.Refused"),
                                                        QStringLiteral("no"))
                                : call.createReply());
    }

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId, const QDBusMessage &call)
    {
        Q_UNUSED(startupId);
        shownItems << uris;
        call.setDelayedReply(true);
        if (answersLater)
            heldCall = call;
        else
            answer(call);
    }
};

using Outcome = FileManager::Outcome;

} // namespace

// Showing a file: the file manager first, the folder through the desktop's
// opener where none takes it, and the caller told which, or that nothing
// could show it; never waiting on the caller's thread.
class FileManagerTest : public QObject
{
    Q_OBJECT
private slots:
    // The steps as fakes. "opener" is xdg-open's exit code (notFound: no
    // xdg-open), "qtOpens" what Qt's own opener manages.
    void revealTriesEachWayInTurn_data()
    {
        QTest::addColumn<bool>("fileManagerShows");
        QTest::addColumn<int>("opener");
        QTest::addColumn<bool>("qtOpens");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("tried");
        const QStringList all{u"file manager"_qs, u"xdg-open"_qs, u"Qt"_qs};
        QTest::newRow("a file manager shows it")
            << true << 0 << true << int(Outcome::shown) << QStringList{u"file manager"_qs};
        QTest::newRow("none does: the opener opens the folder")
            << false << 0 << false << int(Outcome::folderOpened) << all.mid(0, 2);
        QTest::newRow("the opener finds nothing for a folder")
            << false << 3 << true << int(Outcome::failed) << all.mid(0, 2);
        QTest::newRow("the opener is killed")
            << false << LauncherProcess::crashed << true << int(Outcome::failed) << all.mid(0, 2);
        QTest::newRow("no opener program: Qt's own opens it")
            << false << LauncherProcess::notFound << true << int(Outcome::folderOpened) << all;
        QTest::newRow("nothing at all") << false << LauncherProcess::notFound << false
                                        << int(Outcome::failed) << all;
    }
    void revealTriesEachWayInTurn()
    {
        QFETCH(bool, fileManagerShows);
        QFETCH(int, opener);
        QFETCH(bool, qtOpens);
        QStringList calls;
        QStringList arguments;
        // Answers given a turn later, as the desktop gives them, and not
        // given yet.
        int unanswered = 0;
        const FileManager fileManager(
            [&](const QUrl &file, std::function<void(bool)> answered) {
                calls << u"file manager"_qs;
                arguments << file.toString();
                ++unanswered;
                QTimer::singleShot(0, [&unanswered, answered, fileManagerShows] {
                    --unanswered;
                    answered(fileManagerShows);
                });
            },
            [&](const QString &program, const QStringList &args, std::function<void(int)> ended) {
                calls << program;
                arguments << args;
                ++unanswered;
                QTimer::singleShot(0, [&unanswered, ended, opener] {
                    --unanswered;
                    ended(opener);
                });
            },
            [&](const QUrl &url) {
                calls << u"Qt"_qs;
                arguments << url.toString();
                return qtOpens;
            });
        QList<Outcome> outcomes;
        fileManager.reveal(u"/home/ala/notatki/Plan dnia #1.md"_qs,
                           [&outcomes](Outcome outcome) { outcomes << outcome; });
        // Nothing is decided before the event loop runs.
        QVERIFY(outcomes.isEmpty());
        // Once every way tried has answered, nothing more can come.
        QTRY_VERIFY(!outcomes.isEmpty() && unanswered == 0);
        QCOMPARE(outcomes.size(), 1);
        QFETCH(int, expected);
        QCOMPARE(outcomes.first(), Outcome(expected));
        QFETCH(QStringList, tried);
        QCOMPARE(calls, tried);
        // The file by its address, the folder holding it as a path and an
        // address.
        const QStringList expectedArguments =
            QStringList{u"file:///home/ala/notatki/Plan dnia %231.md"_qs,
                        u"/home/ala/notatki"_qs, u"file:///home/ala/notatki"_qs}
                .mid(0, tried.size());
        QCOMPARE(arguments, expectedArguments);
    }

    // The real call on the session bus, answered by a file manager that
    // takes the file, refuses it, or is not there; while it takes its time
    // the caller's event loop runs on.
    void theFileManagerIsAskedOverTheBus_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("expected");
        QTest::newRow("takes it") << u"takes"_qs << true;
        QTest::newRow("refuses it") << u"refuses"_qs << false;
        QTest::newRow("takes it after a while") << u"late"_qs << true;
        QTest::newRow("none on the bus") << u"none"_qs << false;
    }
    void theFileManagerIsAskedOverTheBus()
    {
        QFETCH(QString, service);
        QFETCH(bool, expected);
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QLatin1String(serviceName)))
            QSKIP("a file manager runs on this session bus");
        FakeFileManagerService fake;
        fake.refuses = service == u"refuses"_qs;
        fake.answersLater = service == u"late"_qs;
        if (service != u"none"_qs)
            QVERIFY(fake.start());

        QList<bool> answers;
        const QUrl file = QUrl::fromLocalFile(u"/tmp/zażółć gęślą.md"_qs);
        FileManager::showItemsOnSessionBus(file, [&answers](bool shown) { answers << shown; });
        QVERIFY(answers.isEmpty());
        if (fake.answersLater) {
            // The caller's timers still fire while the file manager has
            // not answered.
            int turns = 0;
            QTimer ticking;
            connect(&ticking, &QTimer::timeout, this, [&turns] { ++turns; });
            ticking.start(1);
            QTRY_VERIFY(fake.heldCall.has_value());
            QTRY_VERIFY(turns >= 3);
            QVERIFY(answers.isEmpty());
            fake.answer(*fake.heldCall);
        }
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers.first(), expected);
        if (service != u"none"_qs)
            QCOMPARE(fake.shownItems, QStringList{file.toString(QUrl::FullyEncoded)});
    }
};

QTEST_GUILESS_MAIN(FileManagerTest)

#include "tst_filemanager.moc"
