#pragma once

class SqliteConnection;

// Makes one store operation all-or-nothing: everything done on the connection
// between construction and commit() is kept only if commit() is reached; on
// any other way out (an exception, an early return) it is rolled back, so a
// failed operation leaves nothing half-done for a later one to commit.
// Guards nest: an inner guard's work becomes part of the outer one.
//
// An outermost guard that may write takes the store's write lock at once
// (BEGIN IMMEDIATE), waiting for another process's write to end. A
// transaction that first read and only then asked for the lock could not
// wait: once another process has written, its snapshot is out of date and
// SQLite refuses it with "database is locked" at once. Guards that only read
// start a deferred transaction and never wait for writers.
class SqliteTransaction
{
public:
    enum class Kind { write, read };

    explicit SqliteTransaction(SqliteConnection &connection, Kind kind = Kind::write);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    void commit();

private:
    SqliteConnection &m_connection;
    // Whether this guard began the transaction rather than nesting in one.
    bool m_outermost = false;
    bool m_open = true;
};
