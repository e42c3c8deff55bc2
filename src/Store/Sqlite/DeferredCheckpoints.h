#pragma once

class BackgroundCheckpoint;
class SqliteConnection;
struct sqlite3;

// While it lives, commits on the connection no longer copy the write-ahead
// log back into the database themselves (such a commit waits for the
// copy): a BackgroundCheckpoint does that on a thread of its own whenever
// a commit leaves the log longer than `pages`, so the log stays bounded
// and the connection's thread never waits for it. Afterwards the
// connection checkpoints as it did before: by itself, or through the
// deferral that was in place when this one began (deferrals nest, the
// inner one ending first; the connection keeps the innermost).
class DeferredCheckpoints
{
public:
    // What happens to the log when the deferral ends.
    enum class AtEnd {
        // The background copier copies what the log still holds.
        copyInBackground,
        // It is left to the connection: closing the store copies it.
        leave,
    };

    // Hands the connection's copies to `copier`, which copies the
    // connection's store and outlives this deferral. Leaves the connection
    // as it is when its setting cannot be read.
    DeferredCheckpoints(SqliteConnection &db, BackgroundCheckpoint &copier,
                        int pages = defaultPages, AtEnd atEnd = AtEnd::copyInBackground);
    // Another length of log within the deferral in place on the connection
    // (the store's own), whose copier it uses. Leaves the connection as it
    // is when no deferral is in place.
    explicit DeferredCheckpoints(SqliteConnection &db, int pages = defaultPages,
                                 AtEnd atEnd = AtEnd::copyInBackground);
    ~DeferredCheckpoints();
    DeferredCheckpoints(const DeferredCheckpoints &) = delete;
    DeferredCheckpoints &operator=(const DeferredCheckpoints &) = delete;

    // 64 MiB of log in pages of 4 KiB.
    static constexpr int defaultPages = 16384;

private:
    void install();
    static int afterCommit(void *self, sqlite3 *db, const char *name, int logPages);

    SqliteConnection &m_db;
    BackgroundCheckpoint *m_copier = nullptr;
    int m_pages;
    AtEnd m_atEnd;
    // The connection's own threshold, restored at the end; none when the
    // connection was left as it was or another deferral was in place.
    int m_heldPages = -1;
    // The deferral this one stands in for while it lives.
    DeferredCheckpoints *m_outer = nullptr;
    bool m_installed = false;
};
