/*
 * Checks DeferredSearchIndexing, which keeps notes written inside one transaction out of the
 * NoteSearchIndex trigram table until finish() is called, while NoteRepository search still finds
 * them. Each case writes notes through a TemporaryStore or a migrated file. It then compares
 * counts read straight from NoteSearchIndex, NoteSearch and NoteSearchDeferral with titles
 * returned by NoteRepository::search. The order the cases follow is: open a SqliteTransaction,
 * construct the deferral, write, call finish(), then commit. A deferral that ends without finish()
 * must still leave NoteSearchDeferral empty.
 */
#include "Store/Model/Note.h"
#include "Store/Model/Repositories/DeferredSearchIndexing.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Store/Model/Schema/StoreSchema.h"
#include "Store/Sqlite/SearchFolding.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Store/Sqlite/SqliteTransaction.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <optional>

namespace {

// Returns the first column of the first row, or -1 when the query yields no row, so a missing row
// is told apart from a count of zero.
int count(SqliteConnection &db, const QString &sql)
{
    SqliteStatement statement = db.prepare(sql);
    return statement.step() ? statement.columnInt(0) : -1;
}

// Notes whose folded text the trigram index holds for the phrase.
int indexed(SqliteConnection &db, const QString &phrase)
{
    // The folded phrase is wrapped in double quotes inside the MATCH string, so the full-text
    // query reads it as one phrase rather than as separate terms or operators.
    return count(db,
                 QStringLiteral("SELECT count(*) FROM NoteSearchIndex"
                                " WHERE NoteSearchIndex MATCH '\"%1\"'")
                     .arg(SearchFolding::fold(phrase)));
}

// Goes through NoteRepository::search rather than the index, so notes held out of the index still
// count. Titles are sorted so the comparisons don't depend on result order.
QStringList found(SqliteConnection &db, const QString &query)
{
    QStringList titles;
    for (const Note &note : NoteRepository(db).search(query))
        titles.append(note.title);
    titles.sort();
    return titles;
}

// A raw UPDATE rather than a NoteEntity call, so the index has to follow the row change on its
// own.
void setContent(SqliteConnection &db, const QUuid &id, const QString &content)
{
    db.prepare(QStringLiteral("UPDATE NoteEntity SET content = ?1 WHERE id = ?2"))
        .bind(1, content)
        .bind(2, id)
        .run();
}

// The content is longer than StoreSchema::longestIndexedNote by the word and a space, so the note
// is kept out of the trigram index and is searched by reading its text.
QString longText(const QString &word)
{
    return word + QLatin1Char(' ') + QString(StoreSchema::longestIndexedNote, u'x');
}

} // namespace

