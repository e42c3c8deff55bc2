#pragma once

#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"

#include <sqlite3.h>

// What a write through the connection meets: SQLITE_OK when it went
// through (it then deleted every note of the store), else the primary
// code of its error. Header-only so that it links wherever the store
// library does.
inline int attemptWrite(SqliteConnection &db)
{
    try {
        db.execute(QStringLiteral("DELETE FROM NoteEntity"));
        return SQLITE_OK;
    } catch (const SqliteError &error) {
        return error.code() & 0xff;
    }
}
