#pragma once

class SqliteConnection;

// Makes one store operation all-or-nothing: everything done on the connection
// between construction and commit() is kept only if commit() is reached; on
// any other way out (an exception, an early return) it is rolled back, so a
// failed operation leaves nothing half-done for a later one to commit.
// Guards nest: an inner guard's work becomes part of the outer one.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteConnection &connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    void commit();

private:
    SqliteConnection &m_connection;
    bool m_open = true;
};