// A batch of notes kept out of the trigram index until it ends: search finds
// every note at every moment, and the index holds what it would have held
// had each note been indexed as it was written.
class DeferredSearchIndexingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // Four notes contain sosna: Starsza from before the batch, Nowa, Przepisana (rewritten from
    // buk within the batch) and Długa (too long to index). Before finish() only Starsza is
    // indexed. After it, Nowa and Przepisana join for 3, buk is gone because only the rewritten
    // text enters, and Długa is the one row with indexed = 0.
    void batchEntersTheIndexAtItsEnd()
    {
        TemporaryStore store;
        SqliteConnection &db = store.db();
        const NoteEntity older =
            store.insertNote(QStringLiteral("Starsza"), QStringLiteral("sosna"));
        SqliteTransaction transaction(db);
        DeferredSearchIndexing indexing(db);
        store.insertNote(QStringLiteral("Nowa"), QStringLiteral("Żółta sosna"));
        const NoteEntity rewritten =
            store.insertNote(QStringLiteral("Przepisana"), QStringLiteral("buk"));
        setContent(db, rewritten.id, QStringLiteral("sosna po zmianie"));
        store.insertNote(QStringLiteral("Długa"), longText(QStringLiteral("sosna")));
        // An older note changed meanwhile is indexed at once, as always.
        setContent(db, older.id, QStringLiteral("sosna i jodła"));

        QCOMPARE(indexed(db, QStringLiteral("sosna")), 1);
        QCOMPARE(indexed(db, QStringLiteral("jodła")), 1);
        QCOMPARE(found(db, QStringLiteral("sosna")),
                 (QStringList{"Długa", "Nowa", "Przepisana", "Starsza"}));
        // The capitalised query still finds Nowa while Nowa is out of the index.
        QCOMPARE(found(db, QStringLiteral("ŻÓŁTA")), QStringList{"Nowa"});

        // finish() runs before commit, so whatever it writes to the index belongs to the same
        // transaction as the notes.
        indexing.finish();
        transaction.commit();
        // The long note stays out, searched by reading it.
        QCOMPARE(indexed(db, QStringLiteral("sosna")), 3);
        QCOMPARE(indexed(db, QStringLiteral("buk")), 0);
        QCOMPARE(indexed(db, QStringLiteral("żółta")), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM NoteSearch WHERE indexed = 0")), 1);
        QCOMPARE(found(db, QStringLiteral("sosna")),
                 (QStringList{"Długa", "Nowa", "Przepisana", "Starsza"}));
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM NoteSearchDeferral")), 0);

        // Later notes are indexed as they are written.
        store.insertNote(QStringLiteral("Później"), QStringLiteral("sosna"));
        // The fourth indexed note shows the deferral no longer applies once the batch is over.
        QCOMPARE(indexed(db, QStringLiteral("sosna")), 4);
    }

    // A batch that ends without finish() (rolled back, or committed in
    // error) never leaves the deferral behind for later notes.
    void unfinishedBatchLeavesNoDeferral_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::newRow("rolled back") << false;
        QTest::newRow("committed without finishing") << true;
    }

    // reset() destroys the deferral before the transaction commits or rolls back, as a batch
    // abandoned without finish(). In the committed row the batch note is found by search but never
    // indexed, so indexed gives 1 in both rows: only the later note.
    void unfinishedBatchLeavesNoDeferral()
    {
        QFETCH(bool, committed);
        TemporaryStore store;
        SqliteConnection &db = store.db();
        {
            SqliteTransaction transaction(db);
            std::optional<DeferredSearchIndexing> indexing(std::in_place, db);
            store.insertNote(QStringLiteral("W partii"), QStringLiteral("modrzew"));
            indexing.reset();
            if (committed)
                transaction.commit();
        }
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM NoteSearchDeferral")), 0);
        QCOMPARE(found(db, QStringLiteral("modrzew")),
                 committed ? QStringList{"W partii"} : QStringList{});
        store.insertNote(QStringLiteral("Później"), QStringLiteral("modrzew"));
        QCOMPARE(indexed(db, QStringLiteral("modrzew")), 1);
    }

    // A store of the version before keeps its notes indexed and searchable,
    // and gains the deferral.
    void storeOfVersionEightIsUpgraded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qelFolian.sqlite"));
        const NoteEntity note =
            TemporaryStore::newNote(QStringLiteral("Stara"), QStringLiteral("Stary dąb"));
        {
            // The inner scope closes this connection before PersistenceController opens the same
            // file.
            SqliteConnection old(path);
            StoreSchema::migrate(old, 8);
            note.insert(old);
        }
        // Opening through PersistenceController must bring the version 8 file to 9 while keeping
        // the old note indexed and found by a capitalised query.
        PersistenceController upgraded(path);
        SqliteConnection &db = upgraded.viewContext();
        QCOMPARE(StoreSchema::userVersion(db), 9);
        QCOMPARE(indexed(db, QStringLiteral("dąb")), 1);
        QCOMPARE(found(db, QStringLiteral("DĄB")), QStringList{"Stara"});

        SqliteTransaction transaction(db);
        DeferredSearchIndexing indexing(db);
        TemporaryStore::newNote(QStringLiteral("Nowa"), QStringLiteral("Młody dąb")).insert(db);
        // Still 1 before finish(): the new note is held back on the upgraded store too.
        QCOMPARE(indexed(db, QStringLiteral("dąb")), 1);
        indexing.finish();
        transaction.commit();
        QCOMPARE(indexed(db, QStringLiteral("dąb")), 2);
        QCOMPARE(found(db, QStringLiteral("dąb")), (QStringList{"Nowa", "Stara"}));
    }
};

QTEST_GUILESS_MAIN(DeferredSearchIndexingTest)
#include "tst_deferredsearchindexing.moc"
