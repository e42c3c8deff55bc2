#include "Store/Sqlite/DeferredCheckpoints.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QFileInfo>
#include <QThreadPool>
#include <QtTest>

namespace {

int setting(SqliteConnection &db)
{
    SqliteStatement statement = db.prepare(QStringLiteral("PRAGMA wal_autocheckpoint"));
    return statement.step() ? statement.columnInt(0) : -1;
}

// About 2 MB of notes in one commit: far more log than the store's own
// checkpoint threshold (1,000 pages).
void writeMuch(TemporaryStore &store)
{
    SqliteConnection &db = store.db();
    db.execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < 40; ++i)
        store.insertNote(QStringLiteral("N%1").arg(i), QString(50'000, QChar(u'a' + i % 26)));
    db.execute(QStringLiteral("COMMIT"));
}

qint64 databaseBytes(const TemporaryStore &store)
{
    return QFileInfo(store.path()).size();
}

} // namespace

// The log is copied back into the database away from the connection's
// thread while the guard lives, and the connection checkpoints as before
// afterwards. What reaches the database file shows where copies happened.
class DeferredCheckpointsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void commitsLeaveTheCopyToTheEnd()
    {
        TemporaryStore store;
        const int ownSetting = setting(store.db());
        const qint64 empty = databaseBytes(store);
        {
            DeferredCheckpoints deferred(store.db(), 1'000'000);
            writeMuch(store);
            QThreadPool::globalInstance()->waitForDone();
            QCOMPARE(databaseBytes(store), empty);
        }
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(databaseBytes(store) > empty + 1'000'000);
        QCOMPARE(setting(store.db()), ownSetting);
    }

    void longLogIsCopiedWhileItLives()
    {
        TemporaryStore store;
        const qint64 empty = databaseBytes(store);
        DeferredCheckpoints deferred(store.db(), 100);
        writeMuch(store);
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(databaseBytes(store) > empty + 1'000'000);
    }

    // Without the guard the commit itself copies: the check above would
    // not tell the guard's work from the connection's.
    void withoutItTheCommitCopies()
    {
        TemporaryStore store;
        const qint64 empty = databaseBytes(store);
        writeMuch(store);
        QVERIFY(databaseBytes(store) > empty + 1'000'000);
    }
};

QTEST_GUILESS_MAIN(DeferredCheckpointsTest)
#include "tst_deferredcheckpoints.moc"
