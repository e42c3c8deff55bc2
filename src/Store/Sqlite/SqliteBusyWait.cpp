/*
 * Sets a different busy timeout on construction; the destructor restores
 * SqliteConnection::busyMilliseconds rather than whatever value was in place before.
 */
#include "Store/Sqlite/SqliteBusyWait.h"

#include "Store/Sqlite/SqliteConnection.h"

#include <sqlite3.h>

SqliteBusyWait::SqliteBusyWait(SqliteConnection &connection, int milliseconds)
    : m_connection(connection)
{
    sqlite3_busy_timeout(m_connection.handle(), milliseconds);
}

SqliteBusyWait::~SqliteBusyWait()
{
    sqlite3_busy_timeout(m_connection.handle(), SqliteConnection::busyMilliseconds);
}
