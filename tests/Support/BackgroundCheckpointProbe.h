#pragma once

#include "Store/Model/Schema/PersistenceController.h"
#include "Store/Sqlite/BackgroundCheckpoint.h"

#include <mutex>

// Looks into a BackgroundCheckpoint from a test: holds its copies back, and
// waits until it has none left to make.
class BackgroundCheckpointProbe
{
public:
    // The store's copier of its log.
    static BackgroundCheckpoint &of(PersistenceController &store) { return *store.m_copier; }

    // Returns once no copy is running or asked for.
    static void waitForDone(BackgroundCheckpoint &copier)
    {
        std::unique_lock lock(copier.m_mutex);
        copier.m_changed.wait(lock, [&copier] { return !copier.m_asked && !copier.m_copying; });
    }

    // While one lives, asked copies wait (they still run once it ends).
    class Hold
    {
    public:
        explicit Hold(BackgroundCheckpoint &copier)
            : m_copier(copier)
        {
            const std::lock_guard lock(m_copier.m_mutex);
            ++m_copier.m_holds;
        }
        ~Hold()
        {
            {
                const std::lock_guard lock(m_copier.m_mutex);
                --m_copier.m_holds;
            }
            m_copier.m_changed.notify_all();
        }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        BackgroundCheckpoint &m_copier;
    };
};
