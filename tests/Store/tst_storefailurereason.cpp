/*
 * Creates real store failures and checks that StoreFailureReason::of maps each to its cause. The
 * failures are a lock held by another writer, a full or read-only file system, a file that is not
 * a database, and an update of a missing note. For each cause it also checks that the shown text
 * holds neither SQLite's message nor "database", in Polish and in English. A second test makes
 * PersistenceController fail to open, with an over-long path or a folder where its "-wal" file
 * belongs. It checks that the StoreLoadError gives a translated cause and the path, while SQLite's
 * own phrase appears only in captured output.
 */
#include "Base/AppLanguage.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Store/Model/Schema/StoreLoadError.h"
#include "Store/Sqlite/SqliteBusyWait.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"
#include "Store/Sqlite/StoreFailureReason.h"
#include "Support/OtherStoreWriter.h"
#include "Support/StdoutCapture.h"
#include "Support/TemporaryStore.h"
#include "Support/TinyFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <stdexcept>

// Lets QTest::addColumn<Cause> and QFETCH carry the enum through data rows.
Q_DECLARE_METATYPE(StoreFailureReason::Cause)

namespace {

using Cause = StoreFailureReason::Cause;

// Writes a note of `bytes` characters through a connection of its own and
// returns what the store threw.
std::optional<SqliteError> failureOfWrite(const QString &storePath, int bytes = 16)
{
    try {
        SqliteConnection connection(storePath, SqliteConnection::Access::readWriteExisting);
        // Declared after connection, so it is destroyed first, before the connection closes.
        const SqliteBusyWait shortWait(connection, 50);
        NoteEntity note = TemporaryStore::newNote(QStringLiteral("n"), QString(bytes, u'x'));
        note.insert(connection);
    } catch (const SqliteError &error) {
        return error;
    }
    // A write that succeeds yields nullopt, which the caller's QVERIFY(failure) reports as a test
    // failure.
    return std::nullopt;
}

} // namespace

// Each way the store refuses work, made for real, is named by the cause a
// user can act on, never by SQLite's English words.
class StoreFailureReasonTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every row; the language loop below leaves English current, so Polish is restored
    // here.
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
            // other lives to the end of this block, so its hold covers the whole of
            // failureOfWrite.
            OtherStoreWriter other(store.path());
            failure = failureOfWrite(store.path());
        } else if (situation == QLatin1String("full") || situation == QLatin1String("read-only")) {
            TinyFileSystem disk(1024);
            if (!disk.isMounted())
                QSKIP("needs the right to mount a small file system");
            const QString path = disk.filePath(QStringLiteral("qelFolian.sqlite"));
            {
                // Created and destroyed in its own scope, so the store exists on the small disk
                // and is closed before the disk is filled or made read-only.
                PersistenceController made(path);
            }
            if (situation == QLatin1String("full")) {
                disk.fill();
                // 64 * 1024 = 65536 characters, far more than a filled disk can take, so the
                // insert has to run out of space.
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
            // 8192 bytes of 'x' fill the file, so SQLite finds no valid database header in it.
            text.write(QByteArray(8192, 'x'));
            text.close();
            failure = failureOfWrite(path);
        } else {
            TemporaryStore store;
            Note gone;
            // A fresh random id matches no row in the new store, so update throws.
            gone.id = QUuid::createUuid();
            try {
                NoteRepository(store.db()).update(gone);
            } catch (const SqliteError &error) {
                failure = error;
            }
        }
        QVERIFY(failure);
        // On a mismatch, the message, extended code and errno are printed to show what SQLite
        // actually reported.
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

    // A store that will not open names the cause, and the file beside it
    // that is the cause, in the interface language; SQLite's "unable to open
    // database file" goes to the log only.
    void aStoreThatWillNotOpenNamesTheCause_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("english");
        // Rows without %1 keep their text unchanged when arg is applied below.
        QTest::addColumn<QString>("cause"); // %1 the store's path
        QTest::newRow("a path longer than the store opens")
            << "long path" << false
            << "ścieżka jest dłuższa, niż przyjmuje baza notatek (limit: 504 B)";
        QTest::newRow("a path longer than the store opens, English")
            << "long path" << true
            << "the path is longer than the notes store accepts (limit: 504 bytes)";
        QTest::newRow("a folder in place of its log")
            << "folder log" << false
            << "w miejscu pliku „%1-wal”, który baza notatek trzyma obok siebie, jest folder";
        QTest::newRow("a folder in place of its log, English")
            << "folder log" << true
            << "“%1-wal”, a file the notes store keeps beside it, is a folder";
    }
    void aStoreThatWillNotOpenNamesTheCause()
    {
        QFETCH(QString, situation);
        QFETCH(bool, english);
        QFETCH(QString, cause);
        AppLanguage::setCurrent(english ? AppLanguage::English : AppLanguage::Polish);
        QTemporaryDir dir;
        QString folder = dir.path();
        // Each level adds a slash and 125 copies of one letter, 'a' to 'd', so four levels add 504
        // characters and the file name adds 17 more.
        if (situation == QLatin1String("long path")) {
            // 558 characters in all, each name within the system's limit.
            for (int level = 0; level < 4; ++level)
                folder += u'/' + QString(125, QChar(u'a' + level));
            QVERIFY(QDir().mkpath(folder));
        }
        const QString path = folder + QStringLiteral("/qelFolian.sqlite");
        if (situation == QLatin1String("folder log")) {
            {
                // The store is made and closed first, so only the folder put in place of "-wal"
                // stands in the way of reopening it.
                PersistenceController made(path);
            }
            QFile::remove(path + QStringLiteral("-wal"));
            // Only the mkdir is verified; the remove may find no "-wal" file left to delete.
            QVERIFY(QDir().mkdir(path + QStringLiteral("-wal")));
        }
        StdoutCapture output;
        try {
            // Construction must throw StoreLoadError; reaching QFAIL means the store opened.
            PersistenceController controller(path);
            QFAIL("the store was opened");
        } catch (const StoreLoadError &error) {
            // arg(path) fills %1 in the folder rows; the long-path texts have no %1 and are
            // compared as they are.
            QCOMPARE(error.cause(), cause.arg(path));
            QVERIFY(error.message().contains(path));
            QVERIFY2(!error.message().contains(QLatin1String("unable")),
                     qPrintable(error.message()));
        }
        // The raw SQLite phrase must still reach standard output, which StdoutCapture collected.
        QVERIFY2(output.text().contains(QLatin1String("unable to open database file")),
                 qPrintable(output.text()));
    }

    // A failure that is not the store's has no cause to name.
    void otherFailuresAreNotGivenACause()
    {
        // A plain std::runtime_error is not a SqliteError, and SQLITE_CONSTRAINT is a SqliteError
        // code with no cause of its own; both give other.
        QCOMPARE(StoreFailureReason::of(std::runtime_error("x")), Cause::other);
        QCOMPARE(StoreFailureReason::of(SqliteError(SQLITE_CONSTRAINT, QStringLiteral("c"))),
                 Cause::other);
    }
};

// Builds a QCoreApplication without a GUI and runs every private slot in order.
QTEST_GUILESS_MAIN(StoreFailureReasonTest)
#include "tst_storefailurereason.moc"
