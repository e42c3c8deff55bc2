#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Keeps a notes store to one process at a time: a lock file beside the
// store, held from tryLock() until this object goes (or the process ends).
// Two programs writing one store would each overwrite the other's saves
// unseen. A lock left by a process that has ended is taken over; one whose
// process still runs is never taken, however long it has been held (the
// process may be stopped or busy).
class StoreLock
{
public:
    enum class State {
        // This process holds the store.
        held,
        // Another running process holds it.
        heldElsewhere,
        // No lock can be made there (no store path, a folder that takes no
        // file): the store's own opening reports what is wrong.
        unavailable,
    };

    explicit StoreLock(const QString &storePath);
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    // "<store>.lock".
    static QString lockPath(const QString &storePath);

    // Takes the lock when it can, at once, without waiting.
    State tryLock();
    bool isHeld() const;

private:
    std::unique_ptr<QLockFile> m_lock;
};
