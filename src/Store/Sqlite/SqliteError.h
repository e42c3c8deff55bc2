#pragma once

#include "Base/AppError.h"

struct sqlite3;

// A failure reported by SQLite: its result code, the system's errno where
// SQLite knows one, and its own message (for the log; StoreFailureReason
// names it for the user), or a failure of the store found before SQLite was
// asked (code SQLITE_ERROR).
class SqliteError : public AppError
{
public:
    // `code` may be an extended result code; `file` names the file the
    // failure is about when it is not the store itself.
    SqliteError(int code, const QString &message, int systemErrno = 0,
                const QString &file = QString());

    // The error of the last call on a connection; `openedPath` names the
    // file a connection that failed to open was asked for.
    static SqliteError fromConnection(sqlite3 *db, int code,
                                      const QString &openedPath = QString());

    // The primary result code.
    int code() const noexcept { return m_extendedCode & 0xff; }
    int extendedCode() const noexcept { return m_extendedCode; }
    // The errno of the system call that failed, 0 when none is known.
    int systemErrno() const noexcept { return m_systemErrno; }
    // The file beside the store that SQLite could not use (its log, say),
    // or empty.
    const QString &file() const noexcept { return m_file; }

    // The longest path, in bytes, that SQLite opens a store at: the files
    // it keeps beside the store take a suffix of up to eight bytes
    // ("-journal") within its limit for any path.
    static int longestStorePath();

private:
    int m_extendedCode;
    int m_systemErrno;
    QString m_file;
};
