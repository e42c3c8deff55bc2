#include "Store/Sqlite/DeferredCheckpoints.h"

#include "Store/Sqlite/BackgroundCheckpoint.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"
#include "Store/Sqlite/SqliteStatement.h"

#include <QHash>
#include <QMutex>

#include <sqlite3.h>

namespace {

// The innermost deferral of each connection. A connection's own hook does
// not say whose it is, so the deferrals keep count themselves.
QMutex innermostMutex;
QHash<sqlite3 *, DeferredCheckpoints *> innermost;

} // namespace

DeferredCheckpoints::DeferredCheckpoints(SqliteConnection &db, int pages, AtEnd atEnd)
    : m_db(db)
    , m_pages(pages)
    , m_atEnd(atEnd)
{
    const QMutexLocker lock(&innermostMutex);
    m_outer = innermost.value(m_db.handle(), nullptr);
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
    innermost.insert(m_db.handle(), this);
    m_installed = true;
}

DeferredCheckpoints::~DeferredCheckpoints()
{
    if (!m_installed)
        return;
    {
        const QMutexLocker lock(&innermostMutex);
        if (m_outer) {
            sqlite3_wal_hook(m_db.handle(), &DeferredCheckpoints::afterCommit, m_outer);
            innermost.insert(m_db.handle(), m_outer);
        } else {
            // Setting the threshold again puts the connection's own hook back.
            sqlite3_wal_autocheckpoint(m_db.handle(), m_heldPages);
            innermost.remove(m_db.handle());
        }
    }
    if (m_atEnd == AtEnd::copyInBackground && (m_outer || m_heldPages > 0))
        BackgroundCheckpoint::start(m_db.path());
}

int DeferredCheckpoints::afterCommit(void *self, sqlite3 *, const char *, int logPages)
{
    const auto *deferred = static_cast<const DeferredCheckpoints *>(self);
    if (logPages >= deferred->m_pages)
        BackgroundCheckpoint::start(deferred->m_db.path());
    return SQLITE_OK;
}
