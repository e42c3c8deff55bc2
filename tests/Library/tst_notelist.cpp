/*
 * Tests the notes list's view model and its controller against a real temporary store, with a fake
 * prompts object answering every dialog. Each test gets a fresh NoteListFixture from init, plus a
 * QAbstractItemModelTester that fails the test on any change breaking Qt's item-model rules. Notes
 * are stored with modification times a given number of minutes after a fixed start, so their
 * newest-first order follows that argument. Tests drive the controller through AppState setters,
 * AppNotifications signals and direct calls. They then check the rows, the emitted signals, raw
 * SQL counts and the texts handed to the prompts, awaiting worker searches with the QTRY macros.
 */
#include "Library/NoteListViewModel.h"
#include "Library/NoteSearchWorker.h"
#include "NoteListFixture.h"
#include "Platform/FileSizeLimits.h"
#include "State/NoteAction.h"
#include "State/PendingLocalFiles.h"
#include "Store/Bookmarks/BookmarkManager.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Entities/TagEntity.h"
#include "Store/Model/Repositories/FolderRepository.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Store/Sqlite/SqliteTransaction.h"
#include "Store/Sqlite/StoreFailureReason.h"
#include "Support/NoteListProbe.h"
#include "Support/OpenedFileNames.h"
#include "Support/OtherStoreWriter.h"
#include "Support/StdoutCapture.h"
#include "Support/TestEnvironment.h"
#include "Support/TinyDiskNoteList.h"

#include <QAbstractItemModelTester>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

#include <atomic>
#include <memory>

// Registering the enums with Qt's meta-type system lets QTest data columns and QVariant carry
// them, as the _data functions below need.
Q_DECLARE_METATYPE(StoreFailureReason::Cause)
Q_DECLARE_METATYPE(NoteActionType)

namespace {

// Runs one query and returns the first column of its first row, or -1 when the query yields no
// row. A missing row therefore shows up as a failed comparison rather than a read past the result.
int count(SqliteConnection &db, const QString &sql)
{
    SqliteStatement statement = db.prepare(sql);
    return statement.step() ? statement.columnInt(0) : -1;
}

} // namespace

// The notes list's model and its reactions to the application, over a real
// store, with the dialogs answered by a fake.
class NoteListTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<NoteListFixture> f;
    // Watches every signal of the model for breaches of the item-model contract; created in init
    // after the fixture, destroyed in cleanup before it.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    // One temporary directory for the whole test object: files written under the same name by
    // later tests replace earlier ones, since file opens them write-only.
    QTemporaryDir m_files;

    // The fixture's connection; every helper and raw query below goes through it.
    SqliteConnection &db() { return f->store.db(); }
    NoteListViewModel &model() { return f->controller.model(); }
    // A new repository over that connection on each call, so nothing is cached between calls.
    NoteRepository repository() { return NoteRepository(db()); }

    // A stored note with a modification time `minutes` after a fixed start.
    QUuid note(const QString &title, int minutes, bool pinned = false)
    {
        NoteEntity entity = TemporaryStore::newNote(title, QStringLiteral("# ") + title);
        // The time is minutes × 60 seconds after the start: minutes 2 is newer than minutes 1, and
        // negative minutes (as broadAnswers uses) fall before the start.
        entity.modifiedAt =
            QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(minutes * 60);
        entity.isPinned = pinned;
        entity.insert(db());
        return entity.id;
    }

    // Reads each row through row(i), which may have to read rows the model has let go back from
    // the store.
    QStringList titles()
    {
        QStringList result;
        for (int i = 0; i < model().count(); ++i)
            result.append(model().row(i).title);
        return result;
    }

    // Notes titled "za…", each newer than every one titled "ze…", more of
    // each than a search's head holds; each list in its search's order.
    std::pair<QList<QUuid>, QList<QUuid>> broadAnswers()
    {
        // Fifty more notes per prefix than a search head holds, so a head of either answer can
        // never be its whole.
        const int each = NoteSearchWorker::firstScreens.rows + 50;
        std::pair<QList<QUuid>, QList<QUuid>> answers;
        // All 2 × each inserts commit together at the end rather than one by one.
        SqliteTransaction transaction(db());
        // For i below each the title is "za…" with minutes -i, from 0 downwards; the rest are
        // "ze…" with minutes from -each downwards. Every "za" note is thus newer than every "ze"
        // note, and each list is appended newest first.
        for (int i = 0; i < 2 * each; ++i) {
            const bool za = i < each;
            (za ? answers.first : answers.second)
                .append(note((za ? QStringLiteral("za%1") : QStringLiteral("ze%1")).arg(i), -i));
        }
        transaction.commit();
        return answers;
    }

    // Writes text as UTF-8 to a file in the temporary directory and returns its path; a file that
    // cannot be opened ends the whole run.
    QString file(const QString &name, const QString &text)
    {
        const QString path = m_files.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture");
        out.write(text.toUtf8());
        return path;
    }

    // An open request as the desktop would hand it over: the file's URL, its text and bookmark
    // data made from the same path.
    LocalFileOpenRequest request(const QString &path, const QString &text)
    {
        return {QUrl::fromLocalFile(path), text, BookmarkManager::makeBookmarkData(path)};
    }

