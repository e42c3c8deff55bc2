/*
 * Wraps one SQLite handle opened through the store's VFS and sets it up with extended result
 * codes, the standard busy wait, foreign keys, and the search and preview functions. prepare and
 * release share a cache of compiled statements keyed by SQL text: prepare takes one out of the
 * cache or compiles it anew, and release resets a statement and puts it back, up to 200 entries.
 * The destructor finalizes every cached statement before closing the handle.
 */
#include "Store/Sqlite/SqliteConnection.h"

#include "Store/Sqlite/PreviewFunction.h"
#include "Store/Sqlite/SearchFolding.h"
#include "Store/Sqlite/SqliteError.h"
#include "Store/Sqlite/StoreFileGuard.h"

#include <sqlite3.h>

#include <utility>

SqliteConnection::SqliteConnection(const QString &path, Access access)
    : m_path(path)
{
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (access) {
    case Access::readWrite:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Access::readWriteExisting:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Access::readOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, StoreFileGuard::vfsName());
    // The error is built before the handle is closed because it reads the handle's message; the
    // handle is closed even on failure, since open may still have allocated one.
    if (rc != SQLITE_OK) {
        const SqliteError error = SqliteError::fromConnection(m_db, rc, path);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw error;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, busyMilliseconds);
    // Any failure during setup closes the handle and rethrows, so no half-configured connection is
    // left behind.
    try {
        execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        for (int (*registerFunctions)(sqlite3 *) :
             {&SearchFolding::registerFunctions, &PreviewFunction::registerFunction}) {
            const int registered = registerFunctions(m_db);
            if (registered != SQLITE_OK)
                throw SqliteError::fromConnection(m_db, registered);
        }
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

SqliteConnection::~SqliteConnection()
{
    m_self.reset();
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_db);
}

SqliteStatement SqliteConnection::prepare(const QString &sql)
{
    const auto kept = m_statements.find(sql);
    // A cached statement leaves the cache while in use, so two statements with the same text at
    // once get separate compiled statements: the second misses the cache and compiles its own.
    if (kept != m_statements.end()) {
        sqlite3_stmt *statement = kept.value();
        m_statements.erase(kept);
        return SqliteStatement(m_self, statement, sql);
    }
    SqliteStatement compiled(m_db, sql);
    // Taking the pointer out of the temporary means it no longer holds the compiled statement when
    // it goes away.
    return SqliteStatement(m_self, std::exchange(compiled.m_stmt, nullptr), sql);
}

void SqliteConnection::release(const QString &sql, sqlite3_stmt *statement)
{
    // Texts are few and fixed, apart from a handful of list queries; the
    // bound keeps a caller that builds many different texts from hoarding.
    constexpr qsizetype maximum = 200;
    // Resetting and clearing bindings means the next prepare of this text starts with no leftover
    // parameters or half-run step.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // Once 200 texts are cached, further returned statements are finalized instead of kept.
    if (m_statements.size() >= maximum)
        sqlite3_finalize(statement);
    else
        m_statements.insert(sql, statement);
}

void SqliteConnection::execute(const QString &sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // sqlite3_exec's own message is more specific than the generic text for the code; it is
        // freed before the throw, and the connection's code, errno and file are combined with it.
        const QString text =
            message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(message);
        const SqliteError error = SqliteError::fromConnection(m_db, rc);
        throw SqliteError(error.extendedCode(), text, error.systemErrno(), error.file());
    }
}

int SqliteConnection::changes() const
{
    return sqlite3_changes(m_db);
}

SqliteConnection::ChangeMark SqliteConnection::changeMark()
{
    ChangeMark mark;
    // total_changes64 counts this connection's own changes, schema_version moves when the schema
    // changes, and data_version moves when other connections commit, so comparing two marks shows
    // which kind of change happened.
    mark.ownChanges = sqlite3_total_changes64(m_db);
    SqliteStatement schema = prepare(QStringLiteral("PRAGMA schema_version"));
    if (schema.step())
        mark.schema = schema.columnInt64(0);
    SqliteStatement version = prepare(QStringLiteral("PRAGMA data_version"));
    if (version.step())
        mark.otherCommits = version.columnInt64(0);
    return mark;
}

bool SqliteConnection::inTransaction() const
{
    // The connection is in autocommit mode except while a transaction is open.
    return sqlite3_get_autocommit(m_db) == 0;
}

bool SqliteConnection::isReadOnly() const
{
    // sqlite3_db_readonly gives -1 when there is no "main" database, which compares unequal to 1
    // and counts as writable.
    return sqlite3_db_readonly(m_db, "main") == 1;
}
