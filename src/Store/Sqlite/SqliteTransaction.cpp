#include "Store/Sqlite/SqliteTransaction.h"

#include "Store/Sqlite/SqliteConnection.h"

#include <QString>

// A savepoint outside a transaction starts one, inside one it nests; the
// same name may be reused, the innermost one is always the one addressed.
SqliteTransaction::SqliteTransaction(SqliteConnection &connection)
    : m_connection(connection)
{
    m_connection.execute(QStringLiteral("SAVEPOINT qf_operation"));
}

SqliteTransaction::~SqliteTransaction()
{
    if (!m_open)
        return;
    try {
        m_connection.execute(QStringLiteral("ROLLBACK TO qf_operation; RELEASE qf_operation"));
    } catch (...) {
        // Nothing more can be done while unwinding; SQLite has already
        // rolled back a transaction that failed this badly.
    }
}

void SqliteTransaction::commit()
{
    m_connection.execute(QStringLiteral("RELEASE qf_operation"));
    m_open = false;
}
