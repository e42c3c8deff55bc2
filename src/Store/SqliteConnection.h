#pragma once

#include "Store/SqliteStatement.h"

#include <QString>

struct sqlite3;

// One open SQLite database. Every connection enforces foreign keys (the
// store's delete rules are foreign-key actions), knows the search functions
// qf_fold() (the store's triggers call it) and qf_contains(), and waits a while for a
// lock instead of failing at once.
class SqliteConnection
{
public:
    // Opens (and with `create`, creates) the database file. Throws SqliteError.
    explicit SqliteConnection(const QString &path, bool create = true);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    SqliteStatement prepare(const QString &sql) { return SqliteStatement(m_db, sql); }
    // Runs SQL text without parameters (schema statements); may hold several
    // statements.
    void execute(const QString &sql);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    bool inTransaction() const;

    sqlite3 *handle() const { return m_db; }
    const QString &path() const { return m_path; }

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
};
