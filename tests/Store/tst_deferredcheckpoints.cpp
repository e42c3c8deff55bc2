#include "Store/Sqlite/BackgroundCheckpoint.h"
#include "Store/Sqlite/DeferredCheckpoints.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Support/BackgroundCheckpointProbe.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>


namespace {

int setting(SqliteConnection &db)
{
    SqliteStatement statement = db.prepare(QStringLiteral("PRAGMA wal_autocheckpoint"));
    return statement.step() ? statement.columnInt(0) : -1;
}

// About 2 MB of notes in one commit: far more log than the store's
// checkpoint threshold (1,000 pages).
void writeMuch(TemporaryStore &store)
{
    SqliteConnection &db = store.db();
    db.execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < 40; ++i)
        store.insertNote(QStringLiteral("N%1").arg(i), QString(50'000, QChar(u'a' + i % 26)));
    db.execute(QStringLiteral("COMMIT"));
}

// About 5 MB in one commit on a bare table (a store adds its search text
// to a note's): more log than SQLite's own threshold.
void writeMuch(SqliteConnection &db)
{
    db.execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < 100; ++i) {
        SqliteStatement insert = db.prepare(QStringLiteral("INSERT INTO t VALUES (?1)"));
        insert.bind(1, QString(50'000, QChar(u'a' + i % 26)));
        insert.step();
    }
    db.execute(QStringLiteral("COMMIT"));
}

qint64 databaseBytes(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

// Where the write-ahead log is copied back into the database shows in the
// database file: it grows only when a copy happened. With the background
// copies held, a copy made by the committing thread is told apart from one
// made in the background.
class DeferredCheckpointsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // A store's commits never copy the log on the committing thread (the
    // window's, for the editor's saves): a background thread does it.
    void storeCommitsLeaveTheCopyToAnotherThread()
    {
        TemporaryStore store;
        BackgroundCheckpoint &copier = BackgroundCheckpointProbe::of(store.controller());
        const qint64 empty = databaseBytes(store.path());
        {
            const BackgroundCheckpointProbe::Hold held(copier);
            writeMuch(store);
            QCOMPARE(databaseBytes(store.path()), empty);
        }
        BackgroundCheckpointProbe::waitForDone(copier);
        QVERIFY(databaseBytes(store.path()) > empty + 1'000'000);
    }

    // Without a deferral the commit itself copies: the check above would
    // not tell a deferral's work from the connection's own.
    void bareConnectionCopiesOnCommit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bare.sqlite"));
        SqliteConnection db(path);
        db.execute(QStringLiteral("PRAGMA journal_mode = WAL; CREATE TABLE t (x TEXT)"));
        const qint64 empty = databaseBytes(path);
        writeMuch(db);
        QVERIFY(databaseBytes(path) > empty + 1'000'000);
    }

    // A deferral on a bare connection puts its own checkpoints back when it
    // ends, and the log written meanwhile is copied in the background.
    void bareConnectionGetsItsCheckpointsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bare.sqlite"));
        SqliteConnection db(path);
        BackgroundCheckpoint copier(path);
        db.execute(QStringLiteral("PRAGMA journal_mode = WAL; CREATE TABLE t (x TEXT)"));
        const int ownSetting = setting(db);
        const qint64 empty = databaseBytes(path);
        {
            DeferredCheckpoints deferred(db, copier, 1'000'000);
            QCOMPARE(db.checkpointDeferral(), &deferred);
            writeMuch(db);
            BackgroundCheckpointProbe::waitForDone(copier);
            QCOMPARE(databaseBytes(path), empty);
        }
        QCOMPARE(db.checkpointDeferral(), nullptr);
        BackgroundCheckpointProbe::waitForDone(copier);
        QVERIFY(databaseBytes(path) > empty + 1'000'000);
        QCOMPARE(setting(db), ownSetting);
        // Its own checkpoints again: a commit copies at once.
        const qint64 before = databaseBytes(path);
        const BackgroundCheckpointProbe::Hold held(copier);
        writeMuch(db);
        QVERIFY(databaseBytes(path) > before + 1'000'000);
    }

    // An inner deferral (an import's, with a longer log) holds copies back
    // while it lives and hands the store back to the store's own deferral,
    // not to copies on the committing thread.
    void innerDeferralHandsBackToTheStores()
    {
        TemporaryStore store;
        BackgroundCheckpoint &copier = BackgroundCheckpointProbe::of(store.controller());
        const qint64 empty = databaseBytes(store.path());
        {
            DeferredCheckpoints inner(store.db(), 1'000'000);
            writeMuch(store);
            BackgroundCheckpointProbe::waitForDone(copier);
            QCOMPARE(databaseBytes(store.path()), empty);
        }
        BackgroundCheckpointProbe::waitForDone(copier);
        const qint64 copied = databaseBytes(store.path());
        QVERIFY(copied > empty + 1'000'000);
        {
            const BackgroundCheckpointProbe::Hold held(copier);
            writeMuch(store);
            QCOMPARE(databaseBytes(store.path()), copied);
        }
        BackgroundCheckpointProbe::waitForDone(copier);
        QVERIFY(databaseBytes(store.path()) > copied + 1'000'000);
    }

    void longLogIsCopiedWhileItLives()
    {
        TemporaryStore store;
        const qint64 empty = databaseBytes(store.path());
        DeferredCheckpoints deferred(store.db(), 100);
        writeMuch(store);
        BackgroundCheckpointProbe::waitForDone(BackgroundCheckpointProbe::of(store.controller()));
        QVERIFY(databaseBytes(store.path()) > empty + 1'000'000);
    }

    // A connection without a deferral in place has no copier to hand a
    // longer log to: a deferral asked for within one changes nothing.
    void innerDeferralWithoutAStoresChangesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bare.sqlite"));
        SqliteConnection db(path);
        db.execute(QStringLiteral("PRAGMA journal_mode = WAL; CREATE TABLE t (x TEXT)"));
        const qint64 empty = databaseBytes(path);
        {
            DeferredCheckpoints inner(db, 1'000'000);
            QCOMPARE(db.checkpointDeferral(), nullptr);
            writeMuch(db);
            QVERIFY(databaseBytes(path) > empty + 1'000'000);
        }
        QCOMPARE(db.checkpointDeferral(), nullptr);
    }

    // The store's copier ends with the store, a copy under way finished
    // first: the store closes after it, as the log's last reader, and
    // leaves everything in the database file and no log.
    void aStoreClosingEndsItsCopier()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qelFolian.sqlite"));
        {
            PersistenceController controller(path);
            SqliteConnection &db = controller.viewContext();
            db.execute(QStringLiteral("BEGIN"));
            for (int i = 0; i < 40; ++i) {
                NoteEntity note = TemporaryStore::newNote(QStringLiteral("N%1").arg(i),
                                                          QString(50'000, QChar(u'a' + i % 26)));
                note.insert(db);
            }
            db.execute(QStringLiteral("COMMIT"));
        }
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
        QVERIFY(databaseBytes(path) > 1'000'000);
    }
};

QTEST_GUILESS_MAIN(DeferredCheckpointsTest)
#include "tst_deferredcheckpoints.moc"
