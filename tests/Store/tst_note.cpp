/*
 * Checks that a note inserted through NoteEntity reads back through NoteRepository with every
 * field, its folder links and its linked tags' stored subtrees. It also checks that
 * NoteEntity::update copies a Note record's editable fields and leaves the creation date, sort
 * order, record id and links alone. Stored sync codes and oversized word counts are covered too.
 * Each test builds its own TemporaryStore and writes rows directly through the entity types. It
 * then reads them back either as an entity or as a Note record.
 */
#include "Store/Model/Entities/FolderEntity.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Entities/TagEntity.h"
#include "Store/Model/Note.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <limits>

class NoteTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test slot, so it comes ahead of every TemporaryStore created
    // below.
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void readsEveryFieldWithItsLinks()
    {
        TemporaryStore store;
        SqliteConnection &db = store.db();
        NoteEntity entity =
            TemporaryStore::newNote(QStringLiteral("Tytuł"), QStringLiteral("# Tytuł\n#a/b"));
        entity.isPinned = true;
        entity.isTrashed = true;
        // The sub-second part (…123 ms) checks that trashedAt keeps millisecond precision through
        // the store.
        entity.trashedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
        entity.wordCount = 3;
        entity.sourceFilePath = QStringLiteral("/tmp/ścieżka.md");
        // The explicit length 10 keeps the leading zero byte, which a plain C-string constructor
        // would stop at. Binary bookmark data is therefore compared byte for byte.
        entity.bookmarkData = QByteArray("\0\1bookmark", 10);
        entity.insert(db);
        const TagEntity a{QUuid::createUuid(), QStringLiteral("a"), QStringLiteral("a"),
                          std::nullopt};
        // ab and ac are children of a through parentID. Only a is linked to the note below, so the
        // children can only arrive as a's subtree, not as links of their own.
        const TagEntity ab{QUuid::createUuid(), QStringLiteral("b"), QStringLiteral("a/b"), a.id};
        const TagEntity ac{QUuid::createUuid(), QStringLiteral("c"), QStringLiteral("a/c"), a.id};
        const FolderEntity folder{QUuid::createUuid(), QStringLiteral("F"), 1, std::nullopt};
        for (const TagEntity &tag : {a, ab, ac})
            tag.insert(db);
        folder.insert(db);
        NoteEntity::setTagIDs(db, entity.id, {a.id});
        NoteEntity::setFolderIDs(db, entity.id, {folder.id});

        // fetchByID returns an optional; dereferencing it relies on the row inserted above being
        // found.
        const Note note = *NoteRepository(db).fetchByID(entity.id);
        QCOMPARE(note.id, entity.id);
        QCOMPARE(note.title, entity.title);
        QCOMPARE(note.content, entity.content);
        QCOMPARE(note.createdAt, entity.createdAt);
        QCOMPARE(note.modifiedAt, entity.modifiedAt);
        QVERIFY(note.isPinned && !note.isArchived && note.isTrashed);
        QCOMPARE(note.trashedAt, entity.trashedAt);
        QCOMPARE(note.wordCount, 3);
        // syncStatus is never set in this test, so pending is the value the entity carries when
        // built by newNote.
        QCOMPARE(note.syncStatus, SyncStatus::pending);
        QCOMPARE(note.folderIDs, QList<QUuid>{folder.id});
        QCOMPARE(note.sourceFilePath, entity.sourceFilePath);
        QCOMPARE(note.bookmarkData, entity.bookmarkData);
        // A linked tag brings its stored subtree, children sorted by name.
        QCOMPARE(note.tags.size(), 1);
        QCOMPARE(note.tags[0].id, a.id);
        QCOMPARE(note.tags[0].children.size(), 2);
        QCOMPARE(note.tags[0].children[0].fullPath, QStringLiteral("a/b"));
        QCOMPARE(note.tags[0].children[1].fullPath, QStringLiteral("a/c"));

        // Read twice from the unchanged row: equal records, equal hashes.
        const Note again = *NoteRepository(db).fetchByID(entity.id);
        QCOMPARE(again, note);
        QCOMPARE(qHash(again), qHash(note));
        Note later = note;
        // One millisecond more on modifiedAt must make the records unequal, so equality covers
        // that field at millisecond precision.
        later.modifiedAt = later.modifiedAt.addMSecs(1);
        QVERIFY(later != note);
    }

    void updateWritesEditableFieldsAndClearsAbsentOnes()
    {
        TemporaryStore store;
        SqliteConnection &db = store.db();
        NoteEntity entity = TemporaryStore::newNote(QStringLiteral("Old"), QStringLiteral("old"));
        entity.trashedAt = QDateTime::fromMSecsSinceEpoch(1'000, Qt::UTC);
        entity.isTrashed = true;
        entity.sourceFilePath = QStringLiteral("/tmp/a.md");
        entity.bookmarkData = QByteArray("mark");
        entity.sortOrder = 4;
        entity.ckRecordID = QStringLiteral("record");
        entity.insert(db);
        const TagEntity tag{QUuid::createUuid(), QStringLiteral("kept"), QStringLiteral("kept"),
                            std::nullopt};
        tag.insert(db);
        NoteEntity::setTagIDs(db, entity.id, {tag.id});

        // Built from a copy, so entity still holds the old values when update overwrites them
        // below.
        Note note = NoteEntity(entity).toNote();
        note.title = QStringLiteral("New");
        note.content = QStringLiteral("new text");
        note.modifiedAt = entity.modifiedAt.addSecs(60);
        // Moved ten days back. The checks below expect the stored createdAt unchanged, so update
        // must ignore it.
        note.createdAt = entity.createdAt.addDays(-10);
        note.isTrashed = false;
        note.isArchived = true;
        note.trashedAt.reset();
        note.sourceFilePath.reset();
        note.bookmarkData.reset();
        note.wordCount = 2;
        note.syncStatus = SyncStatus::conflict;
        // Tags cleared and an unknown folder added. Links are expected untouched because update
        // and save write only the note's own row.
        note.tags.clear();
        note.folderIDs = {QUuid::createUuid()};

        // update changes only the in-memory entity; save writes it to the row that fetch reads
        // back.
        entity.update(note);
        entity.save(db);

        const NoteEntity stored = *NoteEntity::fetch(db, entity.id);
        QCOMPARE(stored.title, QStringLiteral("New"));
        QCOMPARE(stored.content, QStringLiteral("new text"));
        QCOMPARE(stored.modifiedAt, note.modifiedAt);
        QVERIFY(!stored.isTrashed && stored.isArchived);
        QVERIFY(!stored.trashedAt);
        QVERIFY(!stored.sourceFilePath);
        QVERIFY(!stored.bookmarkData);
        QCOMPARE(stored.wordCount, 2);
        // conflict is stored as code 2, the same code the storedSyncCodeReads table reads as
        // conflict.
        QCOMPARE(stored.syncStatus, 2);
        // Never taken from a record: creation date, links and the rest.
        QCOMPARE(stored.createdAt, entity.createdAt);
        QCOMPARE(stored.sortOrder, 4);
        QCOMPARE(stored.ckRecordID, std::optional<QString>(QStringLiteral("record")));
        QCOMPARE(NoteEntity::tagIDs(db, entity.id), QList<QUuid>{tag.id});
        QVERIFY(NoteEntity::folderIDs(db, entity.id).isEmpty());
    }

    void emptyBookmarkStaysPresent()
    {
        TemporaryStore store;
        NoteEntity entity = TemporaryStore::newNote(QStringLiteral("x"));
        // A present but empty bookmark must stay distinct from no bookmark after the round trip.
        entity.bookmarkData = QByteArray();
        entity.insert(store.db());
        const NoteEntity stored = *NoteEntity::fetch(store.db(), entity.id);
        QVERIFY(stored.bookmarkData.has_value());
        QVERIFY(stored.bookmarkData->isEmpty());
    }

    // Codes 0, 1 and 2 read as synced, pending and conflict. Any other stored code, whether above
    // that range or negative, reads as pending.
    void storedSyncCodeReads_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<SyncStatus>("expected");
        QTest::newRow("0") << 0 << SyncStatus::synced;
        QTest::newRow("1") << 1 << SyncStatus::pending;
        QTest::newRow("2") << 2 << SyncStatus::conflict;
        QTest::newRow("5") << 5 << SyncStatus::pending;
        QTest::newRow("7") << 7 << SyncStatus::pending;
        QTest::newRow("-1") << -1 << SyncStatus::pending;
    }

    void storedSyncCodeReads()
    {
        QFETCH(int, stored);
        QFETCH(SyncStatus, expected);
        TemporaryStore store;
        NoteEntity entity = TemporaryStore::newNote(QStringLiteral("x"));
        // The table's values all fit in 16 bits, so the narrowing keeps each code exact.
        entity.syncStatus = std::int16_t(stored);
        entity.insert(store.db());
        QCOMPARE(NoteRepository(store.db()).fetchByID(entity.id)->syncStatus, expected);
    }

    void wordCountBeyondColumnIsClamped()
    {
        NoteEntity entity;
        Note note;
        // 3,000,000,000 exceeds the 32-bit maximum of 2,147,483,647. update must store that
        // maximum instead of a wrapped value, and no store is needed for it.
        note.wordCount = std::int64_t(3'000'000'000);
        entity.update(note);
        QCOMPARE(entity.wordCount, std::numeric_limits<std::int32_t>::max());
    }
};

QTEST_GUILESS_MAIN(NoteTest)
#include "tst_note.moc"
