#pragma once

class SqliteConnection;

// Keeps the notes a batch writes out of the trigram search index until
// finish() puts them all in with one statement, which costs far less than
// indexing each note as it is written (every savepoint makes the index
// write out what it holds so far). Meanwhile search still finds those notes
// by reading their folded text.
//
// Lives inside one open write transaction and ends with it: on a rollback
// the deferral goes with the notes; a batch that is committed must call
// finish() first.
class DeferredSearchIndexing
{
public:
    // Throws SqliteError; `db` must be inside a transaction.
    explicit DeferredSearchIndexing(SqliteConnection &db);
    // Stops deferring when finish() was not reached; the notes written
    // since stay searchable by reading, outside the index.
    ~DeferredSearchIndexing();
    DeferredSearchIndexing(const DeferredSearchIndexing &) = delete;
    DeferredSearchIndexing &operator=(const DeferredSearchIndexing &) = delete;

    // Indexes every note written since the start that is short enough to be
    // indexed, and stops deferring. Throws SqliteError.
    void finish();

private:
    SqliteConnection &m_db;
    bool m_active = true;
};
