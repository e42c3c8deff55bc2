#include "Store/Sqlite/BackgroundCheckpoint.h"

#include "Store/Sqlite/StoreFileGuard.h"

#include <system_error>

#include <sqlite3.h>

namespace {

void checkpoint(const QByteArray &path)
{
    sqlite3 *db = nullptr;
    // Never creates a store: one that is gone needs no checkpoint.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        StoreFileGuard::vfsName()) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 1000);
        // A connection learns that the store keeps a log once it has read
        // it; before that a checkpoint does nothing.
        if (sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK)
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
}

} // namespace

BackgroundCheckpoint::BackgroundCheckpoint(const QString &storePath,
                                           std::optional<FileIdentity> storeFile)
    : m_path(storePath.toUtf8())
    , m_storeFile(storeFile)
{
}

BackgroundCheckpoint::~BackgroundCheckpoint()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundCheckpoint::start()
{
    if (m_path.isEmpty())
        return;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread(&BackgroundCheckpoint::copyWhenAsked, this);
            } catch (const std::system_error &) {
                // No thread to be had now: a later commit asks again.
                return;
            }
        }
        m_asked = true;
    }
    m_changed.notify_all();
}

void BackgroundCheckpoint::copyWhenAsked()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_ending || (m_asked && m_holds == 0); });
        if (m_ending) {
            m_asked = false;
            m_changed.notify_all();
            return;
        }
        m_asked = false;
        m_copying = true;
        lock.unlock();
        if (!m_storeFile || FileIdentity::of(QString::fromUtf8(m_path)) == m_storeFile)
            checkpoint(m_path);
        lock.lock();
        m_copying = false;
        m_changed.notify_all();
    }
}
