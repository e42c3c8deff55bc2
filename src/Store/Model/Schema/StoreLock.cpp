#include "Store/Model/Schema/StoreLock.h"

#include <QLockFile>

StoreLock::StoreLock(const QString &storePath)
{
    if (storePath.isEmpty())
        return;
    m_lock = std::make_unique<QLockFile>(lockPath(storePath));
    // A lock is stale only when its process is gone: a process that holds
    // the store for days, or is stopped, keeps it.
    m_lock->setStaleLockTime(0);
}

StoreLock::~StoreLock() = default;

QString StoreLock::lockPath(const QString &storePath)
{
    return storePath + QStringLiteral(".lock");
}

StoreLock::State StoreLock::tryLock()
{
    if (!m_lock)
        return State::unavailable;
    if (m_lock->isLocked() || m_lock->tryLock(0))
        return State::held;
    return m_lock->error() == QLockFile::LockFailedError ? State::heldElsewhere
                                                         : State::unavailable;
}

bool StoreLock::isHeld() const
{
    return m_lock && m_lock->isLocked();
}
