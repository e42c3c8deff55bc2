#include "Store/Sqlite/SqliteTransaction.h"

#include "Store/Sqlite/SqliteConnection.h"

#include <QString>

// Inside a transaction a guard is a savepoint; the same name may be reused,
// the innermost one is always the one addressed.
SqliteTransaction::SqliteTransaction(SqliteConnection &connection, Kind kind)
    : m_connection(connection)
    , m_outermost(!connection.inTransaction())
{
    if (!m_outermost)
        m_connection.execute(QStringLiteral("SAVEPOINT qf_operation"));
    else if (kind == Kind::write)
        m_connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
    else
        m_connection.execute(QStringLiteral("BEGIN"));
}

SqliteTransaction::~SqliteTransaction()
{
    if (!m_open)
        return;
    try {
        m_connection.execute(
            m_outermost ? QStringLiteral("ROLLBACK")
                        : QStringLiteral("ROLLBACK TO qf_operation; RELEASE qf_operation"));
    } catch (...) {
        // Nothing more can be done while unwinding; SQLite has already
        // rolled back a transaction that failed this badly.
    }
}

void SqliteTransaction::commit()
{
    m_connection.execute(m_outermost ? QStringLiteral("COMMIT")
                                     : QStringLiteral("RELEASE qf_operation"));
    m_open = false;
}
