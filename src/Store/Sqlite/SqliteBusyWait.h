#pragma once

class SqliteConnection;

// For as long as it lives, a statement on the connection waits only this
// long for another connection's lock (instead of the connection's usual
// wait) before it fails with "database is locked": for work on the
// window's thread that must not hold the window while another program
// writes the store.
class SqliteBusyWait
{
public:
    // How long work the window asks for (a new note, a pin, a folder)
    // waits for another program's lock before it is refused.
    static constexpr int windowMilliseconds = 250;

    SqliteBusyWait(SqliteConnection &connection, int milliseconds);
    ~SqliteBusyWait();
    SqliteBusyWait(const SqliteBusyWait &) = delete;
    SqliteBusyWait &operator=(const SqliteBusyWait &) = delete;

private:
    SqliteConnection &m_connection;
};
