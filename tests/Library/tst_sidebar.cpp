#include "FakeNoteListPrompts.h"
#include "Library/NoteListController.h"
#include "Library/SidebarController.h"
#include "Library/SidebarViewModel.h"
#include "Library/TagTreeWorker.h"
#include "LibraryFixture.h"
#include "State/PendingLocalFiles.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Repositories/FolderRepository.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Text/TagExtraction.h"
#include "Store/Text/TagTree.h"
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

// Holds the tag worker after each read it makes until told to go on:
// `built` counts the reads made, each `proceed` lets one go on.
struct HeldTagReads
{
    explicit HeldTagReads(TagTreeWorker &worker)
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
    TagTreeWorker &m_worker;
};

} // namespace

// The sidebar's model and decisions over a real store.
class SidebarTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LibraryFixture> f;
    std::unique_ptr<SidebarController> m_controller;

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
        QTRY_VERIFY(!m_controller->isRefreshPending());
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
    // tags and folders without asking the store, also when told a note was
    // saved. A write, also through another connection, is read on the next
    // such announcement.
    void readsTheStoreOnlyAfterAWrite()
    {
        save(QStringLiteral("#a"));
        FolderRepository(db()).createFolder(QStringLiteral("F"));
        m_controller->initialLoad(db());
        int queries = 0;
        sqlite3_trace_v2(
            db().handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *count, void *, void *sql) {
                if (!QByteArray(static_cast<const char *>(sql)).startsWith("PRAGMA"))
                    ++*static_cast<int *>(count);
                return 0;
            },
            &queries);

        f->state.setSearchQuery(QStringLiteral("a"));
        m_controller->selectFilter(SidebarFilter::archived());
        f->state.setSortOption(SortOption::title);
        emit f->notifications.noteDidUpdate(Note());
        emit f->notifications.noteDidUpdate(Note());
        QTRY_VERIFY(!m_controller->isRefreshPending());
        QCOMPARE(queries, 0);

        {
            SqliteConnection other(f->store.path());
            other.execute(QStringLiteral("UPDATE NoteEntity SET isArchived = 1"));
        }
        emit f->notifications.noteDidUpdate(Note());
        QTRY_VERIFY(!m_controller->isRefreshPending());
        QVERIFY(queries > 0);
        QCOMPARE(model().archivedCount(), 1);
        QCOMPARE(model().allNotesCount(), 0);
        QVERIFY(model().tagTree().isEmpty());
        sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr);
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
    // that turn.
    void savesAreReadAfterTheSaveOncePerTurn()
    {
        const QUuid id = save(QStringLiteral("#a"));
        m_controller->initialLoad(db());
        FakeNoteListPrompts prompts;
        PendingLocalFiles pending;
        NoteListController list(f->state, f->notifications, pending, prompts);
        connect(&list.model(), &NoteListViewModel::countChanged, m_controller.get(),
                &SidebarController::scheduleRefresh);
        list.initialLoad(db());
        const Note note = storeText(id, QStringLiteral("#b"));
        QSignalSpy tags(&model(), &SidebarViewModel::tagTreeChanged);
        int queries = 0;
        sqlite3_trace_v2(
            db().handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *count, void *, void *) {
                ++*static_cast<int *>(count);
                return 0;
            },
            &queries);

        emit f->notifications.noteDidUpdate(note);
        emit f->notifications.noteDidUpdate(note);
        QCOMPARE(queries, 0);
        QCOMPARE(paths(model().tagTree()), QStringList({"a"}));
        QTRY_VERIFY(!m_controller->isRefreshPending());
        QCOMPARE(paths(model().tagTree()), QStringList({"b"}));
        QCOMPARE(tags.count(), 1);

        // What one refresh reads: the two announcements read no more.
        const int afterOneRefresh = queries;
        queries = 0;
        {
            SqliteConnection other(f->store.path());
            other.execute(QStringLiteral("UPDATE NoteEntity SET wordCount = 1"));
        }
        emit f->notifications.noteDidUpdate(note);
        QTRY_VERIFY(!m_controller->isRefreshPending());
        sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr);
        QCOMPARE(afterOneRefresh, queries);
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
        QVERIFY(model().tagTreeWorker());
        HeldTagReads held(*model().tagTreeWorker());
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
        QVERIFY(m_controller->isRefreshPending());
        QCOMPARE(paths(model().tagTree()), QStringList({"a"}));
        held.proceed.release();
        QTRY_VERIFY(!m_controller->isRefreshPending());
        sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr);
        QCOMPARE(paths(model().tagTree()), QStringList({"b", "  c"}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(tagReads, 0);
        held.stopHolding();
    }

    // The tag worker's connection refuses every write, and the worker still
    // reads what the store's own connection commits after it opened.
    void theTagWorkerOnlyReads()
    {
        const QUuid id = save(QStringLiteral("#first"));
        TagTreeWorker worker(f->store.path());
        bool readOnly = false;
        int write = -1;
        worker.setAfterEachRead([&](SqliteConnection &connection) {
            readOnly = connection.isReadOnly();
            write = attemptWrite(connection);
        });
        QStringList built;
        connect(&worker, &TagTreeWorker::built, this,
                [&](quint64, bool, const QList<Tag> &tree) { built = paths(tree); });
        QSignalSpy answers(&worker, &TagTreeWorker::built);
        worker.read(1, {});
        QVERIFY(answers.wait(20000));
        QCOMPARE(built, QStringList({"first"}));
        QVERIFY(readOnly);
        QCOMPARE(write, SQLITE_READONLY);
        QVERIFY(NoteRepository(db()).fetchByID(id));

        storeText(id, QStringLiteral("#later"));
        worker.read(2, {});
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
        HeldTagReads held(*model().tagTreeWorker());
        storeText(id, QStringLiteral("#old"));
        QSignalSpy changed(&model(), &SidebarViewModel::tagTreeChanged);
        QSignalSpy answers(model().tagTreeWorker(), &TagTreeWorker::built);
        model().requestTags();
        QVERIFY(held.built.tryAcquire(1, 10000));

        // The first answer (#old) is built and held; the store moves on.
        storeText(id, QStringLiteral("#new"));
        held.stopHolding();
        if (overtakenByALoad) {
            model().loadTags();
            QVERIFY(!model().tagsPending());
        } else {
            model().requestTags();
        }
        held.proceed.release();
        // The held answer comes back first, then the newer one if asked.
        QTRY_COMPARE(answers.count(), overtakenByALoad ? 1 : 2);
        QVERIFY(!model().tagsPending());
        QCOMPARE(paths(model().tagTree()), QStringList({"new"}));
        QCOMPARE(changed.count(), 1);
    }

    void aFailedTagReadIsReportedAndKeepsTheTree()
    {
        save(QStringLiteral("#kept"));
        m_controller->initialLoad(db());
        db().execute(QStringLiteral("ALTER TABLE NoteTags RENAME TO NoteTagsGone"));
        StdoutCapture output;
        model().requestTags();
        QTRY_VERIFY(!model().tagsPending());
        QVERIFY(output.text().startsWith(QStringLiteral("Error loading tags: ")));
        QCOMPARE(paths(model().tagTree()), QStringList({"kept"}));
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
};

QTEST_GUILESS_MAIN(SidebarTest)
#include "tst_sidebar.moc"
