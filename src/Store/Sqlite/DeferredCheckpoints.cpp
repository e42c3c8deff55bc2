/*
 * Replaces the connection's WAL hook with afterCommit, which asks the BackgroundCheckpoint for a
 * copy once a commit leaves the log at or beyond m_pages, and restores the previous arrangement
 * when the deferral ends. The connection remembers the innermost deferral, so a nested one
 * installs over it and, on destruction, puts the outer one's hook back.
 */
#include "Store/Sqlite/DeferredCheckpoints.h"

#include "Store/Sqlite/BackgroundCheckpoint.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"
#include "Store/Sqlite/SqliteStatement.h"

#include <sqlite3.h>

DeferredCheckpoints::DeferredCheckpoints(SqliteConnection &db, BackgroundCheckpoint &copier,
                                         int pages, AtEnd atEnd)
    : m_db(db)
    , m_copier(&copier)
    , m_pages(pages)
    , m_atEnd(atEnd)
{
    install();
}

DeferredCheckpoints::DeferredCheckpoints(SqliteConnection &db, int pages, AtEnd atEnd)
    : m_db(db)
    , m_pages(pages)
    , m_atEnd(atEnd)
{
    // With no deferral in place nothing is installed, and the destructor then does nothing.
    if (const DeferredCheckpoints *outer = m_db.checkpointDeferral()) {
        m_copier = outer->m_copier;
        install();
    }
}

void DeferredCheckpoints::install()
{
    m_outer = m_db.checkpointDeferral();
    // Only the outermost deferral reads the connection's own threshold; if it cannot be read,
    // nothing is installed.
    if (!m_outer) {
        try {
            SqliteStatement setting = m_db.prepare(QStringLiteral("PRAGMA wal_autocheckpoint"));
            if (!setting.step())
                return;
            m_heldPages = setting.columnInt(0);
        } catch (const SqliteError &) {
            return;
        }
    }
    // The hook takes the place of the connection's own checkpointing, or
    // of the outer deferral's.
    sqlite3_wal_hook(m_db.handle(), &DeferredCheckpoints::afterCommit, this);
    m_db.setCheckpointDeferral(this);
    m_installed = true;
}

DeferredCheckpoints::~DeferredCheckpoints()
{
    if (!m_installed)
        return;
    if (m_outer) {
        sqlite3_wal_hook(m_db.handle(), &DeferredCheckpoints::afterCommit, m_outer);
    } else {
        // Setting the threshold again puts the connection's own hook back.
        sqlite3_wal_autocheckpoint(m_db.handle(), m_heldPages);
    }
    m_db.setCheckpointDeferral(m_outer);
    // A threshold of zero or less means the connection had no automatic checkpointing, so no copy
    // is asked for at the end.
    if (m_atEnd == AtEnd::copyInBackground && (m_outer || m_heldPages > 0))
        m_copier->start();
}

int DeferredCheckpoints::afterCommit(void *self, sqlite3 *, const char *, int logPages)
{
    const auto *deferred = static_cast<const DeferredCheckpoints *>(self);
    // With pages at 16384, a commit that leaves 16384 log pages asks for a copy and one that
    // leaves 16383 does not; returning SQLITE_OK leaves the commit's result unchanged.
    if (logPages >= deferred->m_pages)
        deferred->m_copier->start();
    return SQLITE_OK;
}
