#pragma once

#include <QString>

// Copies a store's write-ahead log back into the database file on a
// thread of its own, through a connection of its own, so the window's
// thread never waits for it. Such a (passive) checkpoint takes no write
// lock: writers go on meanwhile, and what it could not copy is left for a
// later checkpoint.
//
// The thread is its own rather than one of Qt's shared pool: a copy that
// waited behind other pooled work (or was never started) would leave the
// log growing for the rest of the session.
namespace BackgroundCheckpoint {

// Starts it and returns at once; asked while one runs, that one goes once
// more when done. Failures are left to later checkpoints.
void start(const QString &storePath);

// Returns once no copy is running or asked for: a store that closes
// afterwards is the log's last reader and copies what is left itself.
void waitForDone();

// While one lives, asked copies wait (they still run once it ends). Lets
// a caller tell a copy made by a commit from one made here.
class Hold
{
public:
    Hold();
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;
};

} // namespace BackgroundCheckpoint
