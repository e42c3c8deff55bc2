/*
 * Exercises the note store's persistence layer against real SQLite files. It covers where the
 * default store is placed, reopening, upgrades from older schema versions, and the refusal of
 * unusable stores with localized messages. It also covers waiting on another writer's lock,
 * read-only connections, column defaults and generated ids, cascading deletes, nested
 * transactions, id parsing and statement reuse. Small helpers at the top run a one-value query,
 * read a file's bytes and insert folders or tags. StatementWatch hooks SQLite's statement trace so
 * the main thread can tell when a competing connection has started the statement that waits for a
 * lock. Most tests build their store inside a QTemporaryDir, so each starts from a file of its
 * own.
 */
#include "Base/AppLanguage.h"
#include "Store/Model/Entities/AttachmentEntity.h"
#include "Store/Model/Entities/FolderEntity.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Entities/TagEntity.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Store/Model/Schema/StoreLoadError.h"
#include "Store/Model/Schema/StoreSchema.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"
#include "Store/Sqlite/SqliteTransaction.h"
#include "Store/Sqlite/StoreFailureReason.h"
#include "Support/StdoutCapture.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"
#include "Support/TinyFileSystem.h"
#include "Support/WriteAttempt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Prepares the SQL, steps it once and returns the first column of the first row as an int, or -1
// when the statement yields no row. A count(*) query always yields a row, so for those the result
// is the count itself. For example, after one note-tag link, "SELECT count(*) FROM NoteTags" gives
// 1.
int count(SqliteConnection &db, const QString &sql, const QUuid &id = QUuid())
{
    SqliteStatement statement = db.prepare(sql);
    // A null id means the SQL has no parameter, so nothing is bound; callers with parameterless
    // SQL simply leave the argument out.
    if (!id.isNull())
        statement.bind(1, id);
    return statement.step() ? statement.columnInt(0) : -1;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, the same as an empty file. Tests that
    // need real content check for non-empty bytes themselves.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

FolderEntity insertFolder(SqliteConnection &db, const QString &name,
                          std::optional<QUuid> parent = std::nullopt)
{
    // Each call makes a fresh random id, so two folders with the same name are still two rows.
    FolderEntity folder{QUuid::createUuid(), name, 0, parent};
    folder.insert(db);
    return folder;
}

QStringList noteTitles(SqliteConnection &db)
{
    QStringList titles;
    // Ordering by title lets tests compare against a fixed list whatever order the notes were
    // inserted in.
    SqliteStatement statement =
        db.prepare(QStringLiteral("SELECT title FROM NoteEntity ORDER BY title"));
    while (statement.step())
        titles.append(statement.columnText(0));
    return titles;
}

TagEntity insertTag(SqliteConnection &db, const QString &name, const QString &path,
                    std::optional<QUuid> parent = std::nullopt)
{
    // Name and path are passed separately; the subtree test passes the same text for both.
    TagEntity tag{QUuid::createUuid(), name, path, parent};
    tag.insert(db);
    return tag;
}

// Notes when a connection starts a statement whose text begins with one of
// the given words: the moment another connection's holder may let go of
// its lock, whatever the speed of either.
class StatementWatch
{
public:
    // The words are prefixes compared byte by byte with the start of each traced statement's SQL.
    explicit StatementWatch(QByteArrayList words)
        : m_words(std::move(words))
    {
    }

    void attach(sqlite3 *db)
    {
        // SQLITE_TRACE_STMT fires as each statement starts running, with this watch as context.
        // Only one trace callback exists per connection, so this replaces any earlier one;
        // saveWaitsForAnotherWriter clears it again with a zero mask before the watch is
        // destroyed.
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementWatch::trace, this);
    }
    // Once set, this stays true; nothing resets it.
    bool reached() const { return m_reached; }

    // Attaches the watch to every connection opened from now on until
    // stopWatchingNewConnections(): for a connection a constructor opens.
    void watchNewConnections()
    {
        // The pointer is static, so only one watch can receive new connections at a time.
        // sqlite3_auto_extension is process-wide and runs for connections opened on any thread,
        // which is how a connection opened inside another thread's constructor gets watched.
        s_watch = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&StatementWatch::opened));
    }
    static void stopWatchingNewConnections()
    {
        // The extension is unregistered before the pointer is cleared, so no connection opened
        // afterwards reaches opened(). Connections already attached keep their trace.
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&StatementWatch::opened));
        s_watch = nullptr;
    }

private:
    // For SQLITE_TRACE_STMT events, SQLite passes the statement's unexpanded SQL text as the
    // fourth argument. For example, "UPDATE NoteEntity SET ..." matches the word "UPDATE", and
    // "BEGIN IMMEDIATE" matches itself. SQLite ignores the return value of a trace callback.
    static int trace(unsigned, void *self, void *, void *sql)
    {
        auto *watch = static_cast<StatementWatch *>(self);
        const QByteArray text(static_cast<const char *>(sql));
        for (const QByteArray &word : watch->m_words)
            if (text.startsWith(word))
                watch->m_reached = true;
        return 0;
    }
    // Has the signature SQLite expects of an auto-extension entry point. Returning SQLITE_OK lets
    // the connection finish opening.
    static int opened(sqlite3 *db, const char **, const void *)
    {
        if (s_watch)
            s_watch->attach(db);
        return SQLITE_OK;
    }

    static inline StatementWatch *s_watch = nullptr;
    QByteArrayList m_words;
    // This is atomic because the trace runs on whichever thread executes the statement, while the
    // main thread polls reached().
    std::atomic<bool> m_reached = false;
};

} // namespace

class PersistenceTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test function, so the path isolation it sets up also covers the
    // default-path test below.
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void storeFolderIsCreatedPrivateAndReused()
    {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // Removes the folder first, so the test sees defaultStorePath create it rather than find
        // one left by an earlier run.
        QDir(base + QStringLiteral("/qel Folian")).removeRecursively();

        const QString path = PersistenceController::defaultStorePath();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("qelFolian.sqlite"));
        const QFileInfo folder(QFileInfo(path).absolutePath());
        QCOMPARE(folder.fileName(), QStringLiteral("qel Folian"));
        QVERIFY(folder.isDir());
        // Masks the group and other permission bits; comparing the result with an empty set allows
        // only owner bits on the folder.
        QCOMPARE(folder.permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                      QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());

        // A file placed in the folder must survive a second defaultStorePath call, which shows the
        // folder is reused rather than recreated or emptied.
        QFile marker(folder.filePath() + QStringLiteral("/marker"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        QCOMPARE(PersistenceController::defaultStorePath(), path);
        QVERIFY(marker.exists());

        // Constructing a controller on the path is what creates the store file there.
        const PersistenceController store(PersistenceController::defaultStorePath());
        QCOMPARE(store.storePath(), path);
        QVERIFY(QFile::exists(path));
    }

    void reopenedStoreKeepsItsNotes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qelFolian.sqlite"));
        const NoteEntity note =
            TemporaryStore::newNote(QStringLiteral("Zapisana"), QStringLiteral("# Zapisana\n"));
        {
            // The controller lives only in this block, so the store is closed before it is
            // reopened below.
            PersistenceController controller(path);
            note.insert(controller.viewContext());
        }
        PersistenceController reopened(path);
        const std::optional<NoteEntity> read = NoteEntity::fetch(reopened.viewContext(), note.id);
        QVERIFY(read);
        QCOMPARE(read->title, note.title);
        QCOMPARE(read->modifiedAt, note.modifiedAt);
        // Reopening must leave the schema at the current version. The journal mode is stored in
        // the database file, so "wal" read back shows it persisted across the close.
        QCOMPARE(StoreSchema::userVersion(reopened.viewContext()), StoreSchema::currentVersion);
        SqliteStatement mode =
            reopened.viewContext().prepare(QStringLiteral("PRAGMA journal_mode"));
        QVERIFY(mode.step());
        QCOMPARE(mode.columnText(0), QStringLiteral("wal"));
    }

    // Each note written leaves its pages in SQLite's cache after the
    // commit; the program's memory holds a few MiB of them, not every page
    // written (here some 16 MiB of note text and its folded copy).
    // A file moved into the store's place while the program runs is not
    // the program's: it closes without leaving its log where the next
    // launch would apply it to that file, which opens intact and unchanged.
    void aStorePutInPlaceWhileOpenIsOpenedUnchanged_data()
    {
        // Either the replacement is an unrelated store, or it is a copy of the live store taken
        // before the last two notes were written.
        QTest::addColumn<bool>("backupOfItself");
        QTest::newRow("another store moved over it") << false;
        QTest::newRow("a backup of it put back") << true;
    }

    void aStorePutInPlaceWhileOpenIsOpenedUnchanged()
    {
        QFETCH(bool, backupOfItself);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qelFolian.sqlite"));
        const QString replacement = dir.filePath(QStringLiteral("replacement.sqlite"));
        const QString opened = dir.filePath(QStringLiteral("moved away.sqlite"));
        QStringList expected;
        QByteArray replacementBytes;
        // Captures standard output so the end of the test can check that the replacement was
        // logged.
        StdoutCapture log;
        {
            PersistenceController live(path);
            SqliteConnection &db = live.viewContext();
            TemporaryStore::newNote(QStringLiteral("Pierwsza")).insert(db);
            if (backupOfItself) {
                // VACUUM INTO writes a compact copy of the live database as committed so far, so
                // the replacement holds only "Pierwsza".
                db.execute(QStringLiteral("VACUUM INTO '%1'").arg(replacement));
                expected = {QStringLiteral("Pierwsza")};
            } else {
                // A separate store is made at the replacement path. Its controller is destroyed at
                // the end of the branch, so the file is closed before it is moved.
                PersistenceController other(replacement);
                TemporaryStore::newNote(QStringLiteral("Obca")).insert(other.viewContext());
                expected = {QStringLiteral("Obca")};
            }
            // Written after the copy: in the live store's log only.
            TemporaryStore::newNote(QStringLiteral("Druga")).insert(db);
            TemporaryStore::newNote(QStringLiteral("Trzecia")).insert(db);
            // The later notes must still sit in the live store's -wal file and not yet in the main
            // file; otherwise the test would say nothing about where that log ends up.
            QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
            replacementBytes = readAll(replacement);
            QVERIFY(!replacementBytes.isEmpty());
            // The file opened is kept under another name, as a user moving
            // the store away first would.
            QCOMPARE(::link(QFile::encodeName(path).constData(),
                            QFile::encodeName(opened).constData()),
                     0);
            // rename atomically puts the replacement at the store's path while the live controller
            // still has the old file open. The controller is destroyed at the end of this block,
            // which is where it meets the swapped file.
            QCOMPARE(::rename(QFile::encodeName(replacement).constData(),
                              QFile::encodeName(path).constData()),
                     0);
        }
        {
            // readWriteExisting opens the file without creating one; integrity_check returning
            // "ok" shows the replacement was not damaged.
            SqliteConnection reopened(path, SqliteConnection::Access::readWriteExisting);
            SqliteStatement check = reopened.prepare(QStringLiteral("PRAGMA integrity_check"));
            QVERIFY(check.step());
            QCOMPARE(check.columnText(0), QStringLiteral("ok"));
            QCOMPARE(noteTitles(reopened), expected);
        }
        // Byte-for-byte equality shows nothing from the live store's log was written into the
        // replacement.
        QCOMPARE(readAll(path), replacementBytes);
        // The file the program opened holds everything written to it.
        SqliteConnection moved(opened, SqliteConnection::Access::readWriteExisting);
        // The original file, reached through the hard link, holds all three notes sorted by title.
        QCOMPARE(noteTitles(moved), (QStringList{QStringLiteral("Druga"),
                                                 QStringLiteral("Pierwsza"),
                                                 QStringLiteral("Trzecia")}));
        QVERIFY(log.text().contains(QStringLiteral("removed or replaced")));
    }

    void writtenNotesLeaveABoundedCacheBehind()
    {
        QTemporaryDir dir;
        PersistenceController controller(dir.filePath(QStringLiteral("qelFolian.sqlite")));
        SqliteConnection &db = controller.viewContext();
        // Longer than the search index takes, so the test writes quickly.
        const QString text = QString(StoreSchema::longestIndexedNote + 1, u'x');
        // Eighty notes, each committed in its own transaction, so every commit leaves its pages
        // behind in the cache.
        for (int i = 0; i < 80; ++i) {
            SqliteTransaction transaction(db);
            TemporaryStore::newNote(QStringLiteral("N%1").arg(i), text).insert(db);
            transaction.commit();
        }
        int used = 0;
        int highest = 0;
        // SQLITE_DBSTATUS_CACHE_USED reports the approximate heap bytes this connection's page
        // caches use now. The highest value is not tracked for this counter, and the last argument
        // 0 leaves the counter unreset.
        QCOMPARE(sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0),
                 SQLITE_OK);
        // A ceiling of 10 MiB on cached pages; the used figure is printed when it fails.
        QVERIFY2(used <= 10 * 1024 * 1024, qPrintable(QString::number(used)));
    }

    void olderStoreIsUpgradedWithItsNotesSearchable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qelFolian.sqlite"));
        const NoteEntity note =
            TemporaryStore::newNote(QStringLiteral("Stara"), QStringLiteral("Źdźbło trawy"));
        {
            PersistenceController controller(path);
            note.insert(controller.viewContext());
            // Take the store back to the first schema version.
            controller.viewContext().execute(QStringLiteral(
                "DROP TRIGGER NoteEntity_foldAfterInsert; DROP TRIGGER NoteEntity_foldTitleAfterUpdate;"
                "DROP TRIGGER NoteEntity_foldContentAfterUpdate;"
                "DROP TRIGGER NoteRow_afterInsert; DROP TRIGGER NoteRow_afterUpdate;"
                "DROP TRIGGER NoteRow_previewAfterUpdate; DROP TRIGGER NoteRow_tagAfterInsert;"
                "DROP TRIGGER NoteRow_tagAfterDelete; DROP TABLE NoteRow;"
                "DROP TABLE NoteSearchIndex; DROP TABLE NoteSearch; PRAGMA user_version = 1"));
        }
        // Opening the file with a controller is what runs the upgrade.
        PersistenceController upgraded(path);
        QCOMPARE(StoreSchema::userVersion(upgraded.viewContext()), StoreSchema::currentVersion);
        // NoteSearch keeps the folded copy of the content. The test expects "Źdźbło" to appear
        // there as 'zdzbło': case and most diacritics are folded, while ł is kept.
        QCOMPARE(count(upgraded.viewContext(),
                       QStringLiteral(
                           "SELECT count(*) FROM NoteSearch WHERE instr(content, 'zdzbło') > 0")),
                 1);
        // The list's rows and the search index are built for the notes
        // already stored.
        QCOMPARE(
            count(upgraded.viewContext(),
                  QStringLiteral("SELECT count(*) FROM NoteRow WHERE preview = 'Źdźbło trawy'")),
            1);
        // The phrase is wrapped in double quotes inside MATCH, so it is searched as one phrase.
        QCOMPARE(count(upgraded.viewContext(),
                       QStringLiteral("SELECT count(*) FROM NoteSearchIndex"
                                      " WHERE NoteSearchIndex MATCH '\"zdzbło\"'")),
                 1);
    }

    // A store of the version before: its long notes leave the trigram index
    // and are searched by reading them; its other notes stay indexed; later
    // saves move a note in or out of the index as its length crosses the
    // bound, and every note is found by search either way.
    void storeOfTheVersionBeforeIsUpgraded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qelFolian.sqlite"));
        // Prefix, exactly the bound's worth of x's, and suffix together exceed the bound, so this
        // note is kept out of the index.
        const QString longText = QStringLiteral("Długa ") +
            QString(StoreSchema::longestIndexedNote, u'x') + QStringLiteral(" igła");
        const NoteEntity longNote = TemporaryStore::newNote(QStringLiteral("Długa"), longText);
        const NoteEntity shortNote =
            TemporaryStore::newNote(QStringLiteral("Krótka"), QStringLiteral("Krótka igła"));
        {
            // A plain connection migrated only to version 6 builds the schema an older program
            // would have left. The notes are then inserted under that schema.
            SqliteConnection old(path);
            StoreSchema::migrate(old, 6);
            QCOMPARE(StoreSchema::userVersion(old), 6);
            longNote.insert(old);
            shortNote.insert(old);
        }
        const auto indexed = [](SqliteConnection &db, const QString &phrase) {
            return count(db,
                         QStringLiteral("SELECT count(*) FROM NoteSearchIndex"
                                        " WHERE NoteSearchIndex MATCH '\"%1\"'")
                             .arg(phrase));
        };
        const auto found = [](SqliteConnection &db, const QString &query) {
            QStringList titles;
            for (const Note &note : NoteRepository(db).search(query))
                titles.append(note.title);
            titles.sort();
            return titles;
        };

        PersistenceController upgraded(path);
        SqliteConnection &db = upgraded.viewContext();
        QCOMPARE(StoreSchema::userVersion(db), StoreSchema::currentVersion);
        // Exactly one NoteSearch row is marked as not indexed: the long note.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM NoteSearch WHERE indexed = 0")), 1);
        // Only the short note's index entry holds "igła", because the long note left the index
        // during the upgrade.
        QCOMPARE(indexed(db, QStringLiteral("igła")), 1);
        QCOMPARE(indexed(db, QStringLiteral("krotka")), 1);
        // "długa" is in the long note only, and that note is not indexed, so the index has no
        // match.
        QCOMPARE(indexed(db, QStringLiteral("długa")), 0);
        // Search still finds the long note by reading its text. The upper-case query below shows
        // that queries are folded like the stored text.
        QCOMPARE(found(db, QStringLiteral("igła")), (QStringList{"Długa", "Krótka"}));
        QCOMPARE(found(db, QStringLiteral("DŁUGA")), QStringList{"Długa"});

        // The long note shrinks into the index, the short one grows out.
        NoteRepository repository(db);
        // The long note's content is cut below the bound, so it should enter the index. The short
        // note's content is grown past the bound, so it should leave it.
        Note shrunk = *repository.fetchByID(longNote.id);
        shrunk.content = QStringLiteral("Długa, teraz krótsza: sosna");
        repository.update(shrunk);
        Note grown = *repository.fetchByID(shortNote.id);
        grown.content = longText + QStringLiteral(" sosna");
        repository.update(grown);
        // "sosna" is indexed once (the shrunk note), and "igła" no longer at all, since the grown
        // note's old entry went when it left the index.
        QCOMPARE(indexed(db, QStringLiteral("sosna")), 1);
        QCOMPARE(indexed(db, QStringLiteral("igła")), 0);
        QCOMPARE(found(db, QStringLiteral("sosna")), (QStringList{"Długa", "Krótka"}));
        QCOMPARE(found(db, QStringLiteral("igła")), QStringList{"Krótka"});
        // Deleting the grown note also removes its NoteSearch row, leaving one.
        repository.deleteNote(grown.id);
        QCOMPARE(found(db, QStringLiteral("sosna")), QStringList{"Długa"});
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM NoteSearch")), 1);
    }

    // A store from before the lists' ordered indexes: its list rows keep
    // their storing order, which alone orders notes of equal keys, the
    // triggers go on keeping the rows, and every list reads in the order
    // of the full notes.
    void listRowsOfTheVersionBeforeKeepTheirOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qelFolian.sqlite"));
        // All notes share one timestamp for creation and modification, so every sort key ties and
        // only storing order can separate them.
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        QList<QUuid> ids;
        {
            SqliteConnection old(path);
            StoreSchema::migrate(old, 7);
            // Twelve notes with alternating titles: A for even i, B for odd. The ones with i % 5
            // == 0 are pinned, which gives i = 0, 5 and 10.
            for (int i = 0; i < 12; ++i) {
                NoteEntity note =
                    TemporaryStore::newNote(i % 2 ? QStringLiteral("B") : QStringLiteral("A"));
                note.createdAt = note.modifiedAt = at;
                note.wordCount = 3;
                note.isPinned = i % 5 == 0;
                note.insert(old);
                ids.append(note.id);
            }
            // A gap in the storing order.
            NoteEntity::remove(old, ids.takeAt(3));
        }

        PersistenceController upgraded(path);
        SqliteConnection &db = upgraded.viewContext();
        QCOMPARE(StoreSchema::userVersion(db), StoreSchema::currentVersion);
        NoteRepository notes(db);
        NoteRowRepository rows(db);
        const auto idsOf = [](const QList<Note> &list) {
            QList<QUuid> result;
            for (const Note &note : list)
                result.append(note.id);
            return result;
        };
        // For every sort option, the ids read from the list rows must equal the ids of the full
        // notes fetched with the same filter and sort.
        const auto sameOrders = [&] {
            for (SortOption sort : SortOptionValues::allCases()) {
                if (rows.fetchIDs(SidebarFilter::allNotes(), sort) !=
                    idsOf(notes.fetchNotes(SidebarFilter::allNotes(), sort)))
                    return false;
            }
            return true;
        };
        // Pinned ones first, then storing order.
        QCOMPARE(rows.fetchIDs(SidebarFilter::allNotes(), SortOption::modifiedDate),
                 (QList<QUuid>{ids[0], ids[4], ids[9], ids[1], ids[2], ids[3], ids[5], ids[6],
                               ids[7], ids[8], ids[10]}));
        QVERIFY(sameOrders());

        // The rows follow their notes as before.
        const NoteEntity added = TemporaryStore::newNote(QStringLiteral("A"));
        added.insert(db);
        Note changed = *notes.fetchByID(ids[1]);
        changed.title = QStringLiteral("0");
        changed.content = QStringLiteral("#znacznik");
        notes.update(changed);
        notes.togglePin(ids[2]);
        notes.moveToTrash(ids[5]);
        QVERIFY(sameOrders());
        const std::optional<NoteRow> row = rows.fetchRow(ids[1]);
        QVERIFY(row);
        QCOMPARE(row->title, QStringLiteral("0"));
        // The tag count of 1 comes from the "#znacznik" written into the content.
        QCOMPARE(row->tagCount, 1);
        QCOMPARE(rows.fetchIDs(SidebarFilter::trash(), SortOption::title), QList<QUuid>{ids[5]});
        // The newest note comes right after the four pinned ones.
        QCOMPARE(rows.fetchIDs(SidebarFilter::allNotes(), SortOption::modifiedDate).at(4),
                 added.id);
        notes.deleteNote(ids[1]);
        QVERIFY(!rows.fetchRow(ids[1]));
        // 11 notes after the loop, plus the added one, minus the trashed ids[5], minus the deleted
        // ids[1], gives 10.
        QCOMPARE(rows.counts().allNotes, 10);
    }

    void unreadableStoreIsRefusedUntouched_data()
    {
        // A database with the given version, or a file that is no database.
        QTest::addColumn<bool>("database");
        QTest::addColumn<int>("version");
        // Rows cover a version one above current, a negative version, INT_MIN, and a file with no
        // SQLite header at all.
        QTest::newRow("written by a newer version") << true << StoreSchema::currentVersion + 1;
        QTest::newRow("negative version") << true << -1;
        QTest::newRow("lowest version") << true << std::numeric_limits<int>::min();
        QTest::newRow("not a database") << false << 0;
    }

    void unreadableStoreIsRefusedUntouched()
    {
        QFETCH(bool, database);
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qelFolian.sqlite"));
        if (database) {
            SqliteConnection db(path);
            // A real database whose only table is unrelated, stamped with the row's user_version.
            db.execute(
                QStringLiteral("CREATE TABLE Other (x); PRAGMA user_version = %1").arg(version));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4096 bytes of 'x', which is not a SQLite file.
            file.write(QByteArray(4096, 'x'));
        }
        // The bytes are captured first, so the end of the test can show that the refusal wrote
        // nothing.
        const QByteArray before = readAll(path);

        try {
            PersistenceController controller(path);
            QFAIL("the store was opened");
        } catch (const StoreLoadError &error) {
            // The error must carry a non-empty cause and a message that includes the store's path.
            QVERIFY(!error.cause().isEmpty());
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
        QCOMPARE(readAll(path), before);
    }

    // A store that cannot be opened is told in the interface language,
    // with its path and the cause; the log line is English.
    void aStoreThatCannotBeOpenedSaysWhy_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("dataFolder");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("Polish") << false << true
                                << "Nie udało się otworzyć magazynu notatek „%1”: %2"
                                << "The notes store could not be opened: %1: %2";
        QTest::newRow("English") << true << true << "The notes store “%1” could not be opened: %2"
                                 << "The notes store could not be opened: %1: %2";
        QTest::newRow("no data folder, Polish")
            << false << false
            << "Nie udało się otworzyć magazynu notatek: system nie wskazuje folderu na dane "
               "programów."
            << "The notes store could not be opened: no folder for application data";
        QTest::newRow("no data folder, English")
            << true << false
            << "The notes store could not be opened: the system names no folder for application "
               "data."
            << "The notes store could not be opened: no folder for application data";
    }
    void aStoreThatCannotBeOpenedSaysWhy()
    {
        QFETCH(bool, english);
        QFETCH(bool, dataFolder);
        QFETCH(QString, message);
        QFETCH(QString, logLine);
        // The scope guard puts the language back to Polish when the test function exits, including
        // on an early return from a failed comparison.
        AppLanguage::setCurrent(english ? AppLanguage::English : AppLanguage::Polish);
        const auto polish = qScopeGuard([] { AppLanguage::setCurrent(AppLanguage::Polish); });
        QTemporaryDir dir;
        // The rows without a data folder pass an empty path and write no file; the expected text
        // for them has no %1 or %2 to fill.
        const QString path =
            dataFolder ? dir.filePath(QStringLiteral("qelFolian.sqlite")) : QString();
        if (dataFolder) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        }
        try {
            PersistenceController controller(path);
            QFAIL("the store was opened");
        } catch (const StoreLoadError &error) {
            // Fills %1 with the path and %2 with the given cause for rows with a file; other rows'
            // texts are compared as they are.
            const auto filled = [&](const QString &text, const QString &cause) {
                return dataFolder ? text.arg(path, cause) : text;
            };
            QCOMPARE(error.message(), filled(message, error.cause()));
            // The log line is filled with loggedCause, which comes from SQLite's own words, not
            // with the localized cause.
            QCOMPARE(error.logLine(), filled(logLine, error.loggedCause()));
            if (dataFolder) {
                // The window names the cause in its own language; SQLite's
                // words are for the log.
                QCOMPARE(error.cause(),
                         StoreFailureReason::text(StoreFailureReason::Cause::notAStore));
                QVERIFY(!error.message().contains(QLatin1String("database")));
                QVERIFY(error.logLine().contains(QLatin1String("database")));
            }
        }
    }

    // A store on a disk that takes no writes is refused with that cause,
    // whether the store is yet to be made or already there.
    void aReadOnlyDiskIsNamed_data()
    {
        QTest::addColumn<bool>("storeExists");
        QTest::newRow("no store yet") << false;
        QTest::newRow("a store already there") << true;
    }
    void aReadOnlyDiskIsNamed()
    {
        QFETCH(bool, storeExists);
        // TinyFileSystem mounts a small file system, which needs rights the test may not have; in
        // that case the test is skipped.
        TinyFileSystem disk(1024);
        if (!disk.isMounted())
            QSKIP("needs the right to mount a small file system");
        const QString path = disk.filePath(QStringLiteral("qelFolian.sqlite"));
        if (storeExists) {
            // The controller exists only inside this block, so the store is made and closed before
            // the disk becomes read-only.
            PersistenceController made(path);
        }
        // Both rows then open on the read-only disk and expect the same read-only cause.
        QVERIFY(disk.makeReadOnly());
        try {
            PersistenceController controller(path);
            QFAIL("the store was opened");
        } catch (const StoreLoadError &error) {
            QCOMPARE(error.cause(),
                     StoreFailureReason::text(StoreFailureReason::Cause::readOnly));
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
    }

    // Something other than a file in the store's place is named, and left
    // as it is; a FIFO never holds the start.
    void somethingElseInTheStoresPlaceIsNamed_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("a FIFO") << true;
        QTest::newRow("a folder") << false;
    }
    void somethingElseInTheStoresPlaceIsNamed()
    {
        QFETCH(bool, fifo);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qelFolian.sqlite"));
        // The FIFO gets mode 0600. The other row puts a directory at the same path.
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkpath(path));
        try {
            PersistenceController controller(path);
            QFAIL("the store was opened");
        } catch (const StoreLoadError &error) {
            // The cause is compared with a fixed literal, not with a StoreFailureReason lookup.
            QCOMPARE(error.cause(), QStringLiteral("w jego miejscu jest coś innego niż zwykły plik"));
            QVERIFY(error.message().contains(path));
        }
        const QFileInfo after(path);
        // Afterwards the FIFO still exists and is not a regular file, and the folder is still a
        // folder.
        QVERIFY(fifo ? !after.isFile() && after.exists() : after.isDir());
    }

    // Another process holds the write lock while a save starts: the save
    // waits for it and then succeeds, instead of failing with "database is
    // locked" once the other process has written.
    void saveWaitsForAnotherWriter()
    {
        TemporaryStore store;
        const NoteEntity mine = store.insertNote(QStringLiteral("mine"));
        SqliteConnection other(store.path());
        // BEGIN IMMEDIATE takes the write lock at once; the note inserted after it stays
        // uncommitted while the lock is held.
        other.execute(QStringLiteral("BEGIN IMMEDIATE"));
        TemporaryStore::newNote(QStringLiteral("theirs")).insert(other);

        // The save has begun its transaction, or (when it reads before it
        // asks for the lock) already read the note.
        NoteRepository repository(store.db());
        // The note is fetched before the watch is attached, so this read does not count as the
        // save starting.
        Note note = *repository.fetchByID(mine.id);
        note.content = QStringLiteral("#saved");
        StatementWatch watch({"BEGIN IMMEDIATE", "UPDATE"});
        watch.attach(store.db().handle());
        std::atomic<bool> finished = false;
        QString failure;
        // The update runs on its own thread because it blocks while the lock is held; the main
        // thread must stay free to commit the other connection.
        std::thread saving([&] {
            try {
                repository.update(note);
            } catch (const SqliteError &error) {
                failure = error.message();
            }
            finished = true;
        });
        // Waits up to 20 seconds for the save to start its locking statement, or to finish if it
        // failed quickly; either way the other connection commits next.
        QTRY_VERIFY_WITH_TIMEOUT(watch.reached() || finished, 20000);
        other.execute(QStringLiteral("COMMIT"));
        saving.join();
        // Detaches the trace while the watch is still alive, because the callback holds a pointer
        // to it.
        sqlite3_trace_v2(store.db().handle(), 0, nullptr, nullptr);

        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(NoteEntity::fetch(store.db(), mine.id)->content, QStringLiteral("#saved"));
        // Two notes: "mine" and "theirs". The other connection's commit was kept, and the save
        // applied after it.
        QCOMPARE(count(store.db(), QStringLiteral("SELECT count(*) FROM NoteEntity")), 2);
    }

    // A connection opened for reading refuses every write, beside the
    // store's own connection (its log in use) or on a closed store (no log
    // left, so it makes one), and reads what another connection commits
    // after it opened, with the settings and functions the workers use. It
    // never makes a store that is not there.
    void readOnlyConnectionReadsAndRefusesWrites_data()
    {
        QTest::addColumn<bool>("storeOpen");
        QTest::newRow("beside the store's connection") << true;
        QTest::newRow("on a closed store") << false;
    }
    void readOnlyConnectionReadsAndRefusesWrites()
    {
        QFETCH(bool, storeOpen);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qelFolian.sqlite"));
        // Kept in a unique_ptr so the row "on a closed store" can destroy the controller partway
        // through.
        auto controller = std::make_unique<PersistenceController>(path);
        TemporaryStore::newNote(QStringLiteral("first")).insert(controller->viewContext());
        if (!storeOpen) {
            controller.reset();
            // Closing the store removes its -wal file, so that row's read-only connection must
            // manage without an existing log.
            QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
        }
        const QString notes = QStringLiteral("SELECT count(*) FROM NoteEntity");

        SqliteConnection reader(path, SqliteConnection::Access::readOnly);
        // The reader is given a 2 GiB memory-map limit (2147483648 bytes) and in-memory temporary
        // storage.
        reader.execute(QStringLiteral("PRAGMA mmap_size = 2147483648"));
        reader.execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
        QVERIFY(reader.isReadOnly());
        QCOMPARE(count(reader, notes), 1);
        // attemptWrite reports SQLITE_READONLY, and the count read again afterwards shows the
        // write changed nothing.
        QCOMPARE(attemptWrite(reader), SQLITE_READONLY);
        QCOMPARE(count(reader, notes), 1);
        // The fold and contains functions are registered on read-only connections too: the folded
        // upper-case text contains 'zazołc', so the query returns 1.
        QCOMPARE(count(reader, QStringLiteral("SELECT qf_contains(qf_fold('ZAŻÓŁĆ'), 'zazołc')")),
                 1);

        SqliteConnection writer(path);
        TemporaryStore::newNote(QStringLiteral("second")).insert(writer);
        // The reader has no open transaction, so its next statement sees the writer's commit.
        QCOMPARE(count(reader, notes), 2);
        QVERIFY(!writer.isReadOnly());

        const QString missing = dir.filePath(QStringLiteral("missing.sqlite"));
        // Opening a missing file read-only throws and leaves no file behind.
        QVERIFY_THROWS_EXCEPTION(
            SqliteError, SqliteConnection(missing, SqliteConnection::Access::readOnly));
        QVERIFY(!QFileInfo::exists(missing));
    }

    // Two processes start at once on a store that does not exist yet: the
    // second waits while the first creates the tables, then finds them.
    void twoProcessesCreateOneStore()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qelFolian.sqlite"));
        SqliteConnection first(path);
        // The first connection takes the write lock on the new, empty file before any table
        // exists.
        first.execute(QStringLiteral("BEGIN IMMEDIATE"));

        // The second has begun its transaction, or (when it reads the
        // version before it asks for the lock) read the version.
        StatementWatch watch({"BEGIN IMMEDIATE", "SAVEPOINT"});
        // Registered before the thread starts, so the connection the controller opens inside the
        // thread is traced.
        watch.watchNewConnections();
        std::atomic<bool> finished = false;
        QString failure;
        std::thread second([&] {
            try {
                PersistenceController controller(path);
            } catch (const StoreLoadError &error) {
                failure = error.message();
            }
            finished = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(watch.reached() || finished, 20000);
        // Unregistering here matters: any connection opened later, such as the one reopened below,
        // would otherwise keep a trace pointing at this stack object.
        StatementWatch::stopWatchingNewConnections();
        // The first connection builds the current schema inside the lock it holds and then
        // commits. The second then finds the tables at the current version instead of creating
        // them.
        StoreSchema::migrate(first);
        first.execute(QStringLiteral("COMMIT"));
        second.join();

        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        PersistenceController reopened(path);
        QCOMPARE(StoreSchema::userVersion(reopened.viewContext()), StoreSchema::currentVersion);
    }

    void noteWithOnlyAnIdReadsDefaults()
    {
        TemporaryStore store;
        const QUuid id = QUuid::createUuid();
        // The store's own clock, in the milliseconds its dates are kept in.
        const auto storeNow = [&store] {
            SqliteStatement now = store.db().prepare(QStringLiteral(
                "SELECT CAST(round((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER)"));
            now.step();
            return now.columnInt64(0);
        };
        const std::int64_t before = storeNow();
        // Only the id is given, so every other column takes its default.
        store.db()
            .prepare(QStringLiteral("INSERT INTO NoteEntity (id) VALUES (?1)"))
            .bind(1, id)
            .run();

        const std::optional<NoteEntity> note = NoteEntity::fetch(store.db(), id);
        QVERIFY(note);
        QCOMPARE(note->title, QString(""));
        QCOMPARE(note->content, QString(""));
        QVERIFY(!note->isPinned && !note->isArchived && !note->isTrashed);
        QCOMPARE(note->wordCount, 0);
        // A row inserted with no other values reads back with syncStatus 1.
        QCOMPARE(note->syncStatus, 1);
        QCOMPARE(note->sortOrder, 0);
        QVERIFY(!note->trashedAt && !note->sourceFilePath && !note->bookmarkData);
        // Dates are those of the insert, not of some earlier moment.
        QVERIFY(note->createdAt.toMSecsSinceEpoch() >= before);
        QVERIFY(note->createdAt.toMSecsSinceEpoch() <= storeNow());
        QCOMPARE(note->modifiedAt, note->createdAt);
    }

    void rowsInsertedWithoutIdGetFreshUniqueIds_data()
    {
        QTest::addColumn<QString>("table");
        for (const char *table : {"NoteEntity", "TagEntity", "AttachmentEntity", "FolderEntity"})
            QTest::newRow(table) << QString::fromLatin1(table);
    }

    void rowsInsertedWithoutIdGetFreshUniqueIds()
    {
        QFETCH(QString, table);
        TemporaryStore store;
        // Twenty rows with all defaults, so every id comes from the column's default expression.
        for (int i = 0; i < 20; ++i)
            store.db().execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
        SqliteStatement ids = store.db().prepare(QStringLiteral("SELECT id FROM %1").arg(table));
        QSet<QUuid> seen;
        while (ids.step()) {
            const QUuid id = ids.columnUuid(0);
            QVERIFY2(!id.isNull(), qPrintable(ids.columnText(0)));
            // Each generated id must be a random (version 4) UUID, and its stored text must match
            // uuidText exactly, so ids made in SQL read back just like ids the program writes.
            QCOMPARE(id.version(), QUuid::Random);
            QCOMPARE(SqliteStatement::uuidText(id), ids.columnText(0));
            seen.insert(id);
        }
        // All 20 ids are distinct.
        QCOMPARE(seen.size(), 20);
    }

    void deletingANoteDeletesAttachmentsOnly()
    {
        TemporaryStore store;
        SqliteConnection &db = store.db();
        const NoteEntity note = store.insertNote(QStringLiteral("A"));
        const NoteEntity other = store.insertNote(QStringLiteral("B"));
        const TagEntity tag = insertTag(db, QStringLiteral("t"), QStringLiteral("t"));
        const FolderEntity folder = insertFolder(db, QStringLiteral("F"));
        // The note gets a tag and a folder; the other note shares the same tag.
        NoteEntity::setTagIDs(db, note.id, {tag.id});
        NoteEntity::setFolderIDs(db, note.id, {folder.id});
        NoteEntity::setTagIDs(db, other.id, {tag.id});
        AttachmentEntity image{QUuid::createUuid(),
                               QStringLiteral("a.png"),
                               QStringLiteral("image/png"),
                               QByteArray("png"),
                               std::nullopt,
                               std::nullopt,
                               note.id};
        image.insert(db);

        // Removing the note must take its attachment with it but leave the tag and the folder. One
        // NoteTags link remains, the other note's, and no NoteFolders link remains.
        NoteEntity::remove(db, note.id);

        QVERIFY(!NoteEntity::fetch(db, note.id));
        QVERIFY(!AttachmentEntity::fetch(db, image.id));
        QVERIFY(TagEntity::fetch(db, tag.id));
        QVERIFY(FolderEntity::fetch(db, folder.id));
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM NoteTags")), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM NoteFolders")), 0);
        QCOMPARE(NoteEntity::tagIDs(db, other.id), QList<QUuid>{tag.id});
    }

    void deletingAFolderOrTagDeletesItsSubtreeButNoNotes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("links");
        QTest::newRow("folders") << QStringLiteral("FolderEntity") << QStringLiteral("NoteFolders");
        QTest::newRow("tags") << QStringLiteral("TagEntity") << QStringLiteral("NoteTags");
    }

    void deletingAFolderOrTagDeletesItsSubtreeButNoNotes()
    {
        QFETCH(QString, table);
        QFETCH(QString, links);
        const bool folders = table == QStringLiteral("FolderEntity");
        TemporaryStore store;
        SqliteConnection &db = store.db();
        // Chooses the folder or tag helper from the row; tags get a path equal to their name.
        auto insert = [&](const QString &name, std::optional<QUuid> parent) {
            return folders ? insertFolder(db, name, parent).id
                           : insertTag(db, name, name, parent).id;
        };
        auto link = [&](const QUuid &note, const QList<QUuid> &ids) {
            folders ? NoteEntity::setFolderIDs(db, note, ids)
                    : NoteEntity::setTagIDs(db, note, ids);
        };
        const QUuid root = insert(QStringLiteral("root"), std::nullopt);
        const QUuid child = insert(QStringLiteral("child"), root);
        const QUuid grandchild = insert(QStringLiteral("grandchild"), child);
        const QUuid elsewhere = insert(QStringLiteral("elsewhere"), std::nullopt);
        const NoteEntity inChild = store.insertNote(QStringLiteral("in child"));
        const NoteEntity inBoth = store.insertNote(QStringLiteral("in grandchild and elsewhere"));
        link(inChild.id, {child});
        link(inBoth.id, {grandchild, elsewhere});

        // Deleting a leaf only unlinks it from its parent.
        db.prepare(QStringLiteral("DELETE FROM %1 WHERE id = ?1").arg(table))
            .bind(1, grandchild)
            .run();
        // After the leaf is deleted, its parent "child" is still there.
        QCOMPARE(
            count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE id = ?1").arg(table), child),
            1);

        // Deleting the root removes its remaining subtree, leaving only "elsewhere". Both notes
        // remain, and one link remains: "in grandchild and elsewhere" to "elsewhere".
        db.prepare(QStringLiteral("DELETE FROM %1 WHERE id = ?1").arg(table)).bind(1, root).run();
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM %1").arg(table)), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM NoteEntity")), 2);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM %1").arg(links)), 1);
        const QList<QUuid> remaining =
            folders ? NoteEntity::folderIDs(db, inBoth.id) : NoteEntity::tagIDs(db, inBoth.id);
        QCOMPARE(remaining, QList<QUuid>{elsewhere});
    }

    void transactionCommitsWholeOrNothing()
    {
        TemporaryStore store;
        SqliteConnection &db = store.db();
        const NoteEntity first = TemporaryStore::newNote(QStringLiteral("first"));
        const NoteEntity second = TemporaryStore::newNote(QStringLiteral("second"));
        // An outer transaction wraps an inner one that commits on its own.
        try {
            SqliteTransaction outer(db);
            first.insert(db);
            {
                SqliteTransaction inner(db);
                second.insert(db);
                inner.commit();
            }
            // Inserting the same id again raises a constraint error, which leaves the scope with
            // the outer transaction uncommitted.
            first.insert(db); // the same id again: the operation fails here
            outer.commit();
            QFAIL("a duplicate id was accepted");
        } catch (const SqliteError &error) {
            QCOMPARE(error.code(), 19); // SQLITE_CONSTRAINT
        }
        // No transaction is left open once the exception has left both scopes.
        QVERIFY(!db.inTransaction());

        // A later successful operation does not carry the failed one's rows.
        const NoteEntity third = TemporaryStore::newNote(QStringLiteral("third"));
        {
            SqliteTransaction transaction(db);
            third.insert(db);
            transaction.commit();
        }
        // Only "third" is stored: neither the outer insert nor the inner committed one survived
        // the failure.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM NoteEntity")), 1);
        QVERIFY(NoteEntity::fetch(db, third.id));
    }

    // Ids are read in the form the store writes them without the general
    // parser, and every other text still through it, with the same value.
    void idsReadAsTheParserReadsThem_data()
    {
        QTest::addColumn<QString>("text");
        // The rows span the canonical lower-case form, case variants, the nil and all-ones values,
        // braces, bad characters, a misplaced dash, a short string, empty text and non-hex
        // letters.
        QTest::newRow("as written") << QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
        QTest::newRow("upper case") << QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
        QTest::newRow("every digit") << QStringLiteral("01234567-89ab-cdef-ABCD-EFfedcba9876");
        QTest::newRow("nil") << QStringLiteral("00000000-0000-0000-0000-000000000000");
        QTest::newRow("all ones") << QStringLiteral("ffffffff-ffff-ffff-ffff-ffffffffffff");
        QTest::newRow("braces") << QStringLiteral("{3f2504e0-4f89-41d3-9a0c-0305e82c3301}");
        QTest::newRow("letter past f") << QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c330g");
        QTest::newRow("dash moved") << QStringLiteral("3f2504e04-f89-41d3-9a0c-0305e82c3301");
        QTest::newRow("one short") << QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c330");
        QTest::newRow("empty") << QString();
        QTest::newRow("letters in the form")
            << QStringLiteral("abcdefgh-ijkl-mnop-qrst-uvwxyzabcdef");
        QTest::newRow("Polish letters") << QStringLiteral("żółć");
    }
    void idsReadAsTheParserReadsThem()
    {
        QFETCH(QString, text);
        TemporaryStore store;
        SqliteStatement statement = store.db().prepare(QStringLiteral("SELECT ?1"));
        statement.bind(1, text);
        QVERIFY(statement.step());
        // For every row, columnUuid must give the same value as QUuid::fromString, including the
        // null QUuid for texts it rejects.
        QCOMPARE(statement.columnUuid(0), QUuid::fromString(text));
    }

    // Statements are kept and handed out again: a reused one starts from its
    // first row with nothing bound, one text can be in use twice at once,
    // and a statement may outlive its connection.
    void keptStatementsStartAfresh()
    {
        // json_each yields the values 1, 2 and 3 in order; the second column is whatever is bound
        // to ?1.
        const QString sql =
            QStringLiteral("SELECT value, ?1 FROM json_each('[1,2,3]') ORDER BY value");
        auto store = std::make_unique<TemporaryStore>();
        SqliteConnection &db = store->db();
        {
            // Left after two rows with a value still bound, then released when the block ends.
            SqliteStatement abandoned = db.prepare(sql);
            abandoned.bind(1, QStringLiteral("bound"));
            QVERIFY(abandoned.step());
            QVERIFY(abandoned.step());
        }
        // The same SQL handed out again starts at the first row with ?1 unbound, so its second
        // column reads as null.
        SqliteStatement outer = db.prepare(sql);
        QVERIFY(outer.step());
        QCOMPARE(outer.columnInt(0), 1);
        QVERIFY(outer.isNull(1));
        {
            // The same text prepared while the outer statement is mid-iteration gets a statement
            // of its own that runs through all three rows.
            SqliteStatement inner = db.prepare(sql);
            int rows = 0;
            while (inner.step())
                ++rows;
            QCOMPARE(rows, 3);
        }
        // The outer statement continues from where it stopped, unaffected by the inner one.
        QVERIFY(outer.step());
        QCOMPARE(outer.columnInt(0), 2);
        // Destroys the store, and with it the connection, while the outer statement is still
        // alive; the statement is destroyed after it, at the end of the function.
        store.reset();
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(PersistenceTest)
#include "tst_persistence.moc"
