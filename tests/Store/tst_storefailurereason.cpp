#include "Base/AppLanguage.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Store/Sqlite/SqliteBusyWait.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"
#include "Store/Sqlite/StoreFailureReason.h"
#include "Support/OtherStoreWriter.h"
#include "Support/StdoutCapture.h"
#include "Support/TemporaryStore.h"
#include "Support/TinyFileSystem.h"

#include <QFile>
#include <QTest>

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <stdexcept>

Q_DECLARE_METATYPE(StoreFailureReason::Cause)

namespace {

using Cause = StoreFailureReason::Cause;

// Writes a note of `bytes` characters through a connection of its own and
// returns what the store threw.
std::optional<SqliteError> failureOfWrite(const QString &storePath, int bytes = 16)
{
    try {
        SqliteConnection connection(storePath, SqliteConnection::Access::readWriteExisting);
        const SqliteBusyWait shortWait(connection, 50);
        NoteEntity note = TemporaryStore::newNote(QStringLiteral("n"), QString(bytes, u'x'));
        note.insert(connection);
    } catch (const SqliteError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

// Each way the store refuses work, made for real, is named by the cause a
// user can act on, never by SQLite's English words.
class StoreFailureReasonTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { AppLanguage::setCurrent(AppLanguage::Polish); }

    void aRealRefusalIsNamedByItsCause_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<Cause>("cause");
        QTest::newRow("another connection holds the lock") << "locked" << Cause::storeHeld;
        QTest::newRow("the disk is full") << "full" << Cause::diskFull;
        QTest::newRow("the disk is read-only") << "read-only" << Cause::readOnly;
        QTest::newRow("the file is no store") << "not a store" << Cause::notAStore;
        QTest::newRow("the note was deleted") << "note gone" << Cause::noteMissing;
    }

    void aRealRefusalIsNamedByItsCause()
    {
        QFETCH(QString, situation);
        QFETCH(Cause, cause);
        StdoutCapture output;
        std::optional<SqliteError> failure;
        if (situation == QLatin1String("locked")) {
            TemporaryStore store;
            OtherStoreWriter other(store.path());
            failure = failureOfWrite(store.path());
        } else if (situation == QLatin1String("full") || situation == QLatin1String("read-only")) {
            TinyFileSystem disk(1024);
            if (!disk.isMounted())
                QSKIP("needs the right to mount a small file system");
            const QString path = disk.filePath(QStringLiteral("qelFolian.sqlite"));
            {
                PersistenceController made(path);
            }
            if (situation == QLatin1String("full")) {
                disk.fill();
                failure = failureOfWrite(path, 64 * 1024);
            } else {
                QVERIFY(disk.makeReadOnly());
                failure = failureOfWrite(path);
            }
        } else if (situation == QLatin1String("not a store")) {
            TemporaryStore store;
            const QString path = store.folder() + QStringLiteral("/text.sqlite");
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(QByteArray(8192, 'x'));
            text.close();
            failure = failureOfWrite(path);
        } else {
            TemporaryStore store;
            Note gone;
            gone.id = QUuid::createUuid();
            try {
                NoteRepository(store.db()).update(gone);
            } catch (const SqliteError &error) {
                failure = error;
            }
        }
        QVERIFY(failure);
        QVERIFY2(StoreFailureReason::of(*failure) == cause,
                 qPrintable(QStringLiteral("%1 (code %2, errno %3)")
                                .arg(failure->message())
                                .arg(failure->extendedCode())
                                .arg(failure->systemErrno())));
        // SQLite's words stay out of what the window shows, in both
        // languages.
        for (const AppLanguage::Language language : {AppLanguage::Polish, AppLanguage::English}) {
            AppLanguage::setCurrent(language);
            const QString shown = StoreFailureReason::text(cause);
            QVERIFY2(!shown.contains(failure->message()), qPrintable(shown));
            QVERIFY(!shown.contains(QLatin1String("database")));
        }
    }

    // A failure that is not the store's has no cause to name.
    void otherFailuresAreNotGivenACause()
    {
        QCOMPARE(StoreFailureReason::of(std::runtime_error("x")), Cause::other);
        QCOMPARE(StoreFailureReason::of(SqliteError(SQLITE_CONSTRAINT, QStringLiteral("c"))),
                 Cause::other);
    }
};

QTEST_GUILESS_MAIN(StoreFailureReasonTest)
#include "tst_storefailurereason.moc"
