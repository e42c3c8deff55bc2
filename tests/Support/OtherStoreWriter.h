#pragma once

#include "Store/Sqlite/SqliteConnection.h"

#include <QString>

// Another program in the store's write transaction, as a `sqlite3` shell
// after BEGIN EXCLUSIVE: it holds the store's write lock until released.
// Header-only so that it links wherever the store library does.
class OtherStoreWriter
{
public:
    explicit OtherStoreWriter(const QString &storePath)
        : m_connection(storePath, SqliteConnection::Access::readWriteExisting)
    {
        m_connection.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    }

    bool holdsTheLock() const { return m_connection.inTransaction(); }
    void release() { m_connection.execute(QStringLiteral("ROLLBACK")); }

private:
    SqliteConnection m_connection;
};
