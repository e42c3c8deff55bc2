// qf-test-labels: gui
#include "App/QuitGuard.h"
#include "App/StopSignals.h"
#include "App/Views/MainWindow.h"
#include "Base/AppLanguage.h"
#include "Editor/EditorViewModel.h"
#include "MainWindowGround.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Sqlite/SqliteError.h"
#include "Store/Sqlite/StoreFailureReason.h"
#include "Support/NoteSaverProbe.h"
#include "Support/NoteWriteQueueProbe.h"
#include "Support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <memory>

namespace {

// An editor over a store, the guard, and the main window that asks it;
// its writer can be held or made to refuse.
struct Fixture : MainWindowGround
{
    EditorViewModel editor{themeManager, temporarySettings.settings(), notifications,
                           store.db()};
    QuitGuard guard{editor};
    MainWindow window{state, notifications, commands, themeManager, nullptr};
    QSignalSpy asked{&guard, &QuitGuard::askToWait};
    QSignalSpy quit{&guard, &QuitGuard::quit};
    std::atomic<bool> refusing = false;
    QSemaphore held;
    std::atomic<bool> holding = false;
    Note note;

    Fixture()
    {
        window.setQuitGuard(&guard);
        NoteWriteQueueProbe::setWaits(NoteSaverProbe::writes(editor.saver()), 50, 10, 40);
        NoteWriteQueueProbe::setBeforeEachJob(NoteSaverProbe::writes(editor.saver()), [this] {
            if (holding)
                held.acquire();
            if (refusing)
                throw SqliteError(SQLITE_FULL, QStringLiteral("database or disk is full"));
        });
        note = *NoteRepository(store.db()).fetchByID(store.insertNote(u"t"_qs, u"before"_qs).id);
        editor.load(note);
    }

    QString storedText() { return NoteRepository(store.db()).fetchByID(note.id)->content; }

    // Typing, and its save refused by the store.
    void typeWhileTheStoreRefuses(const QString &text)
    {
        refusing = true;
        editor.setDebounceInterval(0);
        editor.contentDidChange(text);
        QTRY_COMPARE_WITH_TIMEOUT(editor.notice().kind, EditorNotice::Kind::saveFailed, 60000);
    }

    QMessageBox *question() const { return qobject_cast<QMessageBox *>(window.quitQuestion()); }
    QAbstractButton *button(const QString &text) const
    {
        for (QAbstractButton *b : question()->buttons()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
};

} // namespace

// Quitting never drops typing without saying so: the last save is waited
// for, a store that does not take it is asked about, and the signals that
// end a program store it first.
class QuitGuardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }
    void cleanup() { AppLanguage::setCurrent(AppLanguage::Polish); }

    void withEverythingStoredTheWindowClosesAtOnce()
    {
        Fixture f;
        QSignalSpy closed(&f.window, &MainWindow::closed);
        QVERIFY(f.window.close());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(f.asked.count(), 0);
    }

    // The ordinary quit: the last typing is still on its way to the store,
    // which takes it. Nothing is asked; the program quits once it is in.
    void theLastSaveIsWaitedForWithoutAsking()
    {
        Fixture f;
        f.guard.setWaits(60 * 60 * 1000, 60 * 60 * 1000);
        f.holding = true;
        f.editor.setDebounceInterval(60 * 60 * 1000);
        f.editor.contentDidChange(u"typed just before quitting"_qs);
        QSignalSpy closed(&f.window, &MainWindow::closed);
        QVERIFY(!f.window.close());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(f.quit.count(), 0);

        f.holding = false;
        f.held.release();
        QTRY_COMPARE_WITH_TIMEOUT(f.quit.count(), 1, 60000);
        QCOMPARE(f.asked.count(), 0);
        QCOMPARE(f.storedText(), u"typed just before quitting"_qs);
    }

