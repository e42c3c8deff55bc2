#include "Store/Model/Schema/PersistenceController.h"

#include "Base/AppLanguage.h"
#include "Base/DataFolder.h"
#include "Base/Log.h"
#include "Store/Model/Schema/StaleLogCheck.h"
#include "Store/Model/Schema/StoreLoadError.h"
#include "Store/Model/Schema/StoreSchema.h"
#include "Store/Sqlite/BackgroundCheckpoint.h"
#include "Store/Sqlite/DeferredCheckpoints.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"
#include "Store/Sqlite/StoreFailureReason.h"
#include "Store/Sqlite/StoreFileGuard.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

const QString fileName = QStringLiteral("qelFolian.sqlite");
// SQLite's own threshold: the log is copied back as often as before, only
// not by the commit that passes it.
constexpr int checkpointPages = 1000;

[[noreturn]] void fail(const QString &storePath, const QString &cause,
                       const QString &loggedCause = QString())
{
    const StoreLoadError error(storePath, cause, loggedCause);
    Log::line(error.logLine());
    throw error;
}

QString timeStamp()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

} // namespace

PersistenceController::PersistenceController(const QString &storePath)
    : m_storePath(storePath)
{
    if (storePath.isEmpty())
        fail(storePath, QString());
    // SQLite would open a FIFO in the store's place and wait on it for
    // ever, before any window.
    struct stat file;
    if (::stat(QFile::encodeName(storePath).constData(), &file) == 0 && !S_ISREG(file.st_mode))
        fail(storePath,
             AppLanguage::pick(QStringLiteral("w jego miejscu jest coś innego niż zwykły plik"),
                               QStringLiteral("something other than a regular file is in its "
                                              "place")));
    const StaleLogCheck::Outcome logCheck = StaleLogCheck::run(storePath, timeStamp());
    if (logCheck.verdict == StaleLogCheck::Verdict::stuck)
        fail(storePath,
             AppLanguage::pick(
                 QStringLiteral("dziennik zapisów „%1” należy do innego pliku i nie można go "
                                "odłożyć na bok (%2)")
                     .arg(logCheck.logPath, logCheck.error),
                 QStringLiteral("the log “%1” belongs to another file and cannot be set aside "
                                "(%2)")
                     .arg(logCheck.logPath, logCheck.error)));
    if (logCheck.verdict == StaleLogCheck::Verdict::setAside)
        m_setAsideLog = logCheck.logPath;
    try {
        m_connection = std::make_unique<SqliteConnection>(storePath);
        // The version check reads only, so a store that is refused keeps
        // every byte (the journal mode is switched only afterwards).
        StoreSchema::migrate(*m_connection);
        m_connection->execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        m_connection->execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
        // Pages read or written are kept in SQLite's own cache, not read
        // through a memory map. After a commit by another connection (each
        // save, written on the editor's writer thread) this connection
        // drops its whole cache, and takes its whole map down, at its next
        // read; every page read after that is read and faulted in afresh,
        // all of it in the first act on the window's thread after typing.
        // A 2 MiB cache keeps that short; what the lists read past it is
        // read again at less cost than a larger cache took to drop and fill.
        // A map beside the small cache is no cheaper for the search's rows
        // either: each page it reaches for the first time since the map came
        // back is a page fault, which costs more than a read call into the
        // cache (bench_windowreads times all three settings).
        m_connection->execute(QStringLiteral("PRAGMA cache_size = -2048"));
        m_connection->execute(QStringLiteral("PRAGMA mmap_size = 0"));
        // Sorts and temporary tables stay in memory.
        m_connection->execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
        // A first read opens the log and its index: from here on the
        // files at these paths are this store's own.
        m_connection->execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        m_storeFile = FileIdentity::of(storePath);
        m_logFile = FileIdentity::of(storePath + QStringLiteral("-wal"));
        m_indexFile = FileIdentity::of(storePath + QStringLiteral("-shm"));
        StoreFileGuard::watch(storePath);
        m_copier = std::make_unique<BackgroundCheckpoint>(storePath, m_storeFile);
        m_checkpoints = std::make_unique<DeferredCheckpoints>(
            *m_connection, *m_copier, checkpointPages, DeferredCheckpoints::AtEnd::leave);
    } catch (const SqliteError &error) {
        m_connection.reset();
        StoreFileGuard::unwatch(storePath);
        // "unable to open database file" tells a user nothing about a
        // read-only disk or a full one: the cause is named in the interface
        // language, SQLite's words go to the log.
        fail(storePath, StoreFailureReason::describe(error), error.message());
    }
}

PersistenceController::~PersistenceController()
{
    // A copy still running keeps the log open; once it is done, closing
    // the connection copies the rest and removes the log.
    m_checkpoints.reset();
    m_copier.reset();
    if (m_connection && m_storeFile) {
        if (FileIdentity::of(m_storePath) != m_storeFile)
            closeReplacedStore(true);
        else if (StoreFileGuard::changedByAnother(m_storePath))
            closeReplacedStore(false);
    }
    m_connection.reset();
    StoreFileGuard::unwatch(m_storePath);
}

void PersistenceController::closeReplacedStore(bool copyIntoOpened)
{
    if (copyIntoOpened) {
        // Copied into the file opened, through the connection's own
        // descriptor: a store moved elsewhere keeps its text there.
        try {
            m_connection->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        } catch (const SqliteError &error) {
            Log::line(QStringLiteral("The notes store's log could not be copied into it: ") +
                      error.message());
        }
    } else {
        // Written over in place, the file opened is no longer this store:
        // the log keeps every page, set aside below.
        sqlite3_db_config(m_connection->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    m_connection.reset();

    const QString stamp = timeStamp();
    const auto ours = [](const QString &path, const std::optional<FileIdentity> &opened) {
        return opened && FileIdentity::of(path) == opened;
    };
    // The index only describes the log; the next program to open a store
    // here builds its own.
    const QString indexPath = m_storePath + QStringLiteral("-shm");
    if (ours(indexPath, m_indexFile))
        QFile::remove(indexPath);
    const QString logPath = m_storePath + QStringLiteral("-wal");
    if (!ours(logPath, m_logFile))
        return;
    // A log copied whole holds nothing more.
    if (copyIntoOpened && QFileInfo(logPath).size() == 0 && QFile::remove(logPath)) {
        Log::line(QStringLiteral("The notes store was removed or replaced while the program "
                                 "ran; its log was copied into the file opened, and removed: ") +
                  logPath);
        return;
    }
    const QString aside = StaleLogCheck::setAsideName(logPath, stamp);
    if (QFile::rename(logPath, aside)) {
        Log::line(QStringLiteral("The notes store was removed or replaced while the program "
                                 "ran; its log was set aside as ") +
                  aside);
    } else if (QFile::remove(logPath)) {
        Log::line(QStringLiteral("The notes store was removed or replaced while the program "
                                 "ran; its log could not be set aside and was removed: ") +
                  logPath);
    } else {
        Log::line(QStringLiteral("The notes store was removed or replaced while the program "
                                 "ran; its log could be neither set aside nor removed: ") +
                  logPath);
    }
}

QString PersistenceController::defaultStorePath()
{
    // Errors are left to the store load that follows.
    const QString folder = DataFolder::make();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + fileName;
}
