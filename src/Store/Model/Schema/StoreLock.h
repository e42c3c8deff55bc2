#pragma once

#include <QString>

// Keeps a notes store to one process at a time: the kernel's lock (flock)
// on a file beside the store, held from tryLock() until this object goes or
// the process ends, however it ends. Two programs writing one store would
// each overwrite the other's saves unseen.
//
// Only the kernel's lock counts, never what the file holds: an empty file,
// one cut short by a power cut or one written by anything else is locked
// as it is. The file is never removed, so two launches always lock the same
// one. The lock belongs to the open file itself, not to the process: a
// second StoreLock on the same store, in this process or another, is
// refused while the first holds it.
class StoreLock
{
public:
    enum class State {
        // This process holds the store.
        held,
        // Another running process holds it.
        heldElsewhere,
        // The lock's path cannot be used (no store path, a folder or another
        // entry in the file's place, no permission, a full or read-only
        // disk): unavailableReason() says why.
        unavailable,
    };

    explicit StoreLock(const QString &storePath);
    // Gives the lock back.
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    // "<store>.lock".
    static QString lockPath(const QString &storePath);
    // This store's lock file; empty without a store path.
    const QString &path() const { return m_path; }

    // Takes the lock when it can, at once, without waiting.
    State tryLock();
    bool isHeld() const { return m_fd >= 0; }

    // Why the last tryLock() found the lock unavailable, in the interface
    // language.
    QString unavailableReason() const;

private:
    // Opens the lock file, making it when it is missing.
    int openFile();

    QString m_path;
    int m_fd = -1;
    // The system's error number of the last failure; notRegularFile when
    // something other than a file is in the lock file's place.
    int m_failure = 0;
    // Where the lock file's path leads, when it is a link to nothing.
    QString m_linkTarget;
};
