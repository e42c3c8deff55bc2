#include "App/QuitGuard.h"
#include "Base/Settings.h"
#include "Editor/EditorScreenRules.h"
#include "Editor/EditorViewModel.h"
#include "Library/FakeNoteListPrompts.h"
#include "Library/NoteListController.h"
#include "Rendering/ThemeManager.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "State/PendingLocalFiles.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"
#include "Support/NoteSaverProbe.h"
#include "Support/NoteWriteQueueProbe.h"
#include "Support/OtherStoreWriter.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <memory>

namespace {

// The window's side of the program over a real store: the notes list, the
// editor following its selection, and the quit guard.
struct Session
{
    QTemporaryDir dir;
    TemporaryStore store;
    Settings settings{dir.filePath(QStringLiteral("settings.ini"))};
    ThemeManager themes{dir.filePath(QStringLiteral("Themes")), settings, [] { return false; }};
    AppNotifications notifications;
    AppState state;
    FakeNoteListPrompts prompts;
    PendingLocalFiles pendingLocalFiles;
    NoteListController list{state, notifications, pendingLocalFiles, prompts};
    EditorViewModel editor{themes, settings, notifications, store.db()};
    QuitGuard guard{editor};

    Session()
    {
        QObject::connect(&state, &AppState::selectedNoteChanged, &editor,
                         [this] { EditorScreenRules::selectedNoteChanged(editor, state.selectedNote()); });
        // The writer's waits made short; the editor's pause is its own.
        NoteWriteQueueProbe::setWaits(NoteSaverProbe::writes(editor.saver()), 50, 10, 40);
    }

    Note insert(const QString &content)
    {
        const Note note =
            *NoteRepository(store.db()).fetchByID(store.insertNote(QString(), content).id);
        return note;
    }
    void select(const QUuid &id) { state.setSelectedNoteID(id); }
    QString storedText(const QUuid &id)
    {
        return NoteRepository(store.db()).fetchByID(id)->content;
    }
    // Whether the note's row in the list shows that its text is not saved.
    bool rowShowsNotSaved(const QUuid &id)
    {
        NoteListViewModel &rows = list.model();
        return rows.data(rows.index(rows.indexOf(id)), NoteListViewModel::TextNotStoredRole)
            .toBool();
    }
};


} // namespace