    // A store that refused the text: the question, in the interface's
    // language; "back" returns to the notes, quitting again asks again,
    // and the question goes by itself (the program quitting) once the
    // store takes the text.
    void aRefusingStoreIsAskedAbout_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("quitAnyway");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("reason");
        QTest::newRow("Polish") << false << u"Zakończ mimo to"_qs
                                << u"Wróć do notatek"_qs << u"nie jest jeszcze zapisana"_qs;
        QTest::newRow("English") << true << u"Quit Anyway"_qs
                                 << u"Back to the Notes"_qs << u"is not saved yet"_qs;
    }
    void aRefusingStoreIsAskedAbout()
    {
        QFETCH(bool, english);
        QFETCH(QString, quitAnyway);
        QFETCH(QString, back);
        QFETCH(QString, reason);
        Fixture f;
        AppLanguage::setCurrent(english ? AppLanguage::English : AppLanguage::Polish);
        f.window.show();
        f.typeWhileTheStoreRefuses(u"typed while the disk is full"_qs);

        QVERIFY(!f.window.close());
        QCOMPARE(f.asked.count(), 1);
        QVERIFY(f.question());
        QVERIFY2(f.question()->text().contains(reason), qPrintable(f.question()->text()));
        // The cause in the interface language, not the store's own words.
        QVERIFY(f.question()->text().contains(
            StoreFailureReason::text(StoreFailureReason::Cause::diskFull)));
        QVERIFY(!f.question()->text().contains(u"database"_qs));
        QVERIFY(f.button(quitAnyway));
        QVERIFY(f.button(back));
        f.button(back)->click();
        QTRY_VERIFY(!f.question());
        QCOMPARE(f.quit.count(), 0);

        QVERIFY(!f.window.close());
        QCOMPARE(f.asked.count(), 2);
        QVERIFY(f.question());
        f.refusing = false;
        QTRY_COMPARE_WITH_TIMEOUT(f.quit.count(), 1, 60000);
        QTRY_VERIFY(!f.question());
        QCOMPARE(f.storedText(), u"typed while the disk is full"_qs);
        // Quitting closes every window, this one too.
        QVERIFY(f.window.close());
    }

    void quittingAnywayQuits()
    {
        Fixture f;
        f.window.show();
        f.typeWhileTheStoreRefuses(u"given up"_qs);
        QVERIFY(!f.window.close());
        QVERIFY(f.question());
        f.button(u"Zakończ mimo to"_qs)->click();
        QCOMPARE(f.quit.count(), 1);
        QCOMPARE(f.storedText(), u"before"_qs);
    }

    // SIGTERM (logout, shutdown, kill), SIGHUP and SIGINT end the program
    // as quitting does, without asking: typing still inside its pause is
    // stored first.
    void aSignalStoresTheTypingAndQuits_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void aSignalStoresTheTypingAndQuits()
    {
        QFETCH(int, signal);
        Fixture f;
        StopSignals stopSignals;
        QVERIFY(stopSignals.isListening());
        QObject::connect(&stopSignals, &StopSignals::received, &f.guard, &QuitGuard::quitOnSignal);
        // A pause that never ends by itself: only the signal can store it.
        f.editor.setDebounceInterval(60 * 60 * 1000);
        f.editor.contentDidChange(u"typed just before the signal"_qs);
        QCOMPARE(f.storedText(), u"before"_qs);
        ::raise(signal);
        QTRY_COMPARE_WITH_TIMEOUT(f.quit.count(), 1, 60000);
        QCOMPARE(f.asked.count(), 0);
        QCOMPARE(f.storedText(), u"typed just before the signal"_qs);
    }

    // A store that takes nothing does not keep a signalled program alive:
    // it quits after a bounded wait, without asking.
    void aSignalWaitsForTheStoreOnlySoLong()
    {
        Fixture f;
        f.guard.setWaits(60 * 60 * 1000, 50);
        StopSignals stopSignals;
        QObject::connect(&stopSignals, &StopSignals::received, &f.guard, &QuitGuard::quitOnSignal);
        f.typeWhileTheStoreRefuses(u"refused"_qs);
        ::raise(SIGTERM);
        QTRY_COMPARE_WITH_TIMEOUT(f.quit.count(), 1, 60000);
        QCOMPARE(f.asked.count(), 0);
    }
};

QTEST_MAIN(QuitGuardTest)
#include "tst_quitguard.moc"
