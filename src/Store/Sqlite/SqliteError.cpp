#include "Store/Sqlite/SqliteError.h"

#include <sqlite3.h>

SqliteError::SqliteError(int code, const QString &message)
    : AppError(message)
    , m_code(code)
{
}

SqliteError SqliteError::fromConnection(sqlite3 *db, int code)
{
    const char *text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return SqliteError(code & 0xff, QString::fromUtf8(text));
}