// Typing the store does not take (it refuses the write, or another program
// holds its lock) survives every way of leaving the note: it is shown as
// not saved, the window goes on, and the text lands once the store takes
// writes again.
class UnstoredTextTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void typingTheStoreDoesNotTakeSurvivesEveryWayOut_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("wayOut");
        for (const bool locked : {false, true}) {
            for (const char *way : {"switch", "clear", "new note", "quit"}) {
                QTest::addRow("%s, %s", locked ? "locked" : "refused", way)
                    << locked << QString::fromLatin1(way);
            }
        }
    }

    void typingTheStoreDoesNotTakeSurvivesEveryWayOut()
    {
        QFETCH(bool, locked);
        QFETCH(QString, wayOut);
        Session s;
        const Note a = s.insert(QStringLiteral("# A\n"));
        const Note b = s.insert(QStringLiteral("# B\n"));
        s.list.initialLoad(s.store.db());
        s.select(a.id);
        QCOMPARE(s.editor.note()->id, a.id);

        std::atomic<bool> refusing = !locked;
        NoteWriteQueueProbe::setBeforeEachJob(
            NoteSaverProbe::writes(s.editor.saver()), [&refusing] {
                if (refusing)
                    throw SqliteError(SQLITE_FULL, QStringLiteral("database or disk is full"));
            });
        std::unique_ptr<OtherStoreWriter> other;
        if (locked)
            other = std::make_unique<OtherStoreWriter>(s.store.path());
        const QString error = locked ? QStringLiteral("inny program trzyma bazę notatek")
                                     : QStringLiteral("dysk jest pełny");

        s.editor.contentDidChange(QStringLiteral("# A\n\ntyped"));
        QTRY_COMPARE_WITH_TIMEOUT(s.editor.notice().kind, EditorNotice::Kind::saveFailed, 60000);
        QVERIFY(s.editor.noticeText().contains(error));
        QVERIFY(s.rowShowsNotSaved(a.id));
        QVERIFY(!s.rowShowsNotSaved(b.id));

        // More typing, still inside its pause, and the way out.
        const QString typed = QStringLiteral("# A\n\ntyped, and typed on");
        s.editor.contentDidChange(typed);
        QSignalSpy asked(&s.guard, &QuitGuard::askToWait);
        QSignalSpy quit(&s.guard, &QuitGuard::quit);
        if (wayOut == QLatin1String("switch")) {
            s.select(b.id);
            QCOMPARE(s.editor.content(), QStringLiteral("# B\n"));
            QCOMPARE(s.editor.notice().kind, EditorNotice::Kind::none);
        } else if (wayOut == QLatin1String("clear")) {
            s.state.setSelectedNoteID({});
            s.state.setSelectedNote(std::nullopt);
            QVERIFY(!s.editor.hasNote());
        } else if (wayOut == QLatin1String("new note")) {
            s.list.createNewNote();
            if (locked) {
                // Not made: said so, with the cause; the note stays open.
                QCOMPARE(s.prompts.notCreated.size(), 1);
                QVERIFY(s.prompts.notCreated.first().contains(error));
                QCOMPARE(s.editor.note()->id, a.id);
            } else {
                QVERIFY(s.prompts.notCreated.isEmpty());
                QVERIFY(s.editor.note()->id != a.id);
                QCOMPARE(s.editor.notice().kind, EditorNotice::Kind::none);
            }
        } else {
            QVERIFY(!s.guard.requestQuit());
            QCOMPARE(asked.count(), 1);
            QVERIFY(s.guard.questionText().contains(error));
            QCOMPARE(quit.count(), 0);
        }
        // The window went on while the store still did not take the text.
        if (other)
            QVERIFY(other->holdsTheLock());
        QCOMPARE(s.storedText(a.id), QStringLiteral("# A\n"));
        QVERIFY(s.rowShowsNotSaved(a.id));

        // The note opened again shows the newest text, and that it is not
        // stored.
        if (wayOut != QLatin1String("quit")) {
            if (!s.editor.note() || s.editor.note()->id != a.id)
                s.select(a.id);
            QCOMPARE(s.editor.note()->id, a.id);
            QCOMPARE(s.editor.content(), typed);
            QCOMPARE(s.editor.notice().kind, EditorNotice::Kind::saveFailed);
        }

        // The store takes writes again: the text lands with nothing more
        // asked of the user.
        refusing = false;
        if (other)
            other->release();
        QTRY_COMPARE_WITH_TIMEOUT(s.storedText(a.id), typed, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!s.rowShowsNotSaved(a.id), 60000);
        if (wayOut == QLatin1String("quit")) {
            QTRY_COMPARE_WITH_TIMEOUT(quit.count(), 1, 60000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(s.editor.notice().kind, EditorNotice::Kind::none, 60000);
            QCOMPARE(s.editor.content(), typed);
        }
    }

    // The file at the store's path is removed or another one put in its
    // place while the program runs: no save counts as stored, the user is
    // told, and the text stays.
    void aRemovedStoreTakesNoSave_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("removed") << false;
        QTest::newRow("replaced by another file") << true;
    }
    void aRemovedStoreTakesNoSave()
    {
        QFETCH(bool, replaced);
        Session s;
        const Note a = s.insert(QStringLiteral("# A\n"));
        s.list.initialLoad(s.store.db());
        s.select(a.id);
        QSignalSpy updates(&s.notifications, &AppNotifications::noteDidUpdate);
        s.editor.contentDidChange(QStringLiteral("# A\n\nstored"));
        QTRY_COMPARE_WITH_TIMEOUT(updates.count(), 1, 60000);

        QVERIFY(QFile::remove(s.store.path()));
        if (replaced) {
            TemporaryStore another;
            QVERIFY(QFile::copy(another.path(), s.store.path()));
        }
        s.editor.contentDidChange(QStringLiteral("# A\n\nstored, then typed"));
        QTRY_COMPARE_WITH_TIMEOUT(s.editor.notice().kind, EditorNotice::Kind::storeReplaced, 60000);
        QVERIFY(s.editor.noticeText().contains(QStringLiteral("usunięta lub zastąpiona")));
        QCOMPARE(updates.count(), 1);
        QCOMPARE(s.editor.content(), QStringLiteral("# A\n\nstored, then typed"));
        QVERIFY(s.rowShowsNotSaved(a.id));
        QVERIFY(!s.guard.requestQuit());
        QVERIFY(s.guard.questionText().contains(QStringLiteral("usunięta lub zastąpiona")));
        // The text never reaches a replaced store, so the program will not
        // quit by itself once it is stored: the user is told to copy it.
        QVERIFY2(!s.guard.questionDetail().contains(QStringLiteral("zakończy się sam")),
                 qPrintable(s.guard.questionDetail()));
        QVERIFY(s.guard.questionDetail().contains(QStringLiteral("Skopiuj")));
    }
};

QTEST_GUILESS_MAIN(UnstoredTextTest)
#include "tst_unstoredtext.moc"
