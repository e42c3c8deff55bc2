/*
 * Checks FolderRepository against a TemporaryStore. It covers the sort numbers given to new
 * folders, the root tree and the flat list it builds, note counts, deleting a subtree, and adding,
 * moving and removing notes. Folder membership is read back through NoteEntity::folderIDs. Further
 * cases check that calls naming unknown ids leave the database unchanged, as measured by SQLite's
 * total_changes(). They also check that a failing move keeps the note's earlier folders.
 */
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Repositories/FolderRepository.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

namespace {

// Projects folders to their names so a whole ordering is compared at once.
QStringList names(const QList<Folder> &folders)
{
    QStringList result;
    for (const Folder &folder : folders)
        result.append(folder.name);
    return result;
}

// Projects folders to sortOrder so the numbering is compared alongside the names.
QList<qint64> sortOrders(const QList<Folder> &folders)
{
    QList<qint64> result;
    for (const Folder &folder : folders)
        result.append(folder.sortOrder);
    return result;
}

// Compared as a set, so the order folderIDs returns in does not matter.
QSet<QUuid> foldersOf(SqliteConnection &db, const QUuid &note)
{
    const QList<QUuid> ids = NoteEntity::folderIDs(db, note);
    return QSet<QUuid>(ids.begin(), ids.end());
}

} // namespace

class FolderRepositoryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // A new root folder gets the number after the current root count (Work 1, Home 2), while
    // subfolders count from 0 (b-first 0, a-second 1). A parent id naming no folder gives a folder
    // with no parent and sortOrder 0, and the name keeps its spaces.
    void createNumbersSiblingsAndBuildsTheTree()
    {
        TemporaryStore store;
        FolderRepository folders(store.db());
        QVERIFY(folders.fetchRootFolders().isEmpty());

        const Folder work = folders.createFolder(QStringLiteral("Work"));
        QCOMPARE(work.sortOrder, 1); // a new root folder counts itself
        QVERIFY(!work.parentID);
        const Folder home = folders.createFolder(QStringLiteral("Home"));
        QCOMPARE(home.sortOrder, 2);
        const Folder first = folders.createFolder(QStringLiteral("b-first"), work.id);
        QCOMPARE(first.sortOrder, 0); // a subfolder does not
        QCOMPARE(first.parentID, std::optional<QUuid>(work.id));
        const Folder second = folders.createFolder(QStringLiteral("a-second"), work.id);
        QCOMPARE(second.sortOrder, 1);
        const Folder orphan =
            folders.createFolder(QStringLiteral("  Orphan "), QUuid::createUuid());
        QCOMPARE(orphan.sortOrder, 0);
        QVERIFY(!orphan.parentID);

        // Roots are ordered by sortOrder, so the orphan (0) comes first; children keep creation
        // order, not name order.
        const QList<Folder> roots = folders.fetchRootFolders();
        QCOMPARE(names(roots), (QStringList{"  Orphan ", "Work", "Home"}));
        QCOMPARE(sortOrders(roots), (QList<qint64>{0, 1, 2}));
        QCOMPARE(names(roots[1].children), (QStringList{"b-first", "a-second"}));
        QCOMPARE(roots[1].children[0], first);

        // The flat list is ordered by name in code-point order: the leading space puts the orphan
        // first and capitals come before lower case, while Work still carries its two children.
        const QList<Folder> all = folders.fetchAllFolders();
        QCOMPARE(names(all), (QStringList{"  Orphan ", "Home", "Work", "a-second", "b-first"}));
        QCOMPARE(all[2].children.size(), 2);
    }

    // Only the active note counts for P: archived and trashed notes are left out. The note in C
    // counts for C alone, not for its parent.
    void countsOnlyLiveNotesDirectlyInside()
    {
        TemporaryStore store;
        FolderRepository folders(store.db());
        const Folder parent = folders.createFolder(QStringLiteral("P"));
        const Folder child = folders.createFolder(QStringLiteral("C"), parent.id);
        NoteEntity active = store.insertNote(QStringLiteral("active"));
        NoteEntity archived = TemporaryStore::newNote(QStringLiteral("archived"));
        archived.isArchived = true;
        archived.insert(store.db());
        NoteEntity trashed = TemporaryStore::newNote(QStringLiteral("trashed"));
        trashed.isTrashed = true;
        trashed.insert(store.db());
        const NoteEntity inChild = store.insertNote(QStringLiteral("in child"));
        for (const NoteEntity &note : {active, archived, trashed})
            folders.addNoteToFolder(note.id, parent.id);
        folders.addNoteToFolder(inChild.id, child.id);

        const QList<Folder> roots = folders.fetchRootFolders();
        QCOMPARE(roots.size(), 1);
        QCOMPARE(roots[0].noteCount, 1);
        QCOMPARE(roots[0].children[0].noteCount, 1);
    }

    // Deleting top removes middle and bottom with it while both notes survive; shared loses only
    // its link to middle and keeps other.
    void deleteRemovesSubtreeAndKeepsNotes()
    {
        TemporaryStore store;
        SqliteConnection &db = store.db();
        FolderRepository folders(db);
        const Folder top = folders.createFolder(QStringLiteral("top"));
        const Folder middle = folders.createFolder(QStringLiteral("middle"), top.id);
        const Folder bottom = folders.createFolder(QStringLiteral("bottom"), middle.id);
        const Folder other = folders.createFolder(QStringLiteral("other"));
        const NoteEntity deep = store.insertNote(QStringLiteral("deep"));
        const NoteEntity shared = store.insertNote(QStringLiteral("shared"));
        folders.addNoteToFolder(deep.id, bottom.id);
        folders.addNoteToFolder(shared.id, middle.id);
        folders.addNoteToFolder(shared.id, other.id);

        folders.deleteFolder(top.id);

        QCOMPARE(names(folders.fetchAllFolders()), QStringList{"other"});
        QVERIFY(NoteEntity::fetch(db, deep.id) && NoteEntity::fetch(db, shared.id));
        QVERIFY(foldersOf(db, deep.id).isEmpty());
        QCOMPARE(foldersOf(db, shared.id), QSet<QUuid>{other.id});
    }

    // Adding twice still leaves one link. A move replaces every link with the target. A move to an
    // unknown id or to nullopt leaves the note in no folder.
    void membershipChanges()
    {
        TemporaryStore store;
        SqliteConnection &db = store.db();
        FolderRepository folders(db);
        const Folder a = folders.createFolder(QStringLiteral("a"));
        const Folder b = folders.createFolder(QStringLiteral("b"));
        const Folder c = folders.createFolder(QStringLiteral("c"));
        const NoteEntity note = store.insertNote(QStringLiteral("n"));

        folders.addNoteToFolder(note.id, a.id);
        folders.addNoteToFolder(note.id, a.id);
        QCOMPARE(NoteEntity::folderIDs(db, note.id), QList<QUuid>{a.id});

        folders.addNoteToFolder(note.id, b.id);
        folders.addNoteToFolder(note.id, c.id);
        folders.moveNoteToFolder(note.id, b.id);
        QCOMPARE(foldersOf(db, note.id), QSet<QUuid>{b.id});

        folders.addNoteToFolder(note.id, c.id);
        folders.removeNoteFromFolder(note.id, b.id);
        QCOMPARE(foldersOf(db, note.id), QSet<QUuid>{c.id});

        folders.moveNoteToFolder(note.id, QUuid::createUuid()); // no such folder: in none
        QVERIFY(foldersOf(db, note.id).isEmpty());

        folders.addNoteToFolder(note.id, a.id);
        folders.addNoteToFolder(note.id, b.id);
        folders.removeNoteFromAllFolders(note.id);
        QVERIFY(foldersOf(db, note.id).isEmpty());

        folders.addNoteToFolder(note.id, a.id);
        folders.moveNoteToFolder(note.id, std::nullopt);
        QVERIFY(foldersOf(db, note.id).isEmpty());
    }

    void unknownIdentifiersChangeNothing()
    {
        TemporaryStore store;
        SqliteConnection &db = store.db();
        FolderRepository folders(db);
        const Folder a = folders.createFolder(QStringLiteral("a"));
        const NoteEntity note = store.insertNote(QStringLiteral("n"));
        folders.addNoteToFolder(note.id, a.id);
        // total_changes() counts rows changed on this connection, so an unchanged total shows none
        // of the calls below wrote anything, including re-adding an existing link.
        auto totalChanges = [&] {
            SqliteStatement statement = db.prepare(QStringLiteral("SELECT total_changes()"));
            return statement.step() ? statement.columnInt64(0) : -1;
        };
        const qint64 before = totalChanges();
        const QUuid nobody = QUuid::createUuid();
        folders.renameFolder(nobody, QStringLiteral("x"));
        folders.deleteFolder(nobody);
        folders.addNoteToFolder(note.id, a.id); // already there
        folders.addNoteToFolder(nobody, a.id);
        folders.addNoteToFolder(note.id, nobody);
        folders.moveNoteToFolder(nobody, a.id);
        folders.removeNoteFromFolder(nobody, a.id);
        folders.removeNoteFromAllFolders(nobody);
        QCOMPARE(totalChanges(), before);

        // A rename with a known id does change the name, so the no-change result above comes from
        // the unknown ids.
        folders.renameFolder(a.id, QStringLiteral("renamed"));
        QCOMPARE(names(folders.fetchRootFolders()), QStringList{"renamed"});
    }

    void failedMoveKeepsPreviousFolders()
    {
        TemporaryStore store;
        SqliteConnection &db = store.db();
        FolderRepository folders(db);
        const Folder a = folders.createFolder(QStringLiteral("a"));
        const Folder b = folders.createFolder(QStringLiteral("b"));
        const NoteEntity note = store.insertNote(QStringLiteral("n"));
        folders.addNoteToFolder(note.id, a.id);
        // A temporary trigger aborts every insert into NoteFolders, so the move into b throws
        // SqliteError.
        db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON NoteFolders "
                                  "BEGIN SELECT RAISE(ABORT, 'forced failure'); END"));
        QVERIFY_THROWS_EXCEPTION(SqliteError, folders.moveNoteToFolder(note.id, b.id));
        db.execute(QStringLiteral("DROP TRIGGER refuse"));
        // The rename after dropping the trigger shows the connection still accepts writes after
        // the failure, and the note must still be in a alone.
        folders.renameFolder(b.id, QStringLiteral("b2"));
        QCOMPARE(foldersOf(db, note.id), QSet<QUuid>{a.id});
    }
};

QTEST_GUILESS_MAIN(FolderRepositoryTest)
#include "tst_folderrepository.moc"
