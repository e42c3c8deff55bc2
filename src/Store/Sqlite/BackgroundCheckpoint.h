#pragma once

#include <QString>

// Copies a store's write-ahead log back into the database file on a
// thread of its own, through a connection of its own, so the window's
// thread never waits for it. Such a (passive) checkpoint takes no write
// lock: writers go on meanwhile, and what it could not copy is left for a
// later checkpoint.
namespace BackgroundCheckpoint {

// Starts it and returns at once; asked while one runs, that one goes once
// more when done. Failures are left to later checkpoints.
void start(const QString &storePath);

} // namespace BackgroundCheckpoint
