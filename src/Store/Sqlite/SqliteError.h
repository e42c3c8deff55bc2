#pragma once

#include "Base/AppError.h"

struct sqlite3;

// A failure reported by SQLite: its primary result code and its own message,
// or a failure of the store found before SQLite was asked (code SQLITE_ERROR).
class SqliteError : public AppError
{
public:
    SqliteError(int code, const QString &message);

    // The error of the last call on a connection.
    static SqliteError fromConnection(sqlite3 *db, int code);

    int code() const noexcept { return m_code; }

private:
    int m_code;
};
