#include "FakeNoteListPrompts.h"
#include "Library/NoteListController.h"
#include "Library/SidebarController.h"
#include "Library/SidebarReadWorker.h"
#include "Library/SidebarReading.h"
#include "Library/SidebarViewModel.h"
#include "Library/TagTreeDiff.h"
#include "LibraryFixture.h"
#include "State/PendingLocalFiles.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Repositories/FolderRepository.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Repositories/NoteWriteQueue.h"
#include "Store/Sqlite/StoreFailureReason.h"
#include "Store/Text/TagExtraction.h"
#include "Store/Text/TagTree.h"
#include "Support/NoteWriteQueueProbe.h"
#include "Support/OtherStoreWriter.h"
#include "Support/SidebarProbe.h"
#include "Support/StdoutCapture.h"
#include "Support/TestEnvironment.h"
#include "Support/WriteAttempt.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>
#include <sqlite3.h>

namespace {

QStringList paths(const QList<Tag> &tags, const QString &indent = QString())
{
    QStringList result;
    for (const Tag &tag : tags) {
        result.append(indent + tag.name);
        result += paths(tag.children, indent + QStringLiteral("  "));
    }
    return result;
}

QString upper(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Holds the sidebar's reading thread after each read it makes until told to
// go on: `built` counts the reads made, each `proceed` lets one go on.
struct HeldReads
{
    explicit HeldReads(SidebarReadWorker &worker)
        : m_worker(worker)
    {
        worker.setAfterEachRead([this](SqliteConnection &) {
            built.release();
            proceed.tryAcquire(1, 20000);
        });
    }
    // Reads asked for from now on are not held.
    void stopHolding() { m_worker.setAfterEachRead({}); }

    QSemaphore built;
    QSemaphore proceed;

private:
    SidebarReadWorker &m_worker;
};

} // namespace

// The sidebar's model and decisions over a real store.
class SidebarTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LibraryFixture> f;
    std::unique_ptr<SidebarController> m_controller;
    quint64 m_lastSaveNumber = 0;

    SidebarViewModel &model() { return m_controller->model(); }
    SqliteConnection &db() { return f->store.db(); }

    // A note saved the way the editor saves it (its tags linked from its text).
    QUuid save(const QString &content, bool archived = false, bool trashed = false,
               bool bookmark = false)
    {
        const NoteEntity entity = f->store.insertNote(QStringLiteral("n"));
        NoteRepository repository(db());
        Note note = *repository.fetchByID(entity.id);
        note.content = content;
        note.isArchived = archived;
        note.isTrashed = trashed;
        if (bookmark) {
            note.sourceFilePath = QStringLiteral("/a.md");
            note.bookmarkData = QByteArray("b");
        }
        repository.update(note);
        return entity.id;
    }

    // The note's text stored anew (its tags linked again), with nobody told.
    Note storeText(const QUuid &id, const QString &content)
    {
        NoteRepository repository(db());
        Note note = *repository.fetchByID(id);
        note.content = content;
        repository.update(note);
        return note;
    }

    // The editor's announcement of a save, and the turns of the event loop
    // after it in which the sidebar reads the store.
    void announceSave(const Note &note)
    {
        emit f->notifications.noteDidUpdate(note);
        QTRY_VERIFY(!SidebarProbe::isRefreshPending(*m_controller));
    }

    // The store's writer as the editor uses it: a text it stored is
    // announced with the note as stored; a text it refused is kept, tried
    // again by the writer, and announced once a later attempt stores it.
    std::unique_ptr<NoteWriteQueue> editorWrites()
    {
        return std::make_unique<NoteWriteQueue>(
            db(), [this](const NoteWriteQueue::Outcome &outcome) {
                if (outcome.result == NoteWriteQueue::Result::stored)
                    emit f->notifications.noteDidUpdate(outcome.note);
            });
    }

    // A text saved as the editor saves it: by the store's writer, on its own
    // thread and connection, the text only (the store keeps the note's
    // flags and folders as it has them). The outcome is handed over without
    // running the event loop, so the sidebar reads nothing yet.
    void saveText(NoteWriteQueue &writes, Note note, const QString &text)
    {
        note.content = text;
        writes.enqueue(++m_lastSaveNumber, {note, text, NoteTextSave::Source::asIs});
        NoteWriteQueueProbe::finish(writes);
    }

    // What a sidebar set up afresh on the store shows, read at once.
    void verifyShowsTheStore()
    {
        SidebarViewModel fresh;
        fresh.setup(db());
        fresh.updateCounts();
        fresh.loadTags();
        fresh.loadFolders();
        QCOMPARE(model().allNotesCount(), fresh.allNotesCount());
        QCOMPARE(model().localFilesCount(), fresh.localFilesCount());
        QCOMPARE(model().archivedCount(), fresh.archivedCount());
        QCOMPARE(model().trashCount(), fresh.trashCount());
        QCOMPARE(paths(model().tagTree()), paths(fresh.tagTree()));
        QCOMPARE(model().folders(), fresh.folders());
    }

