#pragma once

#include "Store/Sqlite/SqliteStatement.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>

class DeferredCheckpoints;
struct sqlite3;
struct sqlite3_stmt;

// One open SQLite database. Every connection enforces foreign keys (the
// store's delete rules are foreign-key actions), knows the search functions
// qf_fold() (the store's triggers call it) and qf_contains(), and waits a while for a
// lock instead of failing at once. Its files are opened through
// StoreFileGuard, which keeps a watched store's log out of other files.
class SqliteConnection
{
public:
    // How long a statement waits for another connection's lock.
    static constexpr int busyMilliseconds = 5000;

    enum class Access {
        // Reads and writes; the file is made when it is missing.
        readWrite,
        // Reads and writes a file that is there; a missing one is an error.
        readWriteExisting,
        // Every write through the connection fails with SQLITE_READONLY
        // (the file itself is opened for reading). It still reads what
        // other connections commit, also to a store in write-ahead-log
        // mode, whose log and shared-memory files it opens or, where they
        // are missing, makes (which needs a writable folder). It never
        // makes the database file.
        readOnly,
    };

    // Opens the database file as `access` says. Throws SqliteError.
    explicit SqliteConnection(const QString &path, Access access = Access::readWrite);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // A statement for `sql`. Statements are compiled once and kept: one that
    // is done with comes back here reset, with its bindings cleared, and the
    // next prepare() of the same text takes it again (a text in use twice at
    // once gets a second statement).
    SqliteStatement prepare(const QString &sql);
    // Runs SQL text without parameters (schema statements); may hold several
    // statements.
    void execute(const QString &sql);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    // A mark that moves whenever the store's content may have changed since
    // it was last taken: a row written through this connection (triggers
    // and rolled-back writes included), a change of the schema or a commit
    // by any other connection. Equal marks mean nothing was written between.
    struct ChangeMark
    {
        std::int64_t ownChanges = -1;
        std::int64_t schema = -1;
        std::int64_t otherCommits = -1;
        friend bool operator==(const ChangeMark &, const ChangeMark &) = default;
    };
    ChangeMark changeMark();
    bool inTransaction() const;
    // Whether writes through the connection are refused.
    bool isReadOnly() const;

    // The innermost deferral of checkpoints in place on the connection, if
    // any; the deferrals keep it (a connection's own hook does not say
    // whose it is).
    DeferredCheckpoints *checkpointDeferral() const { return m_checkpointDeferral; }
    void setCheckpointDeferral(DeferredCheckpoints *deferral) { m_checkpointDeferral = deferral; }

    sqlite3 *handle() const { return m_db; }
    const QString &path() const { return m_path; }

private:
    friend class SqliteStatement;
    void release(const QString &sql, sqlite3_stmt *statement);

    sqlite3 *m_db = nullptr;
    QMultiHash<QString, sqlite3_stmt *> m_statements;
    // What statements hold to find their way back while the connection lives.
    std::shared_ptr<SqliteConnection *> m_self = std::make_shared<SqliteConnection *>(this);
    QString m_path;
    DeferredCheckpoints *m_checkpointDeferral = nullptr;
};