private slots:
    // Runs once before any test, so no test reads or writes the user's own standard locations.
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // Every test starts from an empty store and a new controller. Delete confirmations are
    // answered yes and upgrade questions with useFile unless a test says otherwise.
    void init()
    {
        f = std::make_unique<NoteListFixture>();
        f->prompts.confirmDelete = true;
        f->prompts.upgrade = NoteListPrompts::UpgradeChoice::useFile;
        m_tester = std::make_unique<QAbstractItemModelTester>(
            &f->controller.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        // The tester goes first: it watches a model the fixture owns and must not outlive it.
        m_tester.reset();
        f.reset();
    }

    // Before initialLoad the model does nothing asked of it: it lists nothing, creates and trashes
    // nothing, adds to no folder and prints no error.
    void nothingHappensBeforeConfiguration()
    {
        // Stored directly, so the note exists even though the list never learns of it.
        const QUuid id = note(QStringLiteral("a"), 1);
        StdoutCapture output;
        model().loadNotes(SidebarFilter::allNotes(), SortOption::modifiedDate);
        QVERIFY(!model().createNote(std::nullopt, std::nullopt));
        QVERIFY(!model().moveToTrash(id));
        model().addToFolder(id, QUuid::createUuid());
        QCOMPARE(model().count(), 0);
        QVERIFY(!repository().fetchByID(id)->isTrashed);
        QCOMPARE(output.text(), QString());
    }

    // Walking a long list from top to bottom (a long session selecting note
    // after note does the same) holds no more rows at its end than halfway:
    // rows far from the one asked for are let go and read again when asked.
    void walkingALongListHoldsABoundedNumberOfRows()
    {
        // Four thousand notes, enough that holding every row would show in the counts below.
        constexpr int notes = 4000;
        // One explicit transaction around all inserts; the note helper itself opens none.
        db().execute(QStringLiteral("BEGIN"));
        for (int i = 0; i < notes; ++i)
            note(QStringLiteral("n%1").arg(i), notes - i);
        db().execute(QStringLiteral("COMMIT"));
        f->controller.initialLoad(db());
        QCOMPARE(model().count(), notes);

        qsizetype mostHeld = 0;
        qsizetype mostHeldInFirstHalf = 0;
        // mostHeldInFirstHalf freezes at the peak reached by row 1999. The check passes only if
        // the second half never raises that peak and the peak stays under 2000 rows.
        for (int i = 0; i < notes; ++i) {
            QCOMPARE(model().row(i).title, QStringLiteral("n%1").arg(i));
            mostHeld = std::max(mostHeld, model().heldRowCount());
            if (i < notes / 2)
                mostHeldInFirstHalf = mostHeld;
        }
        QVERIFY2(mostHeld == mostHeldInFirstHalf && mostHeld < notes / 2,
                 qPrintable(QStringLiteral("%1 rows held, %2 in the first half")
                                .arg(mostHeld)
                                .arg(mostHeldInFirstHalf)));
        // The rows just walked past are still held; the first ones come back.
        const qsizetype held = model().heldRowCount();
        // Row 3998 was just walked past, so reading it must not change how many rows are held.
        QCOMPARE(model().row(notes - 2).title, QStringLiteral("n%1").arg(notes - 2));
        QCOMPARE(model().heldRowCount(), held);
        // Row 0 was let go long ago and must be read back with its right title.
        QCOMPARE(model().row(0).title, QStringLiteral("n0"));
    }

    void newNoteSitsAboveThePinnedAndIsSelected()
    {
        // Pinned but older: pinned notes sort above newer unpinned ones.
        note(QStringLiteral("pinned"), 1, true);
        note(QStringLiteral("plain"), 2);
        f->controller.initialLoad(db());
        QCOMPARE(titles(), (QStringList{"pinned", "plain"}));

        FolderRepository folders(db());
        Folder folder = folders.createFolder(QStringLiteral("Praca"));
        // Under this tag filter the list holds only notes with that tag, none yet, so after
        // creating one the count is exactly 1.
        f->state.setSidebarFilter(
            SidebarFilter::tag(Tag(QStringLiteral("projects"), QStringLiteral("work/projects"))));
        // The editor hears of the new note once it is the selected one.
        QUuid selectedWhenTold;
        QSignalSpy told(&f->controller, &NoteListController::noteCreated);
        // Records the selection at the moment noteCreated fires, to prove the selection is set
        // before the signal.
        connect(&f->controller, &NoteListController::noteCreated, this,
                [&] { selectedWhenTold = f->state.selectedNote()->id; });
        f->controller.createNewNote();
        QCOMPARE(model().count(), 1);
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.first().first().toUuid(), f->state.selectedNoteID());
        QCOMPARE(selectedWhenTold, f->state.selectedNoteID());
        const Note created = *repository().fetchByID(model().noteIDs().first());
        // The heading line is left empty ("# ") and the tag goes on the next line, as the
        // following test explains.
        QCOMPARE(created.content, QStringLiteral("# \n#work/projects\n"));
        QCOMPARE(created.title, QString());
        QCOMPARE(created.tags.size(), 1);
        QCOMPARE(created.tags.first().fullPath, QStringLiteral("work/projects"));
        QCOMPARE(f->state.selectedNoteID(), created.id);
        QCOMPARE(f->state.selectedNote()->id, created.id);

        // Under a folder filter the new note goes into that folder.
        f->state.setSidebarFilter(SidebarFilter::folder(folder));
        f->controller.createNewNote();
        QCOMPARE(repository().fetchByID(f->state.selectedNoteID())->folderIDs,
                 QList<QUuid>{folder.id});

        // All notes: the new one above the pinned one until the next load.
        f->state.setSidebarFilter(SidebarFilter::allNotes());
        f->controller.createNewNote();
        // The new, untitled note leads the list even though a pinned note would normally lead it.
        QCOMPARE(titles().mid(0, 2), (QStringList{"", "pinned"}));
        // A reload restores the usual order, pinned first.
        f->controller.refresh();
        QCOMPARE(titles().first(), QStringLiteral("pinned"));

        // A folder deleted meanwhile: the note goes in no folder, silently.
        folders.deleteFolder(folder.id);
        f->state.setSidebarFilter(SidebarFilter::folder(folder));
        StdoutCapture output;
        f->controller.createNewNote();
        QVERIFY(repository().fetchByID(f->state.selectedNoteID())->folderIDs.isEmpty());
        QCOMPARE(output.text(), QString());
    }

    // A note made under a tag filter names the tag in its text, on the line
    // after the heading, so a save (which reads the tags from the text)
    // keeps it; the sidebar, counting tags from the text, agrees. A path no
    // text can spell is linked only.
    void aNewNoteKeepsItsFilterTagThroughEdits_data()
    {
        // tagPath is the filter's tag, content the expected text of the new note, and words its
        // expected word count.
        QTest::addColumn<QString>("tagPath");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("words");
        QTest::newRow("one level") << u"projekt"_qs << u"# \n#projekt\n"_qs << 1;
        QTest::newRow("nested") << u"work/projects"_qs << u"# \n#work/projects\n"_qs << 2;
        QTest::newRow("Polish letters, underscore")
            << u"zadanie_pilne/żółw"_qs << u"# \n#zadanie_pilne/żółw\n"_qs << 2;
        // For paths with a space or a hyphen no tag line is written at all; the note is linked to
        // the tag but its text says nothing.
        QTest::newRow("a space cannot be written") << u"dwa słowa"_qs << u"# \n"_qs << 0;
        QTest::newRow("a hyphen cannot be written") << u"my-tag"_qs << u"# \n"_qs << 0;
    }
    void aNewNoteKeepsItsFilterTagThroughEdits()
    {
        QFETCH(QString, tagPath);
        QFETCH(QString, content);
        QFETCH(int, words);
        f->controller.initialLoad(db());
        // The tag's name is the last segment of its path, e.g. "work/projects" gives "projects".
        f->state.setSidebarFilter(SidebarFilter::tag(Tag(tagPath.section(u'/', -1), tagPath)));
        f->controller.createNewNote();
        Note created = *repository().fetchByID(f->state.selectedNoteID());
        QCOMPARE(created.content, content);
        QCOMPARE(created.title, QString());
        QCOMPARE(created.wordCount, words);
        QCOMPARE(created.tags.size(), 1);
        QCOMPARE(created.tags.first().fullPath, tagPath);

        // The user types a title on the heading line and a sentence below.
        created.content.insert(2, u"Plan tygodnia"_qs);
        created.content += u"Coś do zrobienia.\n"_qs;
        // The update reads tags from the text, so only a tag written in the text can survive it.
        repository().update(created);
        QStringList kept;
        const Note saved = *repository().fetchByID(created.id);
        for (const Tag &tag : saved.tags)
            kept.append(tag.fullPath);
        // True for every row whose tag line was written; for the unwritable paths the tag is
        // expected to be gone from both the note and the live tag paths.
        const bool written = content != u"# \n"_qs;
        QCOMPARE(kept.contains(tagPath), written);
        QCOMPARE(NoteRowRepository(db()).liveTagPaths().contains(tagPath), written);
    }

    void failedCreateLeavesNothingAndSelectsNothing()
    {
        const QUuid existing = note(QStringLiteral("kept"), 1);
        f->controller.initialLoad(db());
        f->state.setSelectedNoteID(existing);
        Folder folder = FolderRepository(db()).createFolder(QStringLiteral("F"));
        // The trigger aborts any insert into NoteFolders, so a creation that links the note to a
        // folder fails partway. It fails after the note row itself would have been written, so the
        // test checks the whole creation is undone.
        db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON NoteFolders BEGIN "
                                    "SELECT RAISE(ABORT, 'disk full'); END"));
        f->state.setSidebarFilter(SidebarFilter::folder(folder));
        // Set again: the folder filter just chosen does not list this note, and a filter change
        // clears a selection that left the list.
        f->state.setSelectedNoteID(existing);
        StdoutCapture output;
        QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy told(&f->controller, &NoteListController::noteCreated);
        // A tag filter's tag would be created with the note: it goes too.
        QVERIFY(!model().createNote(QStringLiteral("nowy/tag"), folder.id));
        f->controller.createNewNote();
        QVERIFY(output.text().startsWith(QStringLiteral("Error creating note: ")));
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(told.count(), 0);
        // Only the note stored at the start remains, and the tag "nowy/tag" was not left behind.
        QCOMPARE(count(db(), QStringLiteral("SELECT count(*) FROM NoteEntity")), 1);
        QCOMPARE(count(db(), QStringLiteral("SELECT count(*) FROM TagEntity")), 0);
        QCOMPARE(f->state.selectedNoteID(), existing);
        // The user is told; a refusal with no cause a user can act on is
        // named as such, not in the store's own words.
        QCOMPARE(f->prompts.notCreated,
                 QStringList{StoreFailureReason::text(StoreFailureReason::Cause::other)});
    }

    // Another program holds the store's write lock: a new note fails soon
    // instead of holding the window for the store's usual wait (the lock
    // is held here until the end, so the call returns while it is held),
    // and says why.
    void newNoteUnderAnotherWritersLockFailsAndSaysSo()
    {
        const QUuid existing = note(QStringLiteral("kept"), 1);
        f->controller.initialLoad(db());
        f->state.setSelectedNoteID(existing);
        // Another connection takes the store's write lock on open and keeps it until release.
        OtherStoreWriter other(f->store.path());
        StdoutCapture output;
        f->controller.createNewNote();
        // Still held after createNewNote returned: the call gave up without waiting for the lock.
        QVERIFY(other.holdsTheLock());
        QCOMPARE(f->prompts.notCreated.size(), 1);
        QCOMPARE(f->prompts.notCreated.first(),
                 StoreFailureReason::text(StoreFailureReason::Cause::storeHeld));
        QCOMPARE(f->state.selectedNoteID(), existing);
        other.release();
        // Nothing was added while the lock was held, so the list still shows only the kept note.
        QCOMPARE(model().count(), 1);
        // The store's usual wait is back for what follows.
        f->controller.createNewNote();
        QCOMPARE(model().count(), 2);
    }

    // A note the store does not take, refused at its commit by a full disk
    // or at once by another program's lock, is never listed, selected or
    // opened: the user is told why, as for any new note the store refused.
    void aNoteTheStoreDoesNotTakeIsNeverShown_data()
    {
        // Four rows: each way of adding a note (created in the list or opened from a file) against
        // each cause (full disk or held lock).
        QTest::addColumn<bool>("localFile");
        QTest::addColumn<StoreFailureReason::Cause>("cause");
        for (const bool localFile : {false, true}) {
            const char *way = localFile ? "opened file" : "new note";
            QTest::addRow("%s, full disk", way) << localFile << StoreFailureReason::Cause::diskFull;
            QTest::addRow("%s, locked", way) << localFile << StoreFailureReason::Cause::storeHeld;
        }
    }

    void aNoteTheStoreDoesNotTakeIsNeverShown()
    {
        QFETCH(bool, localFile);
        QFETCH(StoreFailureReason::Cause, cause);
        // A store on a small, separately mounted file system that the test can fill; without the
        // right to mount one the test is skipped.
        TinyDiskNoteList tiny;
        if (!tiny.disk.isMounted())
            QSKIP("needs the right to mount a small file system");
        AppState &state = tiny.state;
        FakeNoteListPrompts &prompts = tiny.prompts;
        NoteListController &controller = tiny.controller;
        PersistenceController &store = *tiny.store;
        NoteEntity kept = TemporaryStore::newNote(QStringLiteral("kept"), QStringLiteral("# kept"));
        // Inserted through the store's view context, since this test does not use the shared
        // fixture's store.
        kept.insert(store.viewContext());
        controller.initialLoad(store.viewContext());
        state.setSelectedNoteID(kept.id);
        const QString path = file(QStringLiteral("opened.md"), QStringLiteral("# Opened\n"));
        const LocalFileOpenRequest opened = request(path, QStringLiteral("# Opened\n"));

        std::unique_ptr<OtherStoreWriter> other;
        // Either the disk is filled so the commit fails, or another writer holds the lock so the
        // write is refused at once; never both.
        if (cause == StoreFailureReason::Cause::diskFull)
            tiny.disk.fill();
        else
            other = std::make_unique<OtherStoreWriter>(store.storePath());
        StdoutCapture output;
        QSignalSpy inserted(&controller.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy created(&controller, &NoteListController::noteCreated);
        // An opened file goes through the same notification the desktop uses; a new note goes
        // through the controller.
        if (localFile)
            emit tiny.notifications.openLocalFile(opened);
        else
            controller.createNewNote();

        // The log names which way failed; the message shows on failure.
        QVERIFY2(output.text().startsWith(localFile
                                              ? QStringLiteral("Error creating local file note: ")
                                              : QStringLiteral("Error creating note: ")),
                 qPrintable(output.text()));
        QCOMPARE(prompts.notCreated, QStringList{StoreFailureReason::text(cause)});
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(created.count(), 0);
        QCOMPARE(controller.model().noteIDs(), QList<QUuid>{kept.id});
        QCOMPARE(state.selectedNoteID(), kept.id);
        // Once the store takes writes again, it holds nothing of it.
        other.reset();
        tiny.disk.free();
        QCOMPARE(count(store.viewContext(), QStringLiteral("SELECT count(*) FROM NoteEntity")), 1);
    }

    // Another program holds the store's write lock: each change the user
    // asks of a note is refused after a short wait, said on screen with the
    // cause, logged, and leaves the note and its row as they were.
    void aChangeTheStoreRefusesLeavesTheNoteAndSaysWhy_data()
    {
        // action picks the controller call; logged is the start of the line expected on standard
        // output.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("logged");
        QTest::newRow("pin") << "pin"
                             << "Error toggling pin: ";
        QTest::newRow("archive") << "archive"
                                 << "Error toggling archive: ";
        QTest::newRow("trash") << "trash"
                               << "Error moving to trash: ";
        QTest::newRow("restore") << "restore"
                                 << "Error restoring from trash: ";
        QTest::newRow("delete") << "delete"
                                << "Error deleting note: ";
        QTest::newRow("stop tracking") << "stop tracking"
                                       << "Error stopping tracking of local file: ";
        QTest::newRow("add to folder") << "add to folder"
                                       << "Error adding note to folder: ";
        QTest::newRow("remove from folder") << "remove from folder"
                                            << "Error removing note from folder: ";
        QTest::newRow("remove from all folders") << "remove from all folders"
                                                 << "Error removing note from all folders: ";
    }

    void aChangeTheStoreRefusesLeavesTheNoteAndSaysWhy()
    {
        QFETCH(QString, action);
        QFETCH(QString, logged);
        const QUuid id = note(QStringLiteral("a"), 1);
        const Folder in = FolderRepository(db()).createFolder(QStringLiteral("In"));
        const Folder other = FolderRepository(db()).createFolder(QStringLiteral("Other"));
        // In one folder already, so removing from it or from all folders has something to remove.
        FolderRepository(db()).addNoteToFolder(id, in.id);
        // Restoring needs a trashed note.
        if (action == QLatin1String("restore"))
            repository().moveToTrash(id);
        // Stopping tracking needs a note tied to a file and its bookmark.
        if (action == QLatin1String("stop tracking")) {
            Note tracked = *repository().fetchByID(id);
            const QString path = file(QStringLiteral("a.md"), QStringLiteral("# a"));
            tracked.sourceFilePath = path;
            tracked.bookmarkData = BookmarkManager::makeBookmarkData(path);
            repository().update(tracked);
        }
        // Each filter is chosen so the note is listed before the change: trash for restore, local
        // files for stop tracking, all notes otherwise.
        f->state.setSidebarFilter(action == QLatin1String("restore") ? SidebarFilter::trash()
                                      : action == QLatin1String("stop tracking")
                                      ? SidebarFilter::localFiles()
                                      : SidebarFilter::allNotes());
        f->controller.initialLoad(db());
        f->state.setSelectedNoteID(id);
        const Note before = *repository().fetchByID(id);
        // The row as shown before the refused change, compared after it.
        const NoteRow rowBefore = model().row(model().indexOf(id));
        QCOMPARE(model().count(), 1);

        // Held for the rest of the test until released below, so every action meets a held lock.
        OtherStoreWriter lock(f->store.path());
        StdoutCapture output;
        // A refused folder change must not announce a folder change.
        QSignalSpy folders(&f->notifications, &AppNotifications::folderDidChange);
        if (action == QLatin1String("pin"))
            f->controller.togglePin(id);
        else if (action == QLatin1String("archive"))
            f->controller.toggleArchive(id);
        else if (action == QLatin1String("trash"))
            f->controller.moveToTrash(id);
        else if (action == QLatin1String("restore"))
            f->controller.restoreFromTrash(id);
        else if (action == QLatin1String("delete"))
            f->controller.deletePermanently(id);
        else if (action == QLatin1String("stop tracking"))
            f->controller.stopTracking(id);
        else if (action == QLatin1String("add to folder"))
            f->controller.addToFolder(id, other.id);
        else if (action == QLatin1String("remove from folder"))
            f->controller.removeFromFolder(id, in.id);
        else
            f->controller.removeFromAllFolders(id);

        // The action returned while the lock was still held, i.e. it gave up after its short wait.
        QVERIFY(lock.holdsTheLock());
        QVERIFY2(output.text().startsWith(logged), qPrintable(output.text()));
        QCOMPARE(f->prompts.changesRefused,
                 QStringList{StoreFailureReason::text(StoreFailureReason::Cause::storeHeld)});
        QCOMPARE(folders.count(), 0);
        QCOMPARE(model().noteIDs(), QList<QUuid>{id});
        QCOMPARE(model().row(0), rowBefore);
        QCOMPARE(f->state.selectedNoteID(), id);
        lock.release();
        // Read after release: the store holds the note exactly as before.
        QCOMPARE(*repository().fetchByID(id), before);
    }

    // The same through the menu's note actions, which also leave the
    // selection as it was.
    void aMenuActionTheStoreRefusesKeepsTheSelection_data()
    {
        QTest::addColumn<NoteActionType>("type");
        QTest::newRow("pin") << NoteActionType::togglePin;
        QTest::newRow("archive") << NoteActionType::toggleArchive;
        QTest::newRow("trash") << NoteActionType::moveToTrash;
    }

    void aMenuActionTheStoreRefusesKeepsTheSelection()
    {
        QFETCH(NoteActionType, type);
        const QUuid id = note(QStringLiteral("a"), 1);
        f->controller.initialLoad(db());
        f->state.setSelectedNoteID(id);
        const Note before = *repository().fetchByID(id);
        OtherStoreWriter lock(f->store.path());
        StdoutCapture output;
        // The menu's note actions arrive as a notification carrying the note's id and the action.
        emit f->notifications.noteAction(NoteAction{id, type});
        QCOMPARE(f->prompts.changesRefused.size(), 1);
        QCOMPARE(model().noteIDs(), QList<QUuid>{id});
        QCOMPARE(f->state.selectedNoteID(), id);
        lock.release();
        // Read after the lock is released, as in the previous test.
        QCOMPARE(*repository().fetchByID(id), before);
    }

    // The rows of notes whose typing the store refused say so, and stop
    // saying it once the store has it.
    void rowsOfNotesNotStoredAreMarked()
    {
        const QUuid first = note(QStringLiteral("first"), 1);
        const QUuid second = note(QStringLiteral("second"), 2);
        f->controller.initialLoad(db());
        QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
        // The TextNotStoredRole value of a note's row, looked up by id.
        const auto marked = [this](const QUuid &id) {
            return model().index(model().indexOf(id)).data(NoteListViewModel::TextNotStoredRole);
        };
        // The second id matches no listed note; it is ignored, so exactly one row changes.
        emit f->notifications.unsavedNotesChanged({second, QUuid::createUuid()});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), model().indexOf(second));
        QCOMPARE(marked(second), QVariant(true));
        QCOMPARE(marked(first), QVariant(false));
        // An empty set clears the mark, and the row that lost it is told once more.
        emit f->notifications.unsavedNotesChanged({});
        QCOMPARE(changed.count(), 2);
        QCOMPARE(marked(second), QVariant(false));
    }

    void filterChangeClearsASelectionThatLeftTheList()
    {
        const QUuid live = note(QStringLiteral("live"), 1);
        const QUuid gone = note(QStringLiteral("gone"), 2);
        repository().moveToTrash(gone);
        f->controller.initialLoad(db());
        f->state.setSelectedNoteID(live);
        QCOMPARE(f->state.selectedNote()->id, live);

        // The live note is in no folder, so the unfiled list still holds it and the selection
        // stays.
        f->state.setSidebarFilter(SidebarFilter::unfiled());
        QCOMPARE(f->state.selectedNoteID(), live);
        // The trash lists only the trashed note, so the live one's selection is cleared.
        f->state.setSidebarFilter(SidebarFilter::trash());
        QCOMPARE(titles(), QStringList{"gone"});
        QVERIFY(f->state.selectedNoteID().isNull());
        QVERIFY(!f->state.selectedNote());
    }

    void searchFollowsTheQueryAndSurvivesSortAndFolderChanges()
    {
        note(QStringLiteral("Zażółć"), 1);
        note(QStringLiteral("other"), 2);
        f->controller.initialLoad(db());
        // Matches "Zażółć" though the query is lower case; "other" holds no "z".
        f->state.setSearchQuery(QStringLiteral("z"));
        QTRY_COMPARE(titles(), QStringList{"Zażółć"});
        f->state.setSortOption(SortOption::title);
        QTRY_COMPARE(titles(), QStringList{"Zażółć"});
        // A folder change runs the current query again, and the answer must be the same.
        emit f->notifications.folderDidChange();
        QTRY_COMPARE(titles(), QStringList{"Zażółć"});
        // Compared at once, not retried: clearing acts without waiting. The order is the title
        // sort chosen above, not modification order, which would put "other" first.
        f->state.setSearchQuery(QString());
        QCOMPARE(titles(), (QStringList{"Zażółć", "other"}));
    }

    // Clearing a search shows the list it replaced when the store has not
    // changed since that list was read; a write meanwhile, by this program
    // or another, or another sort, has it read again in its new order.
    void clearingASearchShowsTheListItReplaced_data()
    {
        // meanwhile names what happens between the search and its clearing; after is the list
        // expected once cleared.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("nothing written") << QString() << QStringList{"Zażółć", "Ab"};
        QTest::newRow("another program saved a note")
            << QStringLiteral("another program") << QStringList{"Ab", "Zażółć"};
        QTest::newRow("this program saved a note")
            << QStringLiteral("this program") << QStringList{"Ab", "Zażółć"};
        QTest::newRow("another sort chosen")
            << QStringLiteral("sort") << QStringList{"Ab", "Zażółć"};
    }
    void clearingASearchShowsTheListItReplaced()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, after);
        // "Ab" is older, so it is second in the first list; making it the newest moves it first.
        const QUuid older = note(QStringLiteral("Ab"), 1);
        note(QStringLiteral("Zażółć"), 2);
        f->controller.initialLoad(db());
        QCOMPARE(titles(), (QStringList{"Zażółć", "Ab"}));
        f->state.setSearchQuery(QStringLiteral("z"));
        QTRY_COMPARE(titles(), QStringList{"Zażółć"});

        // Later than any note stored here, so the note given this time becomes the newest.
        const QDateTime newest(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);
        if (meanwhile == QLatin1String("another program")) {
            // A second connection to the same store file: a write this program did not make
            // itself.
            SqliteConnection other(f->store.path(), SqliteConnection::Access::readWriteExisting);
            SqliteStatement update =
                other.prepare(QStringLiteral("UPDATE NoteEntity SET modifiedAt = ? WHERE id = ?"));
            update.bind(1, newest).bind(2, older).step();
        } else if (meanwhile == QLatin1String("this program")) {
            Note saved = *repository().fetchByID(older);
            saved.modifiedAt = newest;
            repository().update(saved);
        } else if (meanwhile == QLatin1String("sort")) {
            f->state.setSortOption(SortOption::title);
            // Waits until the search run for the new sort is answered before clearing.
            QTRY_VERIFY(!NoteListProbe::isSearchPending(f->controller));
        }
        f->state.setSearchQuery(QString());
        QCOMPARE(titles(), after);
    }

    // Typing waits for a pause before it searches; Enter and clearing act
    // at once; an answer to a query no longer entered never shows.
    void searchWaitsForTypingToSettleAndDropsStaleAnswers()
    {
        note(QStringLiteral("Zażółć"), 1);
        note(QStringLiteral("other"), 2);
        f->controller.initialLoad(db());
        // All notes newest first: "other" (minutes 2) before "Zażółć" (minutes 1).
        const QStringList all{"other", "Zażółć"};

        f->state.setSearchQuery(QStringLiteral("z"));
        // Still the full list right after typing: no search has run yet.
        QCOMPARE(titles(), all);
        QTRY_COMPARE(titles(), QStringList{"Zażółć"});

        // Enter: no pause needed; the later query wins.
        f->state.setSearchQuery(QStringLiteral("za"));
        // searchNow runs the query without the pause; of the two asked in a row, only the last
        // one's answer shows.
        f->controller.searchNow();
        f->state.setSearchQuery(QStringLiteral("oth"));
        f->controller.searchNow();
        QTRY_COMPARE(titles(), QStringList{"other"});

        // Cleared while a search is under way: the full list stays.
        f->state.setSearchQuery(QStringLiteral("z"));
        f->controller.searchNow();
        // Cleared while "z" is being searched: the full list shows at once and that answer is
        // dropped.
        f->state.setSearchQuery(QString());
        QCOMPARE(titles(), all);
        // A filter chosen while typing shows its own list, also after the pause.
        f->state.setSearchQuery(QStringLiteral("oth"));
        // The trash holds nothing, so the filter's own list is empty.
        f->state.setSidebarFilter(SidebarFilter::trash());
        QCOMPARE(titles(), QStringList());
        QTRY_VERIFY(!NoteListProbe::isSearchPending(f->controller));
        // Still empty after the typing pause ends: the pending "oth" search did not bring back a
        // list from another filter.
        QCOMPARE(titles(), QStringList());
        f->state.setSearchQuery(QString());
        f->state.setSidebarFilter(SidebarFilter::allNotes());
        QCOMPARE(titles(), all);
    }

    // The list tells when it holds the answer to the query entered last,
    // also when that answer is the list it already showed, and never for
    // the answer to an earlier query that comes in the typing pause.
    void searchAnsweredTellsTheAnswerToTheLastQueryOnly()
    {
        note(QStringLiteral("Zażółć"), 1);
        note(QStringLiteral("other"), 2);
        f->controller.initialLoad(db());
        QSignalSpy answered(&f->controller, &NoteListController::searchAnswered);

        f->state.setSearchQuery(QStringLiteral("z"));
        // A search asked by Enter is answered, and told, exactly once.
        f->controller.searchNow();
        QTRY_COMPARE(answered.count(), 1);
        QCOMPARE(titles(), QStringList{"Zażółć"});

        // Cleared first so the next "z" search starts from the full list.
        f->state.setSearchQuery(QString());
        answered.clear();
        f->state.setSearchQuery(QStringLiteral("z"));
        f->controller.searchNow();
        // Typed before the "z" answer comes back; that answer arrives within the new query's pause
        // and is not told. Only the "za" answer is told, once, after the pause.
        f->state.setSearchQuery(QStringLiteral("za"));
        QTRY_VERIFY(!NoteListProbe::isSearchPending(f->controller));
        QCOMPARE(answered.count(), 1);
        QCOMPARE(titles(), QStringList{"Zażółć"});
    }

    // A query most notes match shows the head of its answer, then the
    // whole: the head is not complete, the whole keeps the head's rows in
    // place, and the view is sent to the selected note once it is listed.
    void aBroadSearchShowsItsHeadThenTheWholeAnswer_data()
    {
        // selected is an index into the "za" notes (-1 for none); listsReplaced is the expected
        // number of listReplaced signals.
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("listsReplaced");
        QTest::newRow("nothing selected") << -1 << 1;
        QTest::newRow("the selected note in the head") << 5 << 1;
        // Per the row's name, index 240 lies beyond the head, so the view is sent to it a second
        // time, once the whole answer lists it.
        QTest::newRow("the selected note after the head") << 240 << 2;
    }
    void aBroadSearchShowsItsHeadThenTheWholeAnswer()
    {
        QFETCH(int, selected);
        QFETCH(int, listsReplaced);
        const QList<QUuid> za = broadAnswers().first;
        f->controller.initialLoad(db());
        if (selected >= 0)
            f->state.setSelectedNoteID(za[selected]);
        QSignalSpy replaced(&f->controller, &NoteListController::listReplaced);
        QSignalSpy answered(&f->controller, &NoteListController::searchAnswered);
        QSignalSpy reset(&model(), &QAbstractItemModel::modelReset);
        QList<QUuid> shown;
        bool shownComplete = true;
        // A context object for the connection below, so it ends when watch goes out of scope with
        // the test.
        QObject watch;
        // When the head is shown, records its ids and completeness and clears the reset spy, so
        // only resets after the head are counted.
        connect(&f->controller, &NoteListController::searchAnswerShown, &watch, [&] {
            shown = model().noteIDs();
            shownComplete = model().isComplete();
            reset.clear();
        });

        f->state.setSearchQuery(QStringLiteral("za"));
        f->controller.searchNow();
        QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, 20000);
        // The head holds the first firstScreens.rows notes of the answer, in the same order.
        QCOMPARE(shown, za.mid(0, NoteSearchWorker::firstScreens.rows));
        QVERIFY(!shownComplete);
        // The whole answer holds all "za" notes; the "ze" ones never match.
        QCOMPARE(model().noteIDs(), za);
        QVERIFY(model().isComplete());
        // No reset after the head: the whole answer extended the rows already shown.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(replaced.count(), listsReplaced);
        QCOMPARE(f->state.selectedNoteID(), selected >= 0 ? za[selected] : QUuid());
    }

    // The query searched again (here for a folder change) changes the list
    // in place: its head does not cut the list short first.
    void aSearchRunAgainKeepsItsListWhole()
    {
        const QList<QUuid> za = broadAnswers().first;
        f->controller.initialLoad(db());
        QSignalSpy answered(&f->controller, &NoteListController::searchAnswered);
        f->state.setSearchQuery(QStringLiteral("za"));
        f->controller.searchNow();
        QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, 20000);
        // Minutes 1 is newer than every "za" note (all at 0 or less), so the added note heads the
        // answer.
        const QUuid added = note(QStringLiteral("za new"), 1);
        QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model(), &QAbstractItemModel::modelReset);
        QSignalSpy replaced(&f->controller, &NoteListController::listReplaced);

        // A folder change runs the query again; its answer also comes as a head and then a whole.
        emit f->notifications.folderDidChange();
        QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 2, 20000);
        QCOMPARE(model().noteIDs(), QList<QUuid>{added} + za);
        QVERIFY(model().isComplete());
        // Neither part may remove rows or reset: the new answer starts with the old rows, so it
        // can only add to them.
        QCOMPARE(removed.count(), 0);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(replaced.count(), 0);
    }

    // Answers to a query no longer entered never change the list: the
    // answer, head and whole, of a query the user typed past is already on
    // its way to the window when the next query is asked, and is dropped.
    void aNewerQueryReplacesBothPartsOfAnOlderAnswer()
    {
        const auto [za, ze] = broadAnswers();
        f->controller.initialLoad(db());
        // The worker that runs searches, found as a child of the controller.
        auto *worker = f->controller.findChild<NoteSearchWorker *>();
        QVERIFY(worker);
        QSignalSpy answered(&f->controller, &NoteListController::searchAnswered);
        f->state.setSearchQuery(QStringLiteral("za"));
        f->controller.searchNow();
        QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, 20000);
        QCOMPARE(model().noteIDs(), za);

        // The thread is held after its next search, whose answer then waits
        // on the window's thread until the newer query has been asked.
        // Shared: the thread may run the hook once more after this test.
        struct Hold
        {
            // Counts searches since the hook was installed, so only the first one is held.
            std::atomic<int> searches = 0;
            QSemaphore searched;
            QSemaphore proceed;
        };
        // Captured by value in the hook, so the hook can still reach it after this test's locals
        // are gone.
        const auto hold = std::make_shared<Hold>();
        worker->setAfterEachSearch([hold](SqliteConnection &) {
            // The first search after install signals that it has searched, then waits up to 20 s
            // for proceed; later ones pass straight through.
            if (hold->searches++ == 0) {
                hold->searched.release();
                hold->proceed.tryAcquire(1, 20000);
            }
        });
        QList<QUuid> shown;
        // Every list the model ever showed, collected on each reset, insertion and row change.
        const auto look = [&] { shown += model().noteIDs(); };
        connect(&model(), &QAbstractItemModel::modelReset, this, look);
        connect(&model(), &QAbstractItemModel::rowsInserted, this, look);
        connect(&model(), &QAbstractItemModel::dataChanged, this, look);
        f->state.setSearchQuery(QStringLiteral("ze"));
        f->controller.searchNow();
        // The "ze" search has run and is held; its answer is not yet sent.
        QVERIFY(hold->searched.tryAcquire(1, 20000));
        // The newer query is asked while the older answer waits, then the worker is let go.
        f->state.setSearchQuery(QStringLiteral("za"));
        f->controller.searchNow();
        hold->proceed.release();

        QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 2, 20000);
        QCOMPARE(model().noteIDs(), za);
        QVERIFY(model().isComplete());
        // No "ze" note ever appeared in any list shown, neither from the head nor from the whole
        // answer.
        for (const QUuid &id : ze)
            QVERIFY(!shown.contains(id));
    }

    // The model completes a head in place, and tells its count once whole,
    // also when the whole answer holds as many notes as the head.
    void aSearchHeadIsCompletedByTheWholeAnswer_data()
    {
        // head and whole are indexes into the five notes, for the head shown and the whole answer
        // that follows it.
        QTest::addColumn<QList<int>>("head");
        QTest::addColumn<QList<int>>("whole");
        QTest::newRow("more notes than the head") << QList<int>{0, 1} << QList<int>{0, 1, 2, 3};
        QTest::newRow("as many as the head") << QList<int>{0, 1} << QList<int>{0, 1};
        QTest::newRow("the notes changed meanwhile") << QList<int>{0, 1} << QList<int>{1, 2};
    }
    void aSearchHeadIsCompletedByTheWholeAnswer()
    {
        QFETCH(QList<int>, head);
        QFETCH(QList<int>, whole);
        QList<QUuid> notes;
        // Prepended: n4 (minutes 4, the newest) ends at index 0, matching the newest-first list.
        for (int i = 0; i < 5; ++i)
            notes.prepend(note(QStringLiteral("n%1").arg(i), i));
        f->controller.initialLoad(db());
        const auto pick = [&](const QList<int> &at) {
            QList<QUuid> ids;
            for (int i : at)
                ids.append(notes[i]);
            return ids;
        };
        QSignalSpy counted(&model(), &NoteListViewModel::countChanged);
        QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model(), &QAbstractItemModel::modelReset);

        // Called on the model directly, with no search worker involved.
        model().showSearchHead(pick(head));
        QCOMPARE(model().noteIDs(), pick(head));
        QVERIFY(!model().isComplete());
        // Nobody reads the counts again for a head (the sidebar would).
        QCOMPARE(counted.count(), 0);
        // Clears the removals caused by the head replacing the five-row list.
        removed.clear();
        model().showSearchResults(pick(whole));
        QCOMPARE(model().noteIDs(), pick(whole));
        QVERIFY(model().isComplete());
        QCOMPARE(counted.count(), 1);
        // Only when the whole starts with the head is in-place completion required; the "changed
        // meanwhile" row may remove rows.
        if (whole.mid(0, head.size()) == head) {
            QCOMPARE(removed.count(), 0);
            QCOMPARE(reset.count(), 0);
        }
        // Another list completes it too.
        model().showSearchHead(pick(head));
        // A reload replaces the head with the full list and marks it complete as well.
        f->controller.refresh();
        QVERIFY(model().isComplete());
        QCOMPARE(model().count(), notes.size());
    }

    void aNoteTrashedWhileItsSearchIsAnsweredStaysOut()
    {
        const QUuid kept = note(QStringLiteral("zebra"), 1);
        const QUuid trashed = note(QStringLiteral("zenith"), 2);
        f->controller.initialLoad(db());
        f->state.setSearchQuery(QStringLiteral("ze"));
        f->controller.searchNow();
        // Trashed before the answer comes back: that answer may have been
        // read before the trash, and must not bring the note back.
        f->controller.moveToTrash(trashed);
        QTRY_VERIFY(!NoteListProbe::isSearchPending(f->controller));
        QCOMPARE(titles(), QStringList{"zebra"});
        QVERIFY(f->controller.model().contains(kept));
    }

    void savedNoteChangesItsRowInPlace()
    {
        const QUuid a = note(QStringLiteral("a"), 3);
        note(QStringLiteral("b"), 2);
        const QUuid hidden = note(QStringLiteral("hidden"), 1);
        // Archived, so not in the default list.
        repository().toggleArchive(hidden);
        f->controller.initialLoad(db());
        QCOMPARE(titles(), (QStringList{"a", "b"}));
        QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model(), &QAbstractItemModel::modelReset);

        Note unlisted = *repository().fetchByID(hidden);
        unlisted.title = QStringLiteral("changed");
        // An update to a note not listed changes nothing.
        emit f->notifications.noteDidUpdate(unlisted);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model().count(), 2);

        Note saved = *repository().fetchByID(a);
        saved.title = QStringLiteral("a2");
        saved.isPinned = true;
        // Moved a year back: the row keeps its place instead of being re-sorted, as a reload would
        // do.
        saved.modifiedAt = saved.modifiedAt.addYears(-1);
        emit f->notifications.noteDidUpdate(saved);
        // One change for the row, holding title and pin together; nothing inserted or reset.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(titles(), (QStringList{"a2", "b"}));
        QVERIFY(model().row(0).isPinned);
        QCOMPARE(reset.count(), 0);
    }

    void reloadTellsOnlyWhatChanged()
    {
        const QUuid a = note(QStringLiteral("a"), 3);
        const QUuid b = note(QStringLiteral("b"), 2);
        note(QStringLiteral("c"), 1);
        f->controller.initialLoad(db());
        titles(); // the rows are read, as a view would
        QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy counted(&model(), &NoteListViewModel::countChanged);

        // A reload that finds nothing changed emits none of these signals.
        f->controller.refresh();
        QCOMPARE(changed.count() + reset.count() + removed.count() + counted.count(), 0);

        // Changed behind the list's back: that row only.
        Note note = *repository().fetchByID(b);
        note.content = QStringLiteral("nowa treść");
        repository().update(note);
        // Both a and b change in the store behind the list, and each is told as one changed row.
        repository().togglePin(a); // b stays second: a goes first anyway
        f->controller.refresh();
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(model().row(1).preview, QStringLiteral("nowa treść"));

        // Deleted in the store; the reload removes its row and tells the new count once.
        repository().deleteNote(b);
        f->controller.refresh();
        QCOMPARE(reset.count(), 0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(counted.count(), 1);
        QCOMPARE(titles(), (QStringList{"a", "c"}));
    }

    void noteActions_data()
    {
        // The action type is carried as an int and cast back to NoteActionType.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("stillListed");
        QTest::addColumn<bool>("stillSelected");
        QTest::newRow("pin") << int(NoteActionType::togglePin) << true << true;
        QTest::newRow("archive") << int(NoteActionType::toggleArchive) << false << false;
        QTest::newRow("trash") << int(NoteActionType::moveToTrash) << false << false;
    }
    void noteActions()
    {
        QFETCH(int, type);
        const QUuid id = note(QStringLiteral("a"), 1);
        const QUuid elsewhere = note(QStringLiteral("archived"), 2);
        repository().toggleArchive(elsewhere);
        f->controller.initialLoad(db());
        f->state.setSelectedNoteID(id);

        // A note outside the list: nothing at all.
        emit f->notifications.noteAction({elsewhere, NoteActionType(type)});
        QVERIFY(repository().fetchByID(elsewhere)->isArchived);
        QVERIFY(!repository().fetchByID(elsewhere)->isPinned);

        emit f->notifications.noteAction({id, NoteActionType(type)});
        // Pinning keeps the note listed and selected; archiving or trashing removes it from the
        // list and clears the selection.
        QTEST(model().contains(id), "stillListed");
        QTEST(f->state.selectedNoteID() == id, "stillSelected");
        // A selected note is resolved exactly when its id is still the selection.
        QCOMPARE(f->state.selectedNote().has_value(), f->state.selectedNoteID() == id);
    }

    void menuActionsKeepTheSelectionButDeleteAsksAndClearsIt()
    {
        const QUuid id = note(QStringLiteral("a"), 1);
        const QUuid other = note(QStringLiteral("b"), 2);
        f->controller.initialLoad(db());
        f->state.setSelectedNoteID(id);
        // The controller's trash keeps the selection even though the note leaves the list, unlike
        // a menu action.
        f->controller.moveToTrash(id);
        QVERIFY(!model().contains(id));
        QCOMPARE(f->state.selectedNoteID(), id);

        f->state.setSidebarFilter(SidebarFilter::trash());
        f->state.setSelectedNoteID(id);
        f->prompts.confirmDelete = false;
        // Declined: asked once and nothing deleted.
        f->controller.deletePermanently(id);
        QCOMPARE(f->prompts.deleteQuestions, 1);
        QVERIFY(repository().fetchByID(id));
        f->prompts.confirmDelete = true;
        // Confirmed: the note is gone and the selection cleared; the other note is untouched.
        f->controller.deletePermanently(id);
        QVERIFY(!repository().fetchByID(id));
        QVERIFY(f->state.selectedNoteID().isNull());
        QVERIFY(!f->state.selectedNote());
        QVERIFY(repository().fetchByID(other));
    }

    void folderChangesAreAnnounced()
    {
        const QUuid id = note(QStringLiteral("a"), 1);
        Folder folder = FolderRepository(db()).createFolder(QStringLiteral("F"));
        f->controller.initialLoad(db());
        f->state.setSidebarFilter(SidebarFilter::folder(folder));
        QSignalSpy announced(&f->notifications, &AppNotifications::folderDidChange);
        // Each folder change through the controller is announced once, and the folder's list
        // follows it.
        f->controller.addToFolder(id, folder.id);
        QCOMPARE(announced.count(), 1);
        QCOMPARE(titles(), QStringList{"a"});
        f->controller.removeFromAllFolders(id);
        QCOMPARE(announced.count(), 2);
        QCOMPARE(model().count(), 0);
    }

    void queuedFilesOpenOnceInOrder()
    {
        const QString first = file(QStringLiteral("one.md"), QStringLiteral("# Notes\ntext"));
        const QString second = file(QStringLiteral("two.md"), QString());
        // Two requests already queued; the second file is empty.
        f->pendingLocalFiles.append(request(first, QStringLiteral("# Notes\ntext")));
        f->pendingLocalFiles.append(request(second, QString()));
        // The first also arrives by notification before the list is loaded:
        // it waits in the queue and is opened from there, once.
        emit f->notifications.openLocalFile(request(first, QStringLiteral("# Notes\ntext")));
        // The first load takes every queued request, opens them in order and switches the list to
        // local files.
        f->controller.initialLoad(db());
        QVERIFY(f->pendingLocalFiles.takeAll().isEmpty());
        QCOMPARE(f->state.sidebarFilter(), SidebarFilter::localFiles());
        // The empty file is titled "Untitled"; opened last, it is the newest, so it heads the list
        // and ends up selected.
        QCOMPARE(titles(), (QStringList{"Untitled", "Notes"}));
        QCOMPARE(f->state.selectedNote()->title, QStringLiteral("Untitled"));
        const Note tracked = *repository().fetchBySourceFilePath(first);
        // The tracked note keeps no text of its own; the file holds it.
        QCOMPARE(tracked.content, QString());
        QVERIFY(tracked.bookmarkData);

        // Delivered by notification while also queued: opened once, and not
        // again by a later first showing.
        const QString third = file(QStringLiteral("three.md"), QStringLiteral("# Three"));
        const LocalFileOpenRequest late = request(third, QStringLiteral("# Three"));
        f->pendingLocalFiles.append(late);
        emit f->notifications.openLocalFile(late);
        // The notification took the request out of the queue too, so the later pass finds nothing
        // and no fourth note is made.
        QVERIFY(f->pendingLocalFiles.takeAll().isEmpty());
        f->controller.localFiles().processPendingLocalFileRequests();
        QCOMPARE(count(db(), QStringLiteral("SELECT count(*) FROM NoteEntity")), 3);
        QCOMPARE(f->state.selectedNote()->title, QStringLiteral("Three"));
    }

    void reopeningATrackedFileMakesNoSecondNote()
    {
        const QString path = file(QStringLiteral("a.md"), QStringLiteral("# A"));
        // A symbolic link to the same file, to be opened by its other name.
        QVERIFY(QFile::link(path, m_files.filePath(QStringLiteral("link.md"))));
        f->controller.initialLoad(db());
        f->controller.localFiles().openLocalFile(request(path, QStringLiteral("# A")));
        const QUuid id = f->state.selectedNoteID();
        const QByteArray bookmark = *repository().fetchByID(id)->bookmarkData;

        // Selected: the editor is asked to read the file again, nothing else.
        QSignalSpy reload(&f->notifications, &AppNotifications::reloadCurrentNoteFromDisk);
        // Opened through the link while its note is selected: the editor is told to read the file
        // again and no note is made.
        f->controller.localFiles().openLocalFile(
            request(m_files.filePath(QStringLiteral("link.md")), QStringLiteral("# A")));
        QCOMPARE(reload.count(), 1);

        f->state.setSidebarFilter(SidebarFilter::allNotes());
        f->state.setSelectedNoteID({});
        // The same file by a path with "/./" in it: the existing note is selected and the filter
        // switched, with no second note and no new bookmark.
        f->controller.localFiles().openLocalFile(
            request(m_files.path() + QStringLiteral("/./a.md"), QStringLiteral("# A")));
        QCOMPARE(f->state.selectedNoteID(), id);
        QCOMPARE(f->state.sidebarFilter(), SidebarFilter::localFiles());
        QCOMPARE(count(db(), QStringLiteral("SELECT count(*) FROM NoteEntity")), 1);
        QCOMPARE(*repository().fetchByID(id)->bookmarkData, bookmark);
    }

    void upgradingAnImportedNote_data()
    {
        // storedText is the imported note's own text. choice is the upgrade answer, questions the
        // expected number of questions, fileAfter the file's text afterwards, and tracks whether
        // the note ends up tied to the file.
        QTest::addColumn<QString>("storedText");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("fileAfter");
        QTest::addColumn<bool>("tracks");
        // Same text as the file: tracked at once, no question asked.
        QTest::newRow("same text: the file, unasked")
            << "# A\nfile" << int(NoteListPrompts::UpgradeChoice::cancel) << 0 << "# A\nfile"
            << true;
        QTest::newRow("edited, keep the edits")
            << "# A\nedited" << int(NoteListPrompts::UpgradeChoice::keepNoteText) << 1
            << "# A\nedited" << true;
        QTest::newRow("edited, take the file")
            << "# A\nedited" << int(NoteListPrompts::UpgradeChoice::useFile) << 1 << "# A\nfile"
            << true;
        // Cancelled: the file stays as it was and the note is not tracked.
        QTest::newRow("edited, cancelled")
            << "# A\nedited" << int(NoteListPrompts::UpgradeChoice::cancel) << 1 << "# A\nfile"
            << false;
    }
    void upgradingAnImportedNote()
    {
        QFETCH(QString, storedText);
        QFETCH(int, choice);
        const QString path = file(QStringLiteral("a.md"), QStringLiteral("# A\nfile"));
        NoteEntity imported = TemporaryStore::newNote(QStringLiteral("A"), storedText);
        // A note already tied to the file's path but with no bookmark, as an import leaves it.
        imported.sourceFilePath = path;
        imported.insert(db());
        f->prompts.upgrade = NoteListPrompts::UpgradeChoice(choice);
        f->controller.initialLoad(db());
        f->controller.localFiles().openLocalFile(request(path, QStringLiteral("# A\nfile")));

        QTEST(f->prompts.upgradeQuestions, "questions");
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QTEST(QString::fromUtf8(written.readAll()), "fileAfter");
        const Note stored = *repository().fetchByID(imported.id);
        QTEST(stored.bookmarkData.has_value(), "tracks");
        // A tracked note keeps no text of its own; an untracked one keeps its text.
        QCOMPARE(stored.content.isEmpty(), stored.bookmarkData.has_value());
        QCOMPARE(count(db(), QStringLiteral("SELECT count(*) FROM NoteEntity")), 1);
    }

    void externalFileBecomesTheSelectedNote()
    {
        note(QStringLiteral("older"), 1);
        const QString path = file(QStringLiteral("plan.md"), QString());
        // The text to store and the file's URL, as the desktop hands over an import.
        const ExternalFileImportRequest request{QStringLiteral("# Plan dnia\nkupić chleb #dom"),
                                                QUrl::fromLocalFile(path)};
        // Before the list is shown there is nowhere to put it.
        emit f->notifications.importExternalFile(request);
        QCOMPARE(count(db(), QStringLiteral("SELECT count(*) FROM NoteEntity")), 1);

        f->controller.initialLoad(db());
        f->state.setSidebarFilter(
            SidebarFilter::tag(Tag(QStringLiteral("projects"), QStringLiteral("work/projects"))));
        emit f->notifications.importExternalFile(request);
        QCOMPARE(titles(), QStringList{QStringLiteral("Plan dnia")});
        const Note imported = *repository().fetchByID(f->state.selectedNoteID());
        QCOMPARE(f->state.selectedNote()->id, imported.id);
        // The filter's tag is written at its end, as for any import.
        QCOMPARE(imported.content, request.content + QStringLiteral("\n\n#work/projects\n"));
        QCOMPARE(imported.sourceFilePath, std::optional<QString>(path));
        QStringList tags;
        for (const Tag &tag : imported.tags)
            tags.append(tag.fullPath);
        tags.sort();
        // "work" is listed as well as "work/projects", and "dom" comes from the text; sorted so
        // the order does not matter.
        QCOMPARE(tags,
                 (QStringList{QStringLiteral("dom"), QStringLiteral("work"),
                              QStringLiteral("work/projects")}));
    }

    // The Open dialog takes Markdown and text files by name; any other is
    // left out without a word.
    void openDialogTakesFilesByName_data() { OpenedFileNames::addRows(); }
    void openDialogTakesFilesByName()
    {
        QFETCH(QString, name);
        // openDialogOrFolder says whether the name is one the Open dialog takes.
        QFETCH(bool, openDialogOrFolder);
        // The fake dialog returns this one file.
        f->prompts.filesToOpen = {file(name, QStringLiteral("# Opened"))};
        f->controller.initialLoad(db());
        // This notification shows the Open dialog.
        emit f->notifications.openMarkdownPreview();
        QCOMPARE(titles(),
                 openDialogOrFolder ? QStringList{QStringLiteral("Opened")} : QStringList());
        // A name not taken is dropped silently: nobody is told of it.
        QVERIFY(f->prompts.notOpened.isEmpty());
    }

    void aFifoIsNeverOpened()
    {
        const QString fifo = m_files.filePath(QStringLiteral("pipe.md"));
        // A named pipe with a Markdown name, made with mode 0600.
        QCOMPARE(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        // Both the pipe and a file of another type are offered; neither may become a note.
        f->prompts.filesToOpen = {fifo, file(QStringLiteral("x.pdf"), QStringLiteral("x"))};
        f->controller.initialLoad(db());
        emit f->notifications.openMarkdownPreview();
        QCOMPARE(count(db(), QStringLiteral("SELECT count(*) FROM NoteEntity")), 0);
    }

    // Files chosen to open that cannot be read are named, each with its
    // reason, in the interface language; a file of another type is left
    // out without a word.
    void filesNotOpenedAreNamedWithTheirReasons()
    {
        const QString big = file(QStringLiteral("big.md"), QStringLiteral("# Big\n"));
        // One byte over the size limit.
        QVERIFY(QFile::resize(big, FileSizeLimits::maxTextFileBytes + 1));
        const QString latin1 = m_files.filePath(QStringLiteral("latin1.md"));
        QFile out(latin1);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Bytes that the test expects to be reported under the not-UTF-8 reason.
        out.write("Za\xbf\xf3\xb3\xe6\n");
        out.close();
        // A directory with a Markdown name.
        const QString folder = m_files.filePath(QStringLiteral("folder.md"));
        QVERIFY(QDir().mkdir(folder));
        // One file for each reason, a name that does not exist, a file of another type and one
        // file that opens.
        f->prompts.filesToOpen = {big,
                                  latin1,
                                  folder,
                                  m_files.filePath(QStringLiteral("gone.md")),
                                  file(QStringLiteral("x.pdf"), QStringLiteral("x")),
                                  file(QStringLiteral("ok.md"), QStringLiteral("ok"))};
        f->controller.initialLoad(db());
        emit f->notifications.openMarkdownPreview();
        QCOMPARE(titles(), QStringList{QStringLiteral("ok")});
        // One message naming every failed file in the order chosen, in the language the fixture
        // starts in; the PDF is not named.
        QCOMPARE(f->prompts.notOpened,
                 QStringList{QStringLiteral("Nie otwarto:\n"
                                            "  • big.md: plik jest większy niż 5 MB\n"
                                            "  • latin1.md: tekst nie jest zapisany w UTF-8\n"
                                            "  • folder.md: to folder, nie plik\n"
                                            "  • gone.md: plik nie istnieje")});

        // Files handed over from the desktop are told the same way.
        f->settings.settings().setAppLanguage(QStringLiteral("en"));
        using Failure = LocalMarkdownFile::ReadFailure;
        f->controller.localFiles().reportNotOpened(
            {{QStringLiteral("a.md"), Failure::notUtf8, {}},
             {QStringLiteral("b.md"), Failure::permissionDenied, {}},
             {QStringLiteral("c.md"), Failure::notRegularFile, {}},
             {QStringLiteral("d.md"), Failure::tooLarge, {}},
             {QStringLiteral("e.md"), Failure::unreadable, QStringLiteral("Input/output error")}});
        QCOMPARE(f->prompts.notOpened.last(),
                 QStringLiteral("Not opened:\n"
                                "  • a.md: its text is not in UTF-8\n"
                                "  • b.md: no permission to read it\n"
                                "  • c.md: it is not a regular file\n"
                                "  • d.md: the file is larger than 5 MB\n"
                                "  • e.md: it cannot be read (Input/output error)"));
        // An empty list tells nothing: the count stays at the two messages already given.
        f->controller.localFiles().reportNotOpened({});
        QCOMPARE(f->prompts.notOpened.size(), 2);
    }

    void dragCarriesTheUpperCaseIdentifier()
    {
        const QUuid id = note(QStringLiteral("a"), 1);
        f->controller.initialLoad(db());
        // The drag data for the first row.
        std::unique_ptr<QMimeData> data(model().mimeData({model().index(0)}));
        // The id as 36 upper-case characters with hyphens and no braces.
        QCOMPARE(data->text(), id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(data->text().size(), 36);
        // The note-id type carries the same characters as Latin-1 bytes.
        QCOMPARE(data->data(NoteListViewModel::noteIDsMimeType()), data->text().toLatin1());
    }
};

// Runs the tests under a QCoreApplication, with no window system; the .moc include below is needed
// because the Q_OBJECT class is defined in this file.
QTEST_GUILESS_MAIN(NoteListTest)
#include "tst_notelist.moc"