    QList<QUuid> foldersOf(const QUuid &noteID)
    {
        return NoteRepository(db()).fetchByID(noteID)->folderIDs;
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }
    void init()
    {
        f = std::make_unique<LibraryFixture>();
        m_controller = std::make_unique<SidebarController>(f->state, f->notifications);
    }
    void cleanup()
    {
        m_controller.reset();
        f.reset();
    }

    void emptyStoreAndNothingBeforeSetup()
    {
        save(QStringLiteral("#tag"));
        model().updateCounts();
        model().loadTags();
        QVERIFY(!model().createFolder(QStringLiteral("A"), std::nullopt));
        QCOMPARE(m_controller->dropOnFolder({upper(QUuid::createUuid())}, QUuid::createUuid()),
                 SidebarController::DropResult::refused);
        QCOMPARE(model().allNotesCount(), 0);
        QVERIFY(model().tagTree().isEmpty());

        TemporaryStore empty;
        m_controller->initialLoad(empty.db());
        QCOMPARE(model().allNotesCount() + model().trashCount(), 0);
        QVERIFY(model().folders().isEmpty());
        QVERIFY(model().tagTree().isEmpty());
        m_controller.reset(); // before the store it was set up on goes
    }

    void counts()
    {
        save(QString());
        save(QString(), false, false, true);
        save(QString(), true);
        save(QString(), true, true);
        save(QString(), false, true, true);
        m_controller->initialLoad(db());
        QCOMPARE(model().allNotesCount(), 2);
        QCOMPARE(model().localFilesCount(), 1);
        QCOMPARE(model().archivedCount(), 1);
        // Archived and trashed counts in the trash only.
        QCOMPARE(model().trashCount(), 2);

        QSignalSpy all(&model(), &SidebarViewModel::allNotesCountChanged);
        QSignalSpy trash(&model(), &SidebarViewModel::trashCountChanged);
        save(QString());
        announceSave(Note());
        QCOMPARE(all.count(), 1);
        QCOMPARE(trash.count(), 0);
    }

    // Search, filter and sort write nothing: the sidebar keeps its counts,
    // tags and folders without reading them again, also when told a note was
    // saved. A write, also through another connection, is read on the next
    // such announcement, and never on the window's connection.
    void readsTheStoreOnlyAfterAWrite()
    {
        save(QStringLiteral("#a"));
        FolderRepository(db()).createFolder(QStringLiteral("F"));
        m_controller->initialLoad(db());
        // The reading thread's first look at the store.
        m_controller->scheduleRefresh();
        QTRY_VERIFY(!SidebarProbe::isRefreshPending(*m_controller));
        SidebarParts read;
        const QMetaObject::Connection reads =
            connect(SidebarProbe::readWorker(model()), &SidebarReadWorker::done, this,
                    [&](quint64, const SidebarReading &reading) {
                        read |= reading.parts & ~reading.unchanged;
                    });
        int queries = 0;
        sqlite3_trace_v2(
            db().handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *count, void *, void *) {
                ++*static_cast<int *>(count);
                return 0;
            },
            &queries);

        f->state.setSearchQuery(QStringLiteral("a"));
        m_controller->selectFilter(SidebarFilter::archived());
        f->state.setSortOption(SortOption::title);
        emit f->notifications.noteDidUpdate(Note());
        emit f->notifications.noteDidUpdate(Note());
        m_controller->scheduleRefresh();
        QTRY_VERIFY(!SidebarProbe::isRefreshPending(*m_controller));
        QCOMPARE(int(read), 0);

