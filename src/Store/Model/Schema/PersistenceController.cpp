#include "Store/Model/Schema/PersistenceController.h"

#include "Base/Log.h"
#include "Store/Model/Schema/StoreLoadError.h"
#include "Store/Model/Schema/StoreSchema.h"
#include "Store/Sqlite/BackgroundCheckpoint.h"
#include "Store/Sqlite/DeferredCheckpoints.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"

#include <QDir>
#include <QFileDevice>
#include <QStandardPaths>

namespace {

const QString folderName = QStringLiteral("qel Folian");
const QString fileName = QStringLiteral("qelFolian.sqlite");
// SQLite's own threshold: the log is copied back as often as before, only
// not by the commit that passes it.
constexpr int checkpointPages = 1000;

[[noreturn]] void fail(const QString &storePath, const QString &cause)
{
    const StoreLoadError error(storePath, cause);
    Log::line(error.logLine());
    throw error;
}

} // namespace

PersistenceController::PersistenceController(const QString &storePath)
    : m_storePath(storePath)
{
    if (storePath.isEmpty())
        fail(storePath, QString());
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
        m_connection->execute(QStringLiteral("PRAGMA cache_size = -2048"));
        m_connection->execute(QStringLiteral("PRAGMA mmap_size = 0"));
        // Sorts and temporary tables stay in memory.
        m_connection->execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
        m_copier = std::make_unique<BackgroundCheckpoint>(storePath);
        m_checkpoints = std::make_unique<DeferredCheckpoints>(
            *m_connection, *m_copier, checkpointPages, DeferredCheckpoints::AtEnd::leave);
    } catch (const SqliteError &error) {
        m_connection.reset();
        fail(storePath, error.message());
    }
}

PersistenceController::~PersistenceController()
{
    // A copy still running keeps the log open; once it is done, closing
    // the connection copies the rest and removes the log.
    m_checkpoints.reset();
    m_copier.reset();
}

QString PersistenceController::storeURL()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return QString();
    QDir dir(base);
    if (!dir.exists(folderName)) {
        // Errors are left to the store load that follows.
        dir.mkpath(QStringLiteral("."));
        dir.mkdir(folderName,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return dir.filePath(folderName + QLatin1Char('/') + fileName);
}
