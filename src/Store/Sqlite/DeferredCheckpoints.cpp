#include "Store/Sqlite/DeferredCheckpoints.h"

#include "Store/Sqlite/BackgroundCheckpoint.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"
#include "Store/Sqlite/SqliteStatement.h"

#include <sqlite3.h>

DeferredCheckpoints::DeferredCheckpoints(SqliteConnection &db, int pages)
    : m_db(db)
    , m_pages(pages)
{
    try {
        SqliteStatement setting = m_db.prepare(QStringLiteral("PRAGMA wal_autocheckpoint"));
        if (!setting.step())
            return;
        m_heldPages = setting.columnInt(0);
    } catch (const SqliteError &) {
        return;
    }
    // The hook takes the place of the connection's own checkpointing.
    sqlite3_wal_hook(m_db.handle(), &DeferredCheckpoints::afterCommit, this);
}

DeferredCheckpoints::~DeferredCheckpoints()
{
    if (m_heldPages < 0)
        return;
    // Setting the threshold again puts the connection's own hook back.
    sqlite3_wal_autocheckpoint(m_db.handle(), m_heldPages);
    if (m_heldPages > 0)
        BackgroundCheckpoint::start(m_db.path());
}

int DeferredCheckpoints::afterCommit(void *self, sqlite3 *, const char *, int logPages)
{
    const auto *deferred = static_cast<const DeferredCheckpoints *>(self);
    if (logPages >= deferred->m_pages)
        BackgroundCheckpoint::start(deferred->m_db.path());
    return SQLITE_OK;
}