        {
            SqliteConnection other(f->store.path());
            other.execute(QStringLiteral("UPDATE NoteEntity SET isArchived = 1"));
        }
        emit f->notifications.noteDidUpdate(Note());
        QTRY_VERIFY(!SidebarProbe::isRefreshPending(*m_controller));
        QCOMPARE(int(read), int(SidebarParts(SidebarPart::counts) | SidebarPart::tags));
        QCOMPARE(model().archivedCount(), 1);
        QCOMPARE(model().allNotesCount(), 0);
        QVERIFY(model().tagTree().isEmpty());
        sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr);
        disconnect(reads);
        QCOMPARE(queries, 0);
    }

    // Wired as the program wires it, the notes list's new notes are read by
    // the sidebar after the list showed them: counts, tags and folder counts
    // are right once the event loop has run, and a burst of new notes is
    // read once.
    void newNotesAreCountedOnceTheEventLoopRan()
    {
        const Folder folder = FolderRepository(db()).createFolder(QStringLiteral("F"));
        save(QStringLiteral("#old"));
        m_controller->initialLoad(db());
        FakeNoteListPrompts prompts;
        PendingLocalFiles pending;
        NoteListController list(f->state, f->notifications, pending, prompts);
        connect(&list.model(), &NoteListViewModel::countChanged, m_controller.get(),
                &SidebarController::scheduleRefresh);
        list.initialLoad(db());
        const Tag tag(Tag::pathId(QStringLiteral("new")), QStringLiteral("new"),
                      QStringLiteral("new"));
        f->state.setSidebarFilter(SidebarFilter::tag(tag));
        QSignalSpy all(&model(), &SidebarViewModel::allNotesCountChanged);
        QSignalSpy tags(&model(), &SidebarViewModel::tagTreeChanged);

        list.createNewNote();
        list.createNewNote();
        list.createNewNote();
        QTRY_COMPARE(model().allNotesCount(), 4);
        QTRY_COMPARE(paths(model().tagTree()), QStringList({"new", "old"}));
        QCOMPARE(all.count(), 1);
        QCOMPARE(tags.count(), 1);

        f->state.setSidebarFilter(SidebarFilter::folder(folder));
        QSignalSpy folders(&model(), &SidebarViewModel::foldersChanged);
        list.createNewNote();
        list.createNewNote();
        QTRY_COMPARE(model().folders().value(0).noteCount, 2);
        QCOMPARE(model().allNotesCount(), 6);
        QCOMPARE(folders.count(), 1);
    }

    // A save reaches the sidebar by one route: nothing is read while the
    // save is announced (the editor and the list show it first), and the
    // store is read once afterwards, however many announcements came in
    // that turn, on the sidebar's own thread: the window's connection reads
    // nothing at all.
    void savesAreReadOnceAfterTheSaveOffTheWindowThread()
    {
        const QUuid id = save(QStringLiteral("#a"));
        const Folder folder = FolderRepository(db()).createFolder(QStringLiteral("F"));
        FolderRepository(db()).addNoteToFolder(id, folder.id);
        m_controller->initialLoad(db());
        FakeNoteListPrompts prompts;
        PendingLocalFiles pending;
        NoteListController list(f->state, f->notifications, pending, prompts);
        connect(&list.model(), &NoteListViewModel::countChanged, m_controller.get(),
                &SidebarController::scheduleRefresh);
        list.initialLoad(db());
        const std::unique_ptr<NoteWriteQueue> writes = editorWrites();
        const Note note = *NoteRepository(db()).fetchByID(id);
        QSignalSpy tags(&model(), &SidebarViewModel::tagTreeChanged);
        QSignalSpy answers(SidebarProbe::readWorker(model()), &SidebarReadWorker::done);
        int queries = 0;
        sqlite3_trace_v2(
            db().handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *count, void *, void *) {
                ++*static_cast<int *>(count);
                return 0;
            },
            &queries);

        saveText(*writes, note, QStringLiteral("#b"));
        emit f->notifications.noteDidUpdate(note);
        QCOMPARE(paths(model().tagTree()), QStringList({"a"}));
        QTRY_VERIFY(!SidebarProbe::isRefreshPending(*m_controller));
        sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr);
        QCOMPARE(paths(model().tagTree()), QStringList({"b"}));
        QCOMPARE(tags.count(), 1);
        QCOMPARE(answers.count(), 1);
        QCOMPARE(queries, 0);
        verifyShowsTheStore();
    }

    // After every kind of text save the sidebar shows what the store holds:
    // the counts, the folders with their counts of live notes and the tags
    // of live notes. A save the store refused changes nothing until the
    // writer stores it on a later attempt.
    void sidebarIsRightAfterEachSave_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stopsTrackingItsFile");
        QTest::addColumn<bool>("archivedMeanwhile");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<qint64>("localFiles");
        QTest::addColumn<bool>("tagsChange");
        QTest::newRow("adds a tag") << "#a #shared #new" << false << false << false
                                    << QStringList{"a", "new", "shared"} << qint64(1) << true;
        QTest::newRow("same tags") << "#shared words #a" << false << false << false
                                   << QStringList{"a", "shared"} << qint64(1) << false;
        QTest::newRow("drops the only use of a tag")
            << "#shared" << false << false << false << QStringList{"shared"} << qint64(1) << true;
        QTest::newRow("stops tracking its file")
            << "#a #shared" << true << false << false << QStringList{"a", "shared"} << qint64(0)
            << false;
        // The editor's copy still says live: the note stays archived, out of
        // the counts of live notes and its folder's count, its tags unshown.
        QTest::newRow("of a note archived meanwhile")
            << "#a #shared #new" << false << true << false << QStringList{"shared"} << qint64(0)
            << false;
        QTest::newRow("refused, then stored on a retry")
            << "#new" << false << false << true << QStringList{"new", "shared"} << qint64(1)
            << true;
    }
    void sidebarIsRightAfterEachSave()
    {
        QFETCH(QString, text);
        QFETCH(bool, stopsTrackingItsFile);
        QFETCH(bool, archivedMeanwhile);
        QFETCH(bool, refused);
        QFETCH(bool, tagsChange);
        const QUuid edited = save(QStringLiteral("#a #shared"), false, false, true);
        const QUuid other = save(QStringLiteral("#shared"));
        const QUuid archived = save(QStringLiteral("#old"), true);
        save(QStringLiteral("#gone"), false, true);
        FolderRepository folders(db());
        const Folder folder = folders.createFolder(QStringLiteral("F"));
        for (const QUuid &id : {edited, other, archived})
            folders.addNoteToFolder(id, folder.id);
        if (refused)
            db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON NoteEntity BEGIN "
                                        "SELECT RAISE(ABORT, 'disk full'); END"));
        Note note = *NoteRepository(db()).fetchByID(edited);
        m_controller->initialLoad(db());
        QCOMPARE(model().folders().value(0).noteCount, 2);
        if (archivedMeanwhile) {
            // As the list does: its own write, then the same refresh route.
            NoteRepository(db()).toggleArchive(edited);
            m_controller->scheduleRefresh();
            QTRY_VERIFY(!SidebarProbe::isRefreshPending(*m_controller));
            QCOMPARE(model().folders().value(0).noteCount, 1);
        }
        if (stopsTrackingItsFile)
            note.bookmarkData.reset();
        const std::unique_ptr<NoteWriteQueue> writes = editorWrites();
        QSignalSpy counts(&model(), &SidebarViewModel::allNotesCountChanged);
        QSignalSpy archivedCounts(&model(), &SidebarViewModel::archivedCountChanged);
        QSignalSpy folderChanges(&model(), &SidebarViewModel::foldersChanged);
        QSignalSpy tagChanges(&model(), &SidebarViewModel::tagTreeChanged);
        StdoutCapture output;

        saveText(*writes, note, text);
        if (refused) {
            // Nothing was stored, so nothing is announced or read again.
            QVERIFY(!SidebarProbe::isRefreshPending(*m_controller));
            QCOMPARE(paths(model().tagTree()), QStringList({"a", "shared"}));
            verifyShowsTheStore();
            db().execute(QStringLiteral("DROP TRIGGER refuse"));
            writes->retryNow();
            NoteWriteQueueProbe::finish(*writes);
        }
        QTRY_VERIFY(!SidebarProbe::isRefreshPending(*m_controller));
        QTEST(QStringList(paths(model().tagTree())), "tags");
        QTEST(model().localFilesCount(), "localFiles");
        QCOMPARE(tagChanges.count(), tagsChange ? 1 : 0);
        QCOMPARE(counts.count() + archivedCounts.count() + folderChanges.count(), 0);
        QVERIFY2(output.text().isEmpty(), qPrintable(output.text()));
        verifyShowsTheStore();
    }

    void failedCountIsReportedNotZero()
    {
        save(QString());
        m_controller->initialLoad(db());
        db().execute(QStringLiteral("ALTER TABLE NoteRow RENAME TO NoteRowGone"));
        StdoutCapture output;
        model().updateCounts();
        QVERIFY(output.text().startsWith(QStringLiteral("Error counting notes: ")));
        QCOMPARE(model().allNotesCount(), 1);
    }

    void tagTreeOfLiveNotes()
    {
        save(QStringLiteral("#a/b/c and #Work"));
        save(QStringLiteral("#work #a"));
        save(QStringLiteral("```\n#incode\n```\n`#inline` text"));
        save(QStringLiteral("#archived"), true);
        save(QStringLiteral("#trashed"), false, true);
        m_controller->initialLoad(db());
        QCOMPARE(paths(model().tagTree()), (QStringList{"Work", "a", "  b", "    c", "work"}));
        // The same tree as the live notes' texts give.
        QStringList fromText;
        for (const QString &text : {QStringLiteral("#a/b/c and #Work"), QStringLiteral("#work #a")})
            fromText += TagExtraction::extractTags(text);
        QCOMPARE(model().tagTree(), TagTree::buildTagTree(fromText));

        // Ids come from the paths: a reload with no change tells nobody, and
        // a chosen tag stays chosen.
        QSignalSpy changed(&model(), &SidebarViewModel::tagTreeChanged);
        announceSave(Note());
        QCOMPARE(changed.count(), 0);
        const Tag work = model().tagTree().last();
        m_controller->selectFilter(SidebarFilter::tag(work));
        announceSave(Note());
        QVERIFY(m_controller->isChosen(SidebarFilter::tag(model().tagTree().last())));
    }

    // A refresh reads and builds the tags on the worker's thread: the
    // window's connection reads no tag, the window's loop goes on while the
    // worker is held, and the tree changes once its answer comes back.
    void tagsAreReadOffTheWindowThread()
    {
        const QUuid id = save(QStringLiteral("#a"));
        m_controller->initialLoad(db());
        QVERIFY(SidebarProbe::readWorker(model()));
        HeldReads held(*SidebarProbe::readWorker(model()));
        const Note note = storeText(id, QStringLiteral("#b/c"));
        int tagReads = 0;
        sqlite3_trace_v2(
            db().handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *count, void *, void *sql) {
                if (QByteArray(static_cast<const char *>(sql)).contains("TagEntity"))
                    ++*static_cast<int *>(count);
                return 0;
            },
            &tagReads);
        QSignalSpy changed(&model(), &SidebarViewModel::tagTreeChanged);

        emit f->notifications.noteDidUpdate(note);
        QTRY_COMPARE(held.built.available(), 1);
        QCoreApplication::processEvents();
        QVERIFY(SidebarProbe::isRefreshPending(*m_controller));
        QCOMPARE(paths(model().tagTree()), QStringList({"a"}));
        held.proceed.release();
        QTRY_VERIFY(!SidebarProbe::isRefreshPending(*m_controller));
        sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr);
        QCOMPARE(paths(model().tagTree()), QStringList({"b", "  c"}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(tagReads, 0);
        held.stopHolding();
    }

    // The reading thread's connection refuses every write, and the thread
    // still reads what the store's own connection commits after it opened.
    void theReadWorkerOnlyReads()
    {
        const QUuid id = save(QStringLiteral("#first"));
        SidebarReadWorker worker(f->store.path());
        bool readOnly = false;
        int write = -1;
        worker.setAfterEachRead([&](SqliteConnection &connection) {
            readOnly = connection.isReadOnly();
            write = attemptWrite(connection);
        });
        QStringList built;
        connect(&worker, &SidebarReadWorker::done, this,
                [&](quint64, const SidebarReading &reading) { built = paths(reading.tagTree); });
        QSignalSpy answers(&worker, &SidebarReadWorker::done);
        worker.read({SidebarPart::tags, {}, {}});
        QVERIFY(answers.wait(20000));
        QCOMPARE(built, QStringList({"first"}));
        QVERIFY(readOnly);
        QCOMPARE(write, SQLITE_READONLY);
        QVERIFY(NoteRepository(db()).fetchByID(id));

        storeText(id, QStringLiteral("#later"));
        worker.read({SidebarPart::tags, {}, {}});
        QVERIFY(answers.wait(20000));
        QCOMPARE(built, QStringList({"later"}));
    }

    // Answers come back in the order asked; one that a newer request or a
    // load on the window's thread overtook is never shown, also when it
    // comes back first.
    void anOvertakenTagReadIsDropped_data()
    {
        QTest::addColumn<bool>("overtakenByALoad");
        QTest::newRow("by a newer request") << false;
        QTest::newRow("by a load at once") << true;
    }
    void anOvertakenTagReadIsDropped()
    {
        QFETCH(bool, overtakenByALoad);
        const QUuid id = save(QStringLiteral("#a"));
        m_controller->initialLoad(db());
        HeldReads held(*SidebarProbe::readWorker(model()));
        storeText(id, QStringLiteral("#old"));
        QSignalSpy changed(&model(), &SidebarViewModel::tagTreeChanged);
        QSignalSpy answers(SidebarProbe::readWorker(model()), &SidebarReadWorker::done);
        model().request(SidebarPart::tags);
        QVERIFY(held.built.tryAcquire(1, 10000));

        // The first answer (#old) is built and held; the store moves on.
        storeText(id, QStringLiteral("#new"));
        held.stopHolding();
        if (overtakenByALoad) {
            model().loadTags();
            QVERIFY(!model().readPending());
        } else {
            model().request(SidebarPart::tags);
        }
        held.proceed.release();
        // The held answer comes back first and is dropped before it leaves
        // the worker; then the newer one, if asked, is the only answer.
        QVERIFY(SidebarProbe::settle(*SidebarProbe::readWorker(model())));
        QCOMPARE(answers.count(), overtakenByALoad ? 0 : 1);
        QVERIFY(!model().readPending());
        QCOMPARE(paths(model().tagTree()), QStringList({"new"}));
        QCOMPARE(changed.count(), 1);
    }

    // A tree read off the window's thread comes with what changed to it
    // from the tree the sidebar shows, found there: also when an older
    // answer, found against that same tree, was dropped meanwhile. A tree
    // loaded at once comes with none.
    void aReadTreeComesWithItsChangesFromTheShownTree()
    {
        const QUuid id = save(QStringLiteral("#a #keep/kid"));
        m_controller->initialLoad(db());
        HeldReads held(*SidebarProbe::readWorker(model()));
        QList<QStringList> before;
        QList<bool> foundThere;
        connect(&model(), &SidebarViewModel::tagTreeChanged, this, [&] {
            const TagTreeDiff *diff = model().tagTreeDiff();
            before.append(paths(model().tagTreeBefore()));
            foundThere.append(
                diff && *diff == TagTreeDiff::between(model().tagTreeBefore(), model().tagTree()));
        });
        storeText(id, QStringLiteral("#old #keep/kid"));
        model().request(SidebarPart::tags);
        QVERIFY(held.built.tryAcquire(1, 10000));
        storeText(id, QStringLiteral("#new #keep/kid #keep/more"));
        held.stopHolding();
        model().request(SidebarPart::tags);
        held.proceed.release();
        QVERIFY(SidebarProbe::settle(*SidebarProbe::readWorker(model())));
        QTRY_VERIFY(!model().readPending());
        QCOMPARE(paths(model().tagTree()), QStringList({"keep", "  kid", "  more", "new"}));
        QCOMPARE(before, QList<QStringList>({{"a", "keep", "  kid"}}));
        QCOMPARE(foundThere, QList<bool>({true}));
        QVERIFY(!model().tagTreeDiff());
        QVERIFY(model().tagTreeBefore().isEmpty());

        storeText(id, QStringLiteral("#keep/kid"));
        model().loadTags();
        QCOMPARE(before.size(), 2);
        QCOMPARE(before.last(), QStringList());
        QCOMPARE(foundThere.last(), false);
    }

    // A request that overtakes an awaited one reads that one's parts as
    // well: the older answer is dropped, and nothing it was to bring is lost.
    void aNewerReadAlsoBringsTheOvertakenParts()
    {
        const QUuid id = save(QStringLiteral("#a"));
        const Folder folder = FolderRepository(db()).createFolder(QStringLiteral("F"));
        m_controller->initialLoad(db());
        HeldReads held(*SidebarProbe::readWorker(model()));
        FolderRepository(db()).addNoteToFolder(id, folder.id);
        model().request(SidebarPart::folders);
        QVERIFY(held.built.tryAcquire(1, 10000));
        storeText(id, QStringLiteral("#b"));
        held.stopHolding();
        model().request(SidebarPart::tags);
        held.proceed.release();
        QTRY_VERIFY(!model().readPending());
        QCOMPARE(model().folders().value(0).noteCount, 1);
        QCOMPARE(paths(model().tagTree()), QStringList({"b"}));
    }

    // A part the sidebar's thread cannot read is reported and keeps what it
    // showed; the other parts of the same read are still taken.
    void aFailedReadIsReportedAndKeepsThePart_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("breaking");
        QTest::addColumn<QString>("message");
        QTest::newRow("counts") << int(SidebarPart::counts) << "DROP INDEX NoteRow_flags"
                                << "Error counting notes: ";
        QTest::newRow("tags") << int(SidebarPart::tags) << "ALTER TABLE NoteTags RENAME TO Gone"
                              << "Error loading tags: ";
        QTest::newRow("folders") << int(SidebarPart::folders)
                                 << "ALTER TABLE FolderEntity RENAME TO Gone"
                                 << "Error loading folders: ";
    }
    void aFailedReadIsReportedAndKeepsThePart()
    {
        QFETCH(int, failing);
        QFETCH(QString, breaking);
        QFETCH(QString, message);
        save(QStringLiteral("#kept"));
        FolderRepository(db()).createFolder(QStringLiteral("Kept"));
        m_controller->initialLoad(db());
        const QList<Tag> tags = model().tagTree();
        const QList<Folder> folders = model().folders();
        save(QString(), true);
        db().execute(breaking);
        StdoutCapture output;
        model().request(allSidebarParts);
        QTRY_VERIFY(!model().readPending());
        QVERIFY2(output.text().startsWith(message), qPrintable(output.text()));
        QCOMPARE(output.text().count(u'\n'), 1);
        // The archived note is counted unless the counts failed.
        QCOMPARE(model().archivedCount(), failing == int(SidebarPart::counts) ? 0 : 1);
        QCOMPARE(model().tagTree(), tags);
        QCOMPARE(model().folders(), folders);
    }

    void tagsGroupEmptiesWithTheLastTag()
    {
        const QUuid id = save(QStringLiteral("#only"));
        m_controller->initialLoad(db());
        QCOMPARE(model().tagTree().size(), 1);
        announceSave(storeText(id, QStringLiteral("no tags")));
        QVERIFY(model().tagTree().isEmpty());
    }

    void folderFields_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("trimmed") << "  Praca \n"
                                 << "Praca";
        QTest::newRow("blank keeps / creates nothing") << " \t "
                                                       << "";
    }
    void folderFields()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        m_controller->initialLoad(db());
        QCOMPARE(m_controller->commitNewFolder(typed), !stored.isEmpty());
        QCOMPARE(model().folders().size(), stored.isEmpty() ? 0 : 1);

        const Folder folder = *model().createFolder(QStringLiteral("Old"), std::nullopt);
        m_controller->commitRename(folder.id, typed);
        QVERIFY(!model().subtreeIDs(folder.id).isEmpty());
        QCOMPARE(model().folders().last().name, stored.isEmpty() ? QStringLiteral("Old") : stored);

        QCOMPARE(m_controller->createSubfolder(folder.id, typed), !stored.isEmpty());
        QCOMPARE(model().folders().last().children.size(), stored.isEmpty() ? 0 : 1);
    }

    void deletingAParentOfTheChosenFolderResetsTheFilter_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<bool>("reset");
        QTest::newRow("the folder itself") << "child"
                                           << "child" << true;
        QTest::newRow("its parent") << "child"
                                    << "parent" << true;
        QTest::newRow("its grandparent") << "child"
                                         << "top" << true;
        QTest::newRow("a sibling") << "child"
                                   << "other" << false;
    }
    void deletingAParentOfTheChosenFolderResetsTheFilter()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, deleted);
        m_controller->initialLoad(db());
        QHash<QString, Folder> folders;
        folders["top"] = *model().createFolder(QStringLiteral("top"), std::nullopt);
        folders["parent"] = *model().createFolder(QStringLiteral("parent"), folders["top"].id);
        folders["child"] = *model().createFolder(QStringLiteral("child"), folders["parent"].id);
        folders["other"] = *model().createFolder(QStringLiteral("other"), folders["top"].id);
        m_controller->selectFilter(SidebarFilter::folder(folders[chosen]));
        QSignalSpy announced(&f->notifications, &AppNotifications::folderDidChange);
        m_controller->deleteFolder(folders[deleted].id);
        QCOMPARE(announced.count(), 1);
        QTEST(f->state.sidebarFilter() == SidebarFilter::allNotes(), "reset");
    }

    void droppedTexts_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("ids");
        const QString id = upper(QUuid::createUuid());
        QTest::newRow("upper case") << QStringList{id} << 1;
        QTest::newRow("lower case") << QStringList{id.toLower()} << 1;
        QTest::newRow("braces refused") << QStringList{'{' + id + '}'} << 0;
        QTest::newRow("no hyphens refused") << QStringList{QString(id).remove('-')} << 0;
        QTest::newRow("surrounding text refused") << QStringList{id + ' '} << 0;
        QTest::newRow("plain text") << QStringList{"hello"} << 0;
        QTest::newRow("repeat kept") << QStringList{id, "x", id} << 2;
    }
    void droppedTexts()
    {
        QFETCH(QStringList, items);
        QTEST(int(SidebarViewModel::droppedNoteIDs(items).size()), "ids");
    }

    void droppingOnFolders()
    {
        m_controller->initialLoad(db());
        const QUuid a = model().createFolder(QStringLiteral("A"), std::nullopt)->id;
        const QUuid b = model().createFolder(QStringLiteral("B"), std::nullopt)->id;
        const QUuid loose = save(QString());
        const QUuid inA = save(QString());
        const QUuid inB = save(QString());
        FolderRepository folders(db());
        folders.addNoteToFolder(inA, a);
        folders.addNoteToFolder(inB, b);
        QSignalSpy announced(&f->notifications, &AppNotifications::folderDidChange);

        // Not in another folder: filed at once; A on A changes nothing.
        QCOMPARE(m_controller->dropOnFolder({upper(loose), upper(inA)}, a),
                 SidebarController::DropResult::filed);
        QCOMPARE(foldersOf(loose), QList<QUuid>{a});
        QCOMPARE(foldersOf(inA), QList<QUuid>{a});
        QCOMPARE(announced.count(), 1);
        QCOMPARE(model().folders().first().noteCount, 2);

        // Only the third is elsewhere: the question, for all three.
        QCOMPARE(m_controller->dropOnFolder({upper(loose), upper(inA), upper(inB)}, a),
                 SidebarController::DropResult::askMoveOrAdd);
        QCOMPARE(m_controller->pendingDropNoteIDs().size(), 3);
        QCOMPARE(announced.count(), 1);
        QCOMPARE(SidebarController::dropChoiceMessage(3),
                 QStringLiteral(
                     "Te notatki są już w folderach. Przenieść je czy dodać do tego folderu?"));
        // Cancelled: nothing changes.
        QCOMPARE(foldersOf(inB), QList<QUuid>{b});

        QCOMPARE(m_controller->dropOnFolder({upper(inB)}, a),
                 SidebarController::DropResult::askMoveOrAdd);
        QCOMPARE(SidebarController::dropChoiceMessage(1),
                 QStringLiteral(
                     "Ta notatka jest już w folderze. Przenieść ją czy dodać do tego folderu?"));
        m_controller->addNotesToFolder();
        const QList<QUuid> both = foldersOf(inB);
        QCOMPARE(QSet<QUuid>(both.cbegin(), both.cend()), (QSet<QUuid>{a, b}));
        QCOMPARE(announced.count(), 2);

        QCOMPARE(m_controller->dropOnFolder({upper(inB)}, b),
                 SidebarController::DropResult::askMoveOrAdd);
        m_controller->moveNotesToFolder();
        QCOMPARE(foldersOf(inB), QList<QUuid>{b});

        // All notes: out of every folder.
        QVERIFY(m_controller->dropOnAllNotes({upper(inB), upper(loose)}));
        QVERIFY(foldersOf(inB).isEmpty());
        QVERIFY(foldersOf(loose).isEmpty());
        QVERIFY(!m_controller->dropOnAllNotes({QStringLiteral("not an id")}));
        QCOMPARE(m_controller->dropOnFolder({QStringLiteral("{") + upper(loose) + "}"}, a),
                 SidebarController::DropResult::refused);
    }

    void failedFilingIsNotTakenAsDone()
    {
        m_controller->initialLoad(db());
        const QUuid a = model().createFolder(QStringLiteral("A"), std::nullopt)->id;
        const QUuid note = save(QString());
        db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON NoteFolders BEGIN "
                                    "SELECT RAISE(ABORT, 'disk full'); END"));
        QSignalSpy announced(&f->notifications, &AppNotifications::folderDidChange);
        StdoutCapture output;
        QCOMPARE(m_controller->dropOnFolder({upper(note)}, a),
                 SidebarController::DropResult::refused);
        QVERIFY(output.text().startsWith(QStringLiteral("Error adding note to folder: ")));
        QCOMPARE(announced.count(), 0);
    }

    // Another program holds the store's write lock: each folder change the
    // user asks for is refused after a short wait, logged, said with its
    // cause, and leaves the folders, the notes' folders and the filter as
    // they were.
    void aFolderChangeTheStoreRefusesChangesNothingAndSaysWhy_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("logged");
        QTest::newRow("new folder") << "new folder"
                                    << "Error creating folder: ";
        QTest::newRow("new subfolder") << "new subfolder"
                                       << "Error creating folder: ";
        QTest::newRow("rename") << "rename"
                                << "Error renaming folder: ";
        QTest::newRow("delete") << "delete"
                                << "Error deleting folder: ";
        QTest::newRow("drop on a folder") << "drop"
                                          << "Error adding note to folder: ";
        QTest::newRow("drop, then move") << "move"
                                         << "Error moving note to folder: ";
        QTest::newRow("drop, then add") << "add"
                                        << "Error adding note to folder: ";
        QTest::newRow("drop on all notes") << "drop on all notes"
                                           << "Error removing note from all folders: ";
    }

    void aFolderChangeTheStoreRefusesChangesNothingAndSaysWhy()
    {
        QFETCH(QString, change);
        QFETCH(QString, logged);
        m_controller->initialLoad(db());
        const Folder a = *model().createFolder(QStringLiteral("A"), std::nullopt);
        const QUuid b = model().createFolder(QStringLiteral("B"), std::nullopt)->id;
        const QUuid inA = save(QString());
        const QUuid loose = save(QString());
        FolderRepository(db()).addNoteToFolder(inA, a.id);
        model().loadFolders();
        f->state.setSidebarFilter(SidebarFilter::folder(a));
        const QList<Folder> folders = model().folders();
        const SidebarFilter filter = f->state.sidebarFilter();
        if (change == QLatin1String("move") || change == QLatin1String("add"))
            QCOMPARE(m_controller->dropOnFolder({upper(inA)}, b),
                     SidebarController::DropResult::askMoveOrAdd);

        OtherStoreWriter lock(f->store.path());
        StdoutCapture output;
        QSignalSpy refused(m_controller.get(), &SidebarController::changeRefused);
        if (change == QLatin1String("new folder"))
            QVERIFY(m_controller->commitNewFolder(QStringLiteral("C")));
        else if (change == QLatin1String("new subfolder"))
            QVERIFY(m_controller->createSubfolder(a.id, QStringLiteral("C")));
        else if (change == QLatin1String("rename"))
            m_controller->commitRename(a.id, QStringLiteral("Renamed"));
        else if (change == QLatin1String("delete"))
            m_controller->deleteFolder(a.id);
        else if (change == QLatin1String("drop"))
            QCOMPARE(m_controller->dropOnFolder({upper(loose)}, a.id),
                     SidebarController::DropResult::refused);
        else if (change == QLatin1String("move"))
            m_controller->moveNotesToFolder();
        else if (change == QLatin1String("add"))
            m_controller->addNotesToFolder();
        else
            QVERIFY(!m_controller->dropOnAllNotes({upper(inA)}));

        QVERIFY(lock.holdsTheLock());
        QVERIFY2(output.text().startsWith(logged), qPrintable(output.text()));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().first().toString(),
                 StoreFailureReason::text(StoreFailureReason::Cause::storeHeld));
        QCOMPARE(f->state.sidebarFilter(), filter);
        lock.release();
        model().loadFolders();
        QCOMPARE(model().folders(), folders);
        QCOMPARE(foldersOf(inA), QList<QUuid>{a.id});
        QVERIFY(foldersOf(loose).isEmpty());
    }
};

QTEST_GUILESS_MAIN(SidebarTest)
#include "tst_sidebar.moc"
