#pragma once

#include <QString>

class SqliteConnection;
struct sqlite3;

// While it lives, commits on the connection no longer copy the write-ahead
// log back into the database themselves (such a commit waits for the
// copy): a thread of its own does that whenever a commit leaves the log
// longer than `pages`, so the log stays bounded and the connection's
// thread never waits for it. Afterwards the connection checkpoints as it
// did before: by itself, or through the deferral that was in place when
// this one began (deferrals nest, the inner one ending first).
class DeferredCheckpoints
{
public:
    // What happens to the log when the deferral ends.
    enum class AtEnd {
        // A thread of its own copies what the log still holds.
        copyInBackground,
        // It is left to the connection: closing the store copies it.
        leave,
    };

    // Leaves the connection as it is when its setting cannot be read.
    explicit DeferredCheckpoints(SqliteConnection &db, int pages = defaultPages,
                                 AtEnd atEnd = AtEnd::copyInBackground);
    ~DeferredCheckpoints();
    DeferredCheckpoints(const DeferredCheckpoints &) = delete;
    DeferredCheckpoints &operator=(const DeferredCheckpoints &) = delete;

    // 64 MiB of log in pages of 4 KiB.
    static constexpr int defaultPages = 16384;

private:
    static int afterCommit(void *self, sqlite3 *db, const char *name, int logPages);

    SqliteConnection &m_db;
    int m_pages;
    AtEnd m_atEnd;
    // The connection's own threshold, restored at the end; none when the
    // connection was left as it was or another deferral was in place.
    int m_heldPages = -1;
    // The deferral this one stands in for while it lives.
    DeferredCheckpoints *m_outer = nullptr;
    bool m_installed = false;
};
